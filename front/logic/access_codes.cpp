/*
 * Access-code rules and the password file, all working on the MainState data objects that hold the
 * four changeable codes. FixedCodes::load reads the settings with the built-in values as fallback,
 * and applyTo hands the fault-record code to the faults object. A check accepts the master code on
 * any page, or else the code expectedCode picks for that page; CodePrompt keeps page 3's pick
 * across retries. PasswordFile::load and save go through decode and encode, which map the four
 * slots to the data objects through setCode and currentCode.
 */
#include "logic/access_codes.h"

#include "checked_file.h"
#include "ini_file.h"
#include "link/main_state.h"
#include "local_file.h"
#include "logic/record_file.h"
#include "paths.h"

#include <QDir>
#include <QFile>

#include <array>

namespace zkfront {

namespace {

const QString AccessCodesSection = QStringLiteral("AccessCodes");

} // namespace

FixedCodes FixedCodes::load(const suite::IniFile& ini)
{
    FixedCodes codes;
    // Each read passes the built-in value as its default, so a missing key keeps it. The key for
    // MasterFaultsPassword is named FaultRecordCode.
    codes.MasterCode =
        ini.readString(AccessCodesSection, QStringLiteral("MasterCode"), codes.MasterCode);
    codes.MasterFaultsPassword = ini.readString(
        AccessCodesSection, QStringLiteral("FaultRecordCode"), codes.MasterFaultsPassword);
    codes.CalibUnlockCode = ini.readString(AccessCodesSection, QStringLiteral("CalibUnlockCode"),
                                           codes.CalibUnlockCode);
    codes.ProfiUnlockCode = ini.readString(AccessCodesSection, QStringLiteral("ProfiUnlockCode"),
                                           codes.ProfiUnlockCode);
    return codes;
}

void FixedCodes::applyTo(MainState& state) const
{
    // Only this code goes into the state; the other three stay in this struct.
    state.Faults.SetMasterFaultsPassword(MasterFaultsPassword);
}

QString expectedCode(int page, const MainState& state, quint8 counterChange)
{
    switch (page) {
    case PageCalibration:
        return state.Calib.CalibPassword();
    case PageFaults:
        // Any value other than 1, 0 included, picks the fault-record code held in the faults
        // object.
        return counterChange == 1 ? state.Faults.FaultsPassword()
                                  : state.Faults.MasterFaultsPassword();
    case PageRTC:
        return state.RTC.RTCPassword();
    default:
        // No code of its own: only the master code opens the prompt here.
        return {};
    }
}

QString expectedCode(int page, const MainState& state)
{
    return expectedCode(page, state, state.CounterChange);
}

namespace {

CodeCheck checkAgainst(const QString& entered, const QString& expected, const FixedCodes& codes)
{
    // Tested first so that an empty entry never matches the empty text expected on pages without a
    // code; for example, page 0 with an empty entry gives Wrong.
    if (entered.isEmpty())
        return CodeCheck::Wrong;
    if (entered == codes.MasterCode || entered == expected)
        return CodeCheck::Accepted;
    return CodeCheck::Wrong;
}

} // namespace

CodeCheck checkCode(const QString& entered, int page, const MainState& state,
                    const FixedCodes& codes)
{
    return checkAgainst(entered, expectedCode(page, state), codes);
}

CodeCheck CodePrompt::check(const QString& entered, int page, MainState& state,
                            const FixedCodes& codes)
{
    // The master code is checked against itself: the page's own choice of code is not made,
    // so a pending counter choice stays for the next prompt.
    if (!entered.isEmpty() && entered == codes.MasterCode)
        return CodeCheck::Accepted;
    // Only the first check of an opening on page 3 samples CounterChange. For example, a value of
    // 1 is stored and the state is reset to 0, so a Retry still expects the counter code while the
    // next prompt starts from 0. Any other value is stored and left as it is.
    if (page == PageFaults && !counterChange_) {
        counterChange_ = state.CounterChange;
        if (state.CounterChange == 1)
            state.CounterChange = 0;
    }
    // On other pages nothing is stored and the live value is passed; expectedCode ignores it
    // there.
    const quint8 counterChange = counterChange_.value_or(state.CounterChange);
    return checkAgainst(entered, expectedCode(page, state, counterChange), codes);
}

QString currentCode(CodeSlot slot, const MainState& state)
{
    switch (slot) {
    case CodeSlot::Calibration:
        return state.Calib.CalibPassword();
    case CodeSlot::DPAddress:
        return state.DP.DPPassword();
    case CodeSlot::Faults:
        return state.Faults.FaultsPassword();
    case CodeSlot::RTC:
        return state.RTC.RTCPassword();
    }
    return {};
}

void setCode(CodeSlot slot, MainState& state, const QString& code)
{
    switch (slot) {
    case CodeSlot::Calibration:
        state.Calib.SetCalibPassword(code);
        break;
    case CodeSlot::DPAddress:
        state.DP.SetDPPassword(code);
        break;
    case CodeSlot::Faults:
        state.Faults.SetFaultsPassword(code);
        break;
    case CodeSlot::RTC:
        state.RTC.SetRTCPassword(code);
        break;
    }
}

CodeChange changeCode(CodeSlot slot, const QString& oldCode, const QString& newCode,
                      const QString& confirmed, MainState& state)
{
    // The old code is tested first, so when both it and the confirmation are wrong the result is
    // OldDiffers and nothing is set.
    if (oldCode != currentCode(slot, state))
        return CodeChange::OldDiffers;
    if (newCode != confirmed)
        return CodeChange::ConfirmDiffers;
    setCode(slot, state, newCode);
    return CodeChange::Changed;
}

QString dataFolder()
{
    return QDir(suite::Paths::currentDir()).filePath(QStringLiteral("ZK9Files"));
}

bool DataFileExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    QFile file(QDir(dataFolder()).filePath(name));
    return suite::openOwnFile(file);
}

QString PasswordFile::path()
{
    return QDir(dataFolder()).filePath(fileName());
}

namespace {

constexpr std::array<CodeSlot, 4> FileOrder = {CodeSlot::Calibration, CodeSlot::DPAddress,
                                               CodeSlot::Faults, CodeSlot::RTC};

} // namespace

QByteArray PasswordFile::encode(const MainState& state)
{
    QByteArray record(RecordSize, '\0');
    // Slot n starts at n*21 and holds a length byte, then the text, then zeros from the record's
    // initial fill. For example, a 4-character calibration code gives byte 0 = 4, bytes 1..4 the
    // text and bytes 5..20 zero; the fieldbus slot begins at 21.
    for (int slot = 0; slot < 4; ++slot) {
        const QByteArray text = currentCode(FileOrder[slot], state).left(MaxCodeLength).toLatin1();
        const int at = slot * SlotSize;
        record[at] = char(text.size());
        record.replace(at + 1, text.size(), text);
    }
    return record;
}

void PasswordFile::decode(const QByteArray& record, MainState& state)
{
    // Padding to 84 zero bytes makes every slot a short or empty record does not reach decode as
    // an empty code.
    QByteArray full = record.left(RecordSize);
    full.append(RecordSize - full.size(), '\0');
    for (int slot = 0; slot < 4; ++slot) {
        const int at = slot * SlotSize;
        // For example, a length byte of 200 is read as 20, so only bytes at+1..at+20 are taken.
        const int length = qMin(int(quint8(full.at(at))), MaxCodeLength);
        setCode(FileOrder[slot], state, QString::fromLatin1(full.mid(at + 1, length)));
    }
}

bool PasswordFile::save(const MainState& state, QString* reason)
{
    try {
        // writeRecordOver reports failure by throwing suite::WriteError, and that error's reason
        // is handed back.
        writeRecordOver(path(), encode(state));
    } catch (const suite::WriteError& e) {
        if (reason)
            *reason = e.reason();
        return false;
    }
    return true;
}

bool PasswordFile::load(MainState& state)
{
    // A missing file is not an error: the codes keep their current values and the load reports
    // success.
    if (!DataFileExists(fileName()))
        return true;
    QFile file(path());
    // openLocalFile returns an empty text on success and the reason otherwise.
    if (!suite::openLocalFile(file, QIODevice::ReadWrite).isEmpty()) {
        // The record buffer stays zero, so all four codes become empty; only the master code
        // then opens the prompt.
        decode({}, state);
        return false;
    }
    // At most 84 bytes are read, so a longer file's tail is ignored. A shorter file is still
    // decoded but reported as false.
    const QByteArray record = file.read(RecordSize);
    decode(record, state);
    return record.size() == RecordSize;
}

} // namespace zkfront
