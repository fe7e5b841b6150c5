/*
 * Tests how an entered access code is checked against the relay state, how one code prompt keeps
 * the counter choice across its tries, how the fixed codes come from the settings file, and how
 * the four slot codes are stored in the password record. The code checks run on states from
 * distinctCodes, where every code differs, so a match against the wrong slot fails. The file tests
 * use the TempFolder fixture, which points suite::Paths at a fresh temporary folder, so the data
 * folder and the password file resolve under it. Record bytes are compared with expectedRecord, an
 * 84-byte image built by hand.
 */
#include "common/size_limit.h"
#include "ini_file.h"
#include "link/main_state.h"
#include "logic/access_codes.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <vector>

using namespace zkfront;

namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// A state whose codes all differ, so a check against the wrong one shows.
MainState distinctCodes()
{
    // Every slot code differs from the others, from the fault-record code "quorvak" and from the
    // master code "kux" that the tests expect to pass.
    MainState state;
    state.Calib.SetCalibPassword(q("dmiv"));
    state.DP.SetDPPassword(q("dp77"));
    state.Faults.SetFaultsPassword(q("cnt1"));
    state.RTC.SetRTCPassword(q("clk9"));
    state.Faults.SetMasterFaultsPassword(q("quorvak"));
    return state;
}

// One row: the typed code, the page it is checked on, the CounterChange flag at that moment, and
// the result the row expects.
struct CheckCase {
    const char* entered;
    int page;
    quint8 counterChange;
    CodeCheck expected;
};

TEST(CodeCheckRule, AcceptsByPageAndCounterChoice)
{
    const CodeCheck A = CodeCheck::Accepted;
    const CodeCheck W = CodeCheck::Wrong;
    // Page 2 takes the calibration code only as an exact, case-sensitive match, so a prefix, a
    // trailing space or upper case fails. Page 3 takes "cnt1" when the flag is 1 and "quorvak"
    // when it is 0 or 2. Page 4 takes the clock code whatever the flag. Pages 0 and 1 take no slot
    // code, and an empty entry fails everywhere.
    const CheckCase cases[] = {
        {"dmiv", 2, 0, A},    {"DMIV", 2, 0, W},    {"dmi", 2, 0, W},  {"dmiv ", 2, 0, W},
        {"dmiv", 0, 0, W},    {"dmiv", 1, 0, W},    {"dmiv", 4, 0, W}, {"cnt1", 3, 1, A},
        {"quorvak", 3, 1, W}, {"quorvak", 3, 0, A}, {"cnt1", 3, 0, W}, {"quorvak", 3, 2, A},
        {"QUORVAK", 3, 0, W}, {"clk9", 4, 0, A},    {"clk9", 4, 1, A}, {"cnt1", 4, 1, W},
        {"KUX", 0, 0, W},     {"", 0, 0, W},        {"", 2, 0, W},     {"", 3, 1, W},
    };
    const MainState base = distinctCodes();
    const FixedCodes codes;
    for (const CheckCase& c : cases) {
        // Each row starts from a fresh copy, so the flag set for one row never reaches the next.
        MainState state = base;
        state.CounterChange = c.counterChange;
        EXPECT_EQ(checkCode(q(c.entered), c.page, state, codes), c.expected)
            << "entry '" << c.entered << "' page " << c.page << " CounterChange "
            << int(c.counterChange);
    }
}

TEST(CodeCheckRule, MasterCodeOnEveryPageDpCodeOnNone)
{
    MainState state = distinctCodes();
    const FixedCodes codes;
    // Every page from 0 to 8 with each flag value: "kux" always passes, and the DP code never does
    // through checkCode.
    for (int page = 0; page <= 8; ++page) {
        for (quint8 counterChange : {0, 1, 2}) {
            state.CounterChange = counterChange;
            EXPECT_EQ(checkCode(q("kux"), page, state, codes), CodeCheck::Accepted)
                << "page " << page << " CounterChange " << int(counterChange);
            EXPECT_EQ(checkCode(q("dp77"), page, state, codes), CodeCheck::Wrong)
                << "page " << page << " CounterChange " << int(counterChange);
        }
    }
}

TEST(CodeCheckRule, EmptyCodesAcceptOnlyTheMasterCode)
{
    // What an unreadable password file leaves behind: an empty entry must not pass.
    MainState state;
    // An empty record leaves all four slot codes empty, the case this test is about.
    PasswordFile::decode({}, state);
    const FixedCodes codes;
    for (int page : {2, 3, 4}) {
        EXPECT_EQ(checkCode({}, page, state, codes), CodeCheck::Wrong) << page;
        EXPECT_EQ(checkCode(q("kux"), page, state, codes), CodeCheck::Accepted) << page;
    }
    // With the master code cleared as well, an empty entry still fails, so empty never matches
    // empty.
    FixedCodes noMaster;
    noMaster.MasterCode.clear();
    EXPECT_EQ(checkCode({}, 0, state, noMaster), CodeCheck::Wrong);
}

TEST(CodePromptTest, CounterChoiceHoldsForEveryTryOfOnePrompt)
{
    MainState state = distinctCodes();
    const FixedCodes codes;
    CodePrompt prompt;

    state.CounterChange = 1;
    // The first check on page 3 takes the flag into the prompt and sets it to 0 in the state, even
    // when the entry is wrong.
    prompt.begin();
    EXPECT_EQ(prompt.check(q("wrong"), PageFaults, state, codes), CodeCheck::Wrong);
    EXPECT_EQ(state.CounterChange, 0) << "taking the counter choice clears it";
    // Retry: still the counter code, not the fault-record code.
    EXPECT_EQ(prompt.check(q("quorvak"), PageFaults, state, codes), CodeCheck::Wrong);
    EXPECT_EQ(prompt.check(q("cnt1"), PageFaults, state, codes), CodeCheck::Accepted);

    // The next prompt was opened without setting the flag: the fault-record code.
    prompt.begin();
    EXPECT_EQ(prompt.check(q("cnt1"), PageFaults, state, codes), CodeCheck::Wrong);
    EXPECT_EQ(prompt.check(q("quorvak"), PageFaults, state, codes), CodeCheck::Accepted);

    // A prompt on another page leaves the flag for the page-3 prompt that follows.
    state.CounterChange = 1;
    prompt.begin();
    // The clock page does not take the flag, so it stays 1 for a later prompt on page 3.
    EXPECT_EQ(prompt.check(q("clk9"), PageRTC, state, codes), CodeCheck::Accepted);
    EXPECT_EQ(state.CounterChange, 1);
}

TEST(CodePromptTest, MasterCodeOnPageThreeLeavesTheCounterChoice)
{
    const FixedCodes codes;
    struct Try {
        const char* entered;
        CodeCheck expected;
        quint8 counterChangeAfter;
    };
    // Each row is one prompt on page 3, opened with the counter choice made before it.
    const struct {
        quint8 counterChange;
        std::vector<Try> tries;
    } cases[] = {
        {1, {{"kux", CodeCheck::Accepted, 1}}},
        {0, {{"kux", CodeCheck::Accepted, 0}}},
        {1, {{"cnt1", CodeCheck::Accepted, 0}}},
        {1, {{"nope", CodeCheck::Wrong, 0}, {"kux", CodeCheck::Accepted, 0}}},
        {0, {{"quorvak", CodeCheck::Accepted, 0}}},
    };
    // The master code leaves the flag as it was. Any other entry clears it, even a wrong one,
    // which is why a wrong try before "kux" ends with 0.
    for (const auto& c : cases) {
        MainState state = distinctCodes();
        state.CounterChange = c.counterChange;
        CodePrompt prompt;
        prompt.begin();
        for (const Try& t : c.tries) {
            EXPECT_EQ(prompt.check(q(t.entered), PageFaults, state, codes), t.expected)
                << t.entered << " after CounterChange " << int(c.counterChange);
            EXPECT_EQ(state.CounterChange, t.counterChangeAfter) << t.entered;
        }
    }

    // A counter change let through with the master code, then "Site Tool Mode" on page 3:
    // the choice is still the counter's, so its code is the one that page takes.
    MainState state = distinctCodes();
    state.CounterChange = 1;
    CodePrompt prompt;
    prompt.begin();
    ASSERT_EQ(prompt.check(q("kux"), PageFaults, state, codes), CodeCheck::Accepted);
    // A new prompt still sees flag 1 after the master code was accepted, so the counter code
    // passes and the flag is cleared.
    prompt.begin();
    EXPECT_EQ(prompt.check(q("cnt1"), PageFaults, state, codes), CodeCheck::Accepted);
    EXPECT_EQ(state.CounterChange, 0);
}

// Fixture for the tests that touch files. SetUp makes the temporary folder the current folder for
// suite::Paths. TearDown resets it to empty, so no later test resolves paths into a folder that
// has been removed.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        suite::Paths::setCurrentDir(dir_.path());
    }
    void TearDown() override { suite::Paths::setCurrentDir({}); }

    QString root() const { return dir_.path(); }
    // Creates the parent folders first, so a test can put a file into ZK9Files before anything has
    // made it. A failed ASSERT returns only from this helper.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

using FixedCodesTest = TempFolder;

TEST_F(FixedCodesTest, ReadFromSettingsWithBuiltInDefaults)
{
    const QString path = QDir(root()).filePath(q("ZkFront.ini"));
    // Only two keys are given. FaultRecordCode fills MasterFaultsPassword, and the calibration and
    // Profi unlock codes fall back to built-in defaults.
    const QByteArray text = "[AccessCodes]\nMasterCode=Zeta9\nFaultRecordCode=frc\n";
    writeFile(path, text);

    const FixedCodes codes = FixedCodes::load(suite::IniFile(path));
    EXPECT_EQ(codes.MasterCode, q("Zeta9"));
    EXPECT_EQ(codes.MasterFaultsPassword, q("frc"));
    EXPECT_EQ(codes.CalibUnlockCode, q("dmiv"));
    EXPECT_EQ(codes.ProfiUnlockCode, q("hylok"));
    EXPECT_EQ(readFile(path), text) << "the settings are never written back";

    MainState state = distinctCodes();
    // After applyTo, page 3 with flag 0 takes "frc". "kux" fails because the master code is now
    // "Zeta9".
    codes.applyTo(state);
    EXPECT_EQ(checkCode(q("frc"), PageFaults, state, codes), CodeCheck::Accepted);
    EXPECT_EQ(checkCode(q("kux"), PageFaults, state, codes), CodeCheck::Wrong);

    // A missing settings file gives the defaults and is not created by loading.
    const FixedCodes none = FixedCodes::load(suite::IniFile(QDir(root()).filePath(q("no.ini"))));
    EXPECT_EQ(none.MasterCode, q("kux"));
    EXPECT_EQ(none.MasterFaultsPassword, q("quorvak"));
    EXPECT_FALSE(QFile::exists(QDir(root()).filePath(q("no.ini"))));
}

using PasswordFileTest = TempFolder;

// The record for codes "dmiv", "", a 25-letter code and "\u00e91", built by hand.
QByteArray expectedRecord()
{
    // Four slots of 21 bytes at offsets 0, 21, 42 and 63. Each holds a length byte, then up to 20
    // bytes of text, with unused bytes zero. The 25-letter code is stored as its first 20 letters
    // with length 20, and "é1" as length 2 followed by 0xE9 and '1'.
    QByteArray r(84, '\0');
    r[0] = 4;
    r.replace(1, 4, "dmiv");
    r[21] = 0;
    r[42] = 20;
    r.replace(43, 20, "ABCDEFGHIJKLMNOPQRST");
    r[63] = 2;
    r[64] = char(0xE9);
    r[65] = '1';
    return r;
}

MainState recordCodes()
{
    // The codes in slot order: calibration, DP, faults, clock.
    MainState state;
    state.Calib.SetCalibPassword(q("dmiv"));
    state.DP.SetDPPassword({});
    state.Faults.SetFaultsPassword(q("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    state.RTC.SetRTCPassword(q("\u00e91"));
    return state;
}

TEST_F(PasswordFileTest, SaveWritesTheRecordByteByByte)
{
    // The data folder does not exist yet, so save must create ZK9Files itself.
    ASSERT_FALSE(QDir(dataFolder()).exists());
    ASSERT_TRUE(PasswordFile::save(recordCodes()));
    EXPECT_EQ(PasswordFile::path(), QDir(root()).filePath(q("ZK9Files/ZKr9.psw")));
    const QByteArray bytes = readFile(PasswordFile::path());
    ASSERT_EQ(bytes.size(), 84);
    const QByteArray expected = expectedRecord();
    // Compared one byte at a time, so a failure names the offset.
    for (int i = 0; i < 84; ++i)
        EXPECT_EQ(quint8(bytes[i]), quint8(expected[i])) << "offset " << i;

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PasswordFile::path()).constData(), &st), 0);
    // The saved file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PasswordFileTest, SaveOverALongerFileZeroesSlotsAndKeepsTheTail)
{
    // The old file is 100 bytes of 0xAA. Save writes its 84 bytes over the start without
    // truncating, so every slot byte past a code's length becomes zero and the 16 tail bytes stay.
    writeFile(PasswordFile::path(), QByteArray(100, char(0xAA)));
    ASSERT_TRUE(PasswordFile::save(recordCodes()));
    const QByteArray bytes = readFile(PasswordFile::path());
    ASSERT_EQ(bytes.size(), 100);
    EXPECT_EQ(bytes.left(84), expectedRecord()) << "no byte of the old codes survives";
    EXPECT_EQ(bytes.mid(84), QByteArray(16, char(0xAA)));
}

TEST_F(PasswordFileTest, RoundTripCutsLongCodesToTwenty)
{
    ASSERT_TRUE(PasswordFile::save(recordCodes()));
    // The 25-letter code comes back cut to 20. The fault-record code is not in the record, so it
    // keeps its default.
    MainState loaded;
    ASSERT_TRUE(PasswordFile::load(loaded));
    EXPECT_EQ(loaded.Calib.CalibPassword(), q("dmiv"));
    EXPECT_EQ(loaded.DP.DPPassword(), QString());
    EXPECT_EQ(loaded.Faults.FaultsPassword(), q("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(loaded.RTC.RTCPassword(), q("\u00e91"));
    EXPECT_EQ(loaded.Faults.MasterFaultsPassword(), q("quorvak")) << "not in the file";
}

TEST_F(PasswordFileTest, MissingFileKeepsTheDefaults)
{
    // With no file, load reports success, keeps the defaults ("dmiv", then "572" for the other
    // three) and creates no folder.
    MainState state;
    EXPECT_TRUE(PasswordFile::load(state));
    EXPECT_EQ(state.Calib.CalibPassword(), q("dmiv"));
    EXPECT_EQ(state.DP.DPPassword(), q("572"));
    EXPECT_EQ(state.Faults.FaultsPassword(), q("572"));
    EXPECT_EQ(state.RTC.RTCPassword(), q("572"));
    EXPECT_FALSE(QDir(dataFolder()).exists()) << "loading creates nothing";
}

TEST_F(PasswordFileTest, ShortFileFillsWhatItCovers)
{
    // 30 bytes cover slot 0 and bytes 21 to 29 of slot 1, which is enough for "xyz". Slots 2 and 3
    // come out empty, and load returns false.
    QByteArray bytes(30, '\0');
    bytes[0] = 3;
    bytes.replace(1, 3, "abc");
    bytes[21] = 3;
    bytes.replace(22, 3, "xyz");
    writeFile(PasswordFile::path(), bytes);

    MainState state;
    EXPECT_FALSE(PasswordFile::load(state)) << "a short record is a read error";
    EXPECT_EQ(state.Calib.CalibPassword(), q("abc"));
    EXPECT_EQ(state.DP.DPPassword(), q("xyz"));
    EXPECT_EQ(state.Faults.FaultsPassword(), QString());
    EXPECT_EQ(state.RTC.RTCPassword(), QString());
}

TEST_F(PasswordFileTest, OverlongLengthByteStaysInsideItsSlot)
{
    // Length byte 200 is limited to the slot: the calibration code is exactly 20 letters and never
    // reads the DP length byte at offset 21. The DP length 2 reads "zz" from offsets 22 and 23.
    QByteArray bytes(84, 'z');
    bytes[0] = char(200);
    bytes.replace(1, 20, "ABCDEFGHIJKLMNOPQRST");
    bytes[21] = 2;
    bytes[42] = 0;
    bytes[63] = 0;
    MainState state;
    PasswordFile::decode(bytes, state);
    EXPECT_EQ(state.Calib.CalibPassword(), q("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(state.DP.DPPassword(), q("zz"));
}

TEST_F(PasswordFileTest, FileThatCannotBeOpenedForWritingEmptiesTheCodes)
{
    writeFile(PasswordFile::path(), expectedRecord());
    // Makes the file owner-read-only. The probe skips the test where opening for writing succeeds
    // anyway.
    QFile::setPermissions(PasswordFile::path(), QFileDevice::ReadOwner);
    QFile probe(PasswordFile::path());
    if (probe.open(QIODevice::ReadWrite))
        GTEST_SKIP() << "running with rights that ignore a read-only file";

    // The failed open empties all four slot codes instead of leaving the defaults, and saving
    // fails too.
    MainState state;
    EXPECT_FALSE(PasswordFile::load(state));
    for (CodeSlot slot :
         {CodeSlot::Calibration, CodeSlot::DPAddress, CodeSlot::Faults, CodeSlot::RTC})
        EXPECT_EQ(currentCode(slot, state), QString());
    EXPECT_FALSE(PasswordFile::save(recordCodes()));
}

TEST_F(PasswordFileTest, FailedSaveKeepsTheOldFileAndGivesTheReason)
{
    // Forked, not started again: the child's standard error then holds only what the helper
    // prints, which the small limit below leaves room for.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Runs in the forked child. It makes a new current folder whose ZK9Files/ZKr9.psw links to
    // `path`, saves through that link, and returns nothing on success or else the reason save
    // gave.
    const auto saveThroughLink = [](const QString& path) -> std::optional<QString> {
        // The data folder's password file is a link to the file the size-limit helper watches.
        QTemporaryDir current;
        QDir(current.path()).mkdir(q("ZK9Files"));
        if (!QFile::link(path, current.filePath(q("ZK9Files/ZKr9.psw"))))
            return q("no link");
        suite::Paths::setCurrentDir(current.path());
        QString reason;
        if (PasswordFile::save(recordCodes(), &reason))
            return std::nullopt;
        return reason;
    };
    // A short file, so that a write over it in place would go past the limit as well.
    EXPECT_EXIT(
        suite::test::reportedWriteUnderSizeLimit(q("ZKr9.psw"), 50, saveThroughLink,
                                                 PasswordFile::encode(distinctCodes()).left(30)),
        ::testing::ExitedWithCode(0), "reason: File too large");
}

TEST_F(PasswordFileTest, SaveReportsAnUnusableDataFolder)
{
    // A plain file named ZK9Files stands where the data folder should be, so save must return
    // false.
    writeFile(QDir(root()).filePath(q("ZK9Files")), "not a folder");
    EXPECT_FALSE(PasswordFile::save(recordCodes()));
}

TEST_F(PasswordFileTest, DataFileExistsInTheDataFolderOnly)
{
    // An empty name and an absent file give false. A file in the current folder does not count,
    // while an empty file in the data folder does.
    EXPECT_FALSE(DataFileExists({}));
    EXPECT_FALSE(DataFileExists(q("ZKr9.prf")));
    writeFile(QDir(root()).filePath(q("ZKr9.prf")), "x");
    EXPECT_FALSE(DataFileExists(q("ZKr9.prf"))) << "the current folder is not the data folder";
    writeFile(QDir(dataFolder()).filePath(q("ZKr9.prf")), "");
    EXPECT_TRUE(DataFileExists(q("ZKr9.prf")));
}

} // namespace
