#include "common/size_limit.h"
#include "ini_file.h"
#include "scripted_dialogs.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using suite::IniFile;
using suite::IniWriteError;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("ZkFront.ini")) const
    {
        return dir.filePath(name);
    }
    void put(const QByteArray& text) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesDefaultsAndReadsCreateNothing)
{
    IniFile ini(path());
    EXPECT_EQ(ini.path(), path());
    EXPECT_FALSE(ini.sectionExists("FORM"));
    EXPECT_FALSE(ini.valueExists("FORM", "Top"));
    EXPECT_EQ(ini.readString("PATH", "LogPath", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("FORM", "Top", 221), 221);
    EXPECT_TRUE(ini.readBool("SiteTool", "Mode", true));
    EXPECT_FALSE(QFileInfo::exists(path()));

    // The file is read on each access, not at construction.
    put("[FORM]\nTop=5\n[PATH]\n");
    EXPECT_EQ(ini.readInteger("FORM", "Top", 221), 5);
    EXPECT_EQ(ini.readInteger("FORM", "Left", 214), 214);
    EXPECT_EQ(ini.readInteger("Other", "Top", 7), 7);
    EXPECT_TRUE(ini.sectionExists("PATH")); // a section without keys exists
    EXPECT_FALSE(ini.valueExists("PATH", "LogPath"));
    EXPECT_EQ(ini.readString("PATH", "LogPath", "dflt"), "dflt");
}

TEST_F(IniFileTest, NamesCompareCaseInsensitivelyAndBlanksAroundNamesAndValuesGo)
{
    put("; comment=not a key\n[ Form ]\n  TOP = 12 \nEmpty=\n[form]\nTop=99\n");
    IniFile ini(path());
    EXPECT_TRUE(ini.sectionExists("FORM"));
    EXPECT_TRUE(ini.valueExists("fOrM", "top"));
    EXPECT_EQ(ini.readString("FORM", "Top"), "12"); // first section of the name wins
    EXPECT_EQ(ini.readInteger("form", "TOP", 0), 12);
    EXPECT_TRUE(ini.valueExists("FORM", "Empty"));
    EXPECT_EQ(ini.readString("FORM", "Empty", "dflt"), ""); // present but empty is not absent
    EXPECT_FALSE(ini.valueExists("FORM", "; comment"));
}

TEST_F(IniFileTest, IntegersAndBooleansFromText)
{
    struct Case {
        const char* text;
        int integer;  // read with default -7
        bool boolean; // read with default true
    };
    const Case cases[] = {
        {"42", 42, true},
        {"0", 0, false},
        {"-15", -15, true},
        {"+3", 3, true},
        {"0x1F", 31, true},
        {"0X1f", 31, true},
        {"0xFFFFFFFF", -1, true},
        {"-0x10", -16, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", -7, true},  // out of range
        {"0x100000000", -7, true}, // out of range
        {"abc", -7, true},
        {"12abc", -7, true},
        {"1.5", -7, true},
        {"0x", -7, true},
        {"0xG1", -7, true},
        {"", -7, true},
        {"-", -7, true},
        {"\xd9\xa3", -7, true}, // ARABIC-INDIC DIGIT THREE is not a digit here
    };
    for (const Case& c : cases) {
        put(QByteArray("[S]\nk=") + c.text + "\n");
        IniFile ini(path());
        EXPECT_EQ(ini.readInteger("S", "k", -7), c.integer) << c.text;
        EXPECT_EQ(ini.readBool("S", "k", true), c.boolean) << c.text;
    }
    put("[S]\nk=junk\n");
    EXPECT_FALSE(IniFile(path()).readBool("S", "k", false));
}

TEST_F(IniFileTest, RewriteKeepsOrderCommentsAndUnknownLines)
{
    put("; settings\n"
        "[FORM]\n"
        "Top=221\n"
        "junk line\n"
        "Left=214\n"
        "\n"
        "; port\n"
        "[ComPort]\n"
        "Port=COM1\n"
        "[PATH]\n"
        "LogPath=x\n");
    IniFile ini(path());
    ini.writeInteger("form", "LEFT", -3);            // existing key keeps place and spelling
    ini.writeInteger("FORM", "Width", 704);          // new key after the section's last key
    ini.writeString("ComPort", "BaudRate", "19200"); // ... also before the next header
    ini.writeBool("SiteTool", "Mode", true);         // new section at the end
    ini.writeBool("SiteTool", "Mode", false);
    EXPECT_EQ(contents().toStdString(), "; settings\n"
                                        "[FORM]\n"
                                        "Top=221\n"
                                        "junk line\n"
                                        "Left=-3\n"
                                        "Width=704\n"
                                        "\n"
                                        "; port\n"
                                        "[ComPort]\n"
                                        "Port=COM1\n"
                                        "BaudRate=19200\n"
                                        "[PATH]\n"
                                        "LogPath=x\n"
                                        "[SiteTool]\n"
                                        "Mode=0\n");
}

TEST_F(IniFileTest, RewriteKeepsWindowsLineEndsAndLatin1Text)
{
    put("[PATH]\r\nLogPath=C:\\Caf\xe9\\Log\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("PATH", "LogPath"), QString::fromUtf8("C:\\Café\\Log"));
    ini.writeString("PATH", "InstPath", "C:\\");
    EXPECT_EQ(contents(), QByteArray("[PATH]\r\nLogPath=C:\\Caf\xe9\\Log\r\nInstPath=C:\\\r\n"));
}

TEST_F(IniFileTest, FirstWriteCreatesTheFile)
{
    IniFile ini(path());
    ini.writeString("ComPort", "Port", "COM1");
    ini.writeInteger("FORM", "Top", 221);
    EXPECT_EQ(contents(), "[ComPort]\nPort=COM1\n[FORM]\nTop=221\n");
    EXPECT_EQ(ini.readString("COMPORT", "port"), "COM1");
}

TEST_F(IniFileTest, FailedWriteThrowsWithTheFullPathAndLeavesNothingHalfWritten)
{
    put("not a folder");
    QDir(dir.path()).mkdir("folder");
    const QString inFile = path() + "/ZkFront.ini"; // a regular file stands where a folder should
    const QString isFolder = path("folder");
    for (const QString& target : {inFile, isFolder}) {
        IniFile ini(target);
        try {
            ini.writeString("FORM", "Top", "1");
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const IniWriteError& e) {
            // The file's name, then why.
            EXPECT_EQ(std::string(e.what()),
                      ("Unable to write to " + target + "\n" + e.reason()).toStdString());
            EXPECT_TRUE(e.reason().contains(target == isFolder ? "is a folder" : "Not a directory"))
                << e.what();
        }
    }
    EXPECT_EQ(contents(), "not a folder");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"ZkFront.ini"}); // no temporary file left behind
}

TEST_F(IniFileTest, ValuesUpTo2047CharactersRoundTripLongerOnesAreCut)
{
    IniFile ini(path());
    const QString full(IniFile::MaxValueLength, QLatin1Char('a'));
    ini.writeString("S", "full", full);
    EXPECT_EQ(ini.readString("S", "full"), full);
    ini.writeString("S", "long", full + "bcd");
    EXPECT_EQ(ini.readString("S", "long"), full);
    EXPECT_EQ(ini.readString("S", "full"), full);
}

TEST_F(IniFileTest, LineBreaksInAValueCannotMakeUpKeysOrSections)
{
    IniFile ini(path());
    ini.writeString("PATH", "LogPath", "a\r\n[FORM]\nTop=1");
    EXPECT_EQ(ini.readString("PATH", "LogPath"), "a  [FORM] Top=1");
    EXPECT_FALSE(ini.sectionExists("FORM"));
}

} // namespace

namespace {

// A settings file as the programs leave it, a little over 5 KB.
QByteArray usualSettings()
{
    QByteArray text = "[FORM]\r\nTop=221\r\nLeft=214\r\n[ComPort]\r\nPort=/dev/ttyS0\r\n";
    for (int i = 0; text.size() < 5390; ++i)
        text += "[Section" + QByteArray::number(i) + "]\r\nKey=some value of a setting\r\n";
    return text;
}

// A full disk or a file-size limit cuts no settings file: the write throws, with the system's
// reason, and the old file stays byte for byte.
TEST(IniFileWrite, UnderASizeLimitFailsAndKeepsTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(suite::test::writeUnderSizeLimit(
                    "ZkFront.ini", 4096,
                    [](const QString& path) {
                        IniFile ini(path);
                        ASSERT_EQ(ini.readString("ComPort", "Port"), "/dev/ttyS0");
                        ini.writeString("ComPort", "BaudRate", "19200");
                    },
                    usualSettings()),
                ::testing::ExitedWithCode(0), "reason: .*File too large");
}

// Reads see the lines within the first MaxReadBytes and say so once; a write changes the file
// as the reads see it and keeps the rest byte for byte; a change on disk is read again.
TEST_F(IniFileTest, AHugeFileIsReadOnlyInItsStartAndKeptWhole)
{
    QByteArray text = "\xEF\xBB\xBF[ComPort]\nPort=/dev/pts/3\n";
    while (text.size() < IniFile::MaxReadBytes - 10)
        text += "a line of junk that is no key\n";
    text += "Past=the part that is read, in a line cut by the bound\n[Late]\r\nKey=1\r\n";
    put(text);
    suite::ScriptedDialogs dialogs;
    IniFile ini(path());
    EXPECT_EQ(ini.readString("ComPort", "Port"), "/dev/pts/3");
    EXPECT_FALSE(ini.valueExists("ComPort", "Past"));
    EXPECT_FALSE(ini.sectionExists("Late"));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(path())) << dialogs.messages[0].toStdString();

    ini.writeString("ComPort", "BaudRate", "19200"); // after the last key the reads see
    ini.writeString("Late", "Key", "2");             // a section they do not see: a new one
    EXPECT_EQ(ini.readString("ComPort", "BaudRate"), "19200");
    EXPECT_EQ(ini.readString("ComPort", "Port"), "/dev/pts/3");
    QByteArray expected = text;
    expected.insert(expected.indexOf("Port=/dev/pts/3\n") + 16, "BaudRate=19200\n");
    expected += "[Late]\nKey=2\n";
    EXPECT_TRUE(contents() == expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages.size(), 1); // told once

    put("[ComPort]\nPort=COM2\n");
    EXPECT_EQ(ini.readString("ComPort", "Port"), "COM2");
    EXPECT_TRUE(ini.sectionExists("ComPort"));
    EXPECT_FALSE(ini.valueExists("ComPort", "BaudRate"));
}

} // namespace
