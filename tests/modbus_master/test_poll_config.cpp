// The poll configuration file: Rich Text and plain text read to the same lines, our Rich Text
// reads back (also through an independent reader), and blocks are planned up to the first bad
// one.
#include "logic/poll_config.h"
#include "logic/rtf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pollsim;

namespace {

TEST(PollSimRtfReader, ReadsTextThroughEscapesGroupsAndUnicode)
{
    struct Case {
        const char* what;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"paragraphs and a header group",
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "\\viewkind4\\uc1\\pard\\f0\\fs20 Modbus Master Config file\\par\r\n3\\par\r\n}",
         "Modbus Master Config file\n3\n"},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"hex escapes in Windows-1252", "{\\rtf1 caf\\'e9 \\'80}", QString::fromUtf8("café €")},
        {"unicode with fallback", "{\\rtf1\\uc1 W\\u246?rld \\u-3913?}",
         QString::fromUtf8("Wörld ") + QChar(0xF0B7)},
        {"unicode with a two-character fallback", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}",
         QString::fromUtf8("€x")},
        {"ignorable destination and nested formatting",
         "{\\rtf1{\\*\\generator Foo 1.0;}{\\b bold} {\\i{\\ul deep}} end}", "bold deep end"},
        {"tab, line, and a word's number that is its parameter",
         "{\\rtf1 1\\tab 2\\line 3\\par4 5}", "1\t2\n3\n5"},
        {"text after the document's group is not read", "{\\rtf1 a}b", "a"},
        {"unbalanced end keeps what was read", "{\\rtf1 abc{\\b d", "abcd"},
        {"escaped line break is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
    };
    for (const Case& c : cases) {
        const auto text = rtfToText(c.rtf);
        ASSERT_TRUE(text.has_value()) << c.what;
        EXPECT_EQ(*text, c.text) << c.what;
    }
}

// Input that is not RTF, such as plain config text or empty bytes, gives an empty optional. RTF
// that cannot be read throws RtfBroken with a reason. RTF that simply ends early still gives text.
TEST(PollSimRtfReader, TellsWhatIsNotRtfFromWhatIsBroken)
{
    EXPECT_FALSE(rtfToText("Modbus Master Config file\n3\n"));
    EXPECT_FALSE(rtfToText(""));
    // The document's own brace plus MaxRtfDepth - 1 more stays within the depth limit and is still
    // read; two more braces, in the broken cases below, go past it.
    EXPECT_TRUE(rtfToText("{\\rtf1 " + QByteArray(MaxRtfDepth - 1, '{') + "x"));
    // Cut inside a word: no read past the end.
    for (const char* cut : {"{\\rtf1 \\u", "{\\rtf1 \\", "{\\rtf1 \\par-"})
        EXPECT_TRUE(rtfToText(cut)) << cut;
    struct Case {
        QByteArray rtf;
        QString why;
    };
    const Case broken[] = {
        {"{\\rtf1 " + QByteArray(MaxRtfDepth + 1, '{') + "x",
         "its Rich Text groups nest deeper than 128"},
        {"{\\rtf1\r\n3\\par\r\n4\\'4\\par}", "line 3 has a \\' escape without two hex digits"},
        {"{\\rtf1\n\n\\'", "line 3 has a \\' escape without two hex digits"},
        {"{\\rtf1 \\'4", "line 1 has a \\' escape without two hex digits"},
        {"{\\rtf1\r\r \\'zz}", "line 3 has a \\' escape without two hex digits"},
    };
    // A case passes only if rtfToText throws RtfBroken with exactly the expected reason; returning
    // normally is reported as a failure.
    for (const Case& c : broken) {
        try {
            rtfToText(c.rtf);
            ADD_FAILURE() << c.rtf.constData() << " was read";
        } catch (const RtfBroken& e) {
            EXPECT_EQ(e.text(), c.why) << c.rtf.constData();
        }
    }
}

// The text holds braces, a backslash, a tab, accented and Greek letters and a character outside
// the BMP, so each must be escaped so that it comes back unchanged; .value() throws if the
// writer's output is not taken as RTF.
TEST(PollSimRtfWriter, WhatWeWriteReadsBack)
{
    const QString text =
        QString::fromUtf8("Modbus Master Config file\n{x}\\ y\ttab\ncafé € Ωμ 😀\n");
    EXPECT_EQ(rtfToText(textToRtf(text)).value(), text);
}

// Checks the writer against the external unrtf converter; the test is skipped when unrtf is not
// found on the PATH.
TEST(PollSimRtfWriter, AnIndependentReaderReadsOurFile)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.cfg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The empty sixth line checks that an empty paragraph survives as its own line.
    f.write(configToRtf({ConfigHeader, "3", "2", "0", "4", "", "7"}));
    f.close();
    QProcess p;
    p.start(unrtf, {QStringLiteral("--text"), path});
    ASSERT_TRUE(p.waitForFinished(10000));
    QStringList lines;
    // Lines starting with "###" or "-----" are dropped, so only the text of the document is
    // compared.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.startsWith("###") && !line.startsWith("-----"))
            lines << QString::fromUtf8(line);
    // Only leading and trailing empty lines are trimmed; the empty line inside the list must still
    // come through.
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    EXPECT_EQ(lines, (QStringList{ConfigHeader, "3", "2", "0", "4", "", "7"}));
}

// CRLF, LF with no final break, bare CR and the RTF writer's own output must all give the same
// five lines.
TEST(PollSimConfigLines, PlainAndRichTextGiveTheSameLines)
{
    const QStringList want{ConfigHeader, "3", "2", "0", "4"};
    for (const QByteArray& bytes :
         {QByteArray("Modbus Master Config file\r\n3\r\n2\r\n0\r\n4\r\n"),
          QByteArray("Modbus Master Config file\n3\n2\n0\n4"),
          QByteArray("Modbus Master Config file\r3\r2\r0\r4\r"), configToRtf(want)})
        EXPECT_EQ(configLines(bytes), want) << bytes.constData();
    // A plain file that is not UTF-8 is taken as Windows-1252.
    EXPECT_EQ(configLines("Caf\xe9\n1\n"), (QStringList{QString::fromUtf8("Café"), "1"}));
    // Empty lines stay lines; only the final line break ends without starting another.
    EXPECT_EQ(configLines("h\r\n\r\n\n3\r\n\r\n"), (QStringList{"h", "", "", "3", ""}));
    // Empty input gives no lines, not a single empty line.
    EXPECT_EQ(configLines(""), QStringList{});
}

// What cannot be a poll configuration file is refused as such, saying why; nothing of it is read
// as lines, so no conversion message quotes it.
TEST(PollSimConfigLines, RefusesWhatIsNoConfigurationFileAndSaysWhy)
{
    // Builds the same text as UTF-16 three ways: little-endian with an FF FE mark, big-endian with
    // FE FF, and little-endian with no mark.
    const QByteArray text = "Modbus Master Config file\r\n3\r\n";
    QByteArray le = "\xFF\xFE", be = "\xFE\xFF", bare;
    for (const char c : text) {
        le += QByteArray(1, c) + '\0';
        be += '\0' + QByteArray(1, c);
        bare += QByteArray(1, c) + '\0';
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        QString why;
    };
    const Case cases[] = {
        {"UTF-16, little end first", le, "it is UTF-16 text, not ANSI or UTF-8"},
        {"UTF-16, big end first", be, "it is UTF-16 text, not ANSI or UTF-8"},
        {"UTF-16 without a byte-order mark", bare, "it holds NUL bytes, so it is no text"},
        {"Rich Text nested too deep", "{\\rtf1 " + QByteArray(200, '{') + "3\\par",
         "its Rich Text groups nest deeper than 128"},
        {"a count written 4\\'4",
         "{\\rtf1 Modbus Master Config file\\par\n3\\par\n2\\par\n0\\par\n4\\'4}",
         "line 5 has a \\' escape without two hex digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const QStringList lines = configLines(c.bytes);
            ADD_FAILURE() << "read as " << lines.join(u'|').toStdString();
        } catch (const Refusal& e) {
            // Every reason is wrapped by notAConfigFile, and no NUL from the input may reach the
            // message.
            EXPECT_EQ(e.text(), notAConfigFile(c.why));
            EXPECT_FALSE(e.text().contains(QChar(0)));
        }
    }
}

// A line where a number belongs is refused by its length before it is read, and no message
// quotes more than 40 characters of a line.
TEST(PollSimConfigBlocks, LongLinesAreRefusedAndMessagesQuoteLittle)
{
    // 10 * 1024 * 1024 = 10485760, the character count the first case's message reports.
    const QString huge(10 * 1024 * 1024, QLatin1Char('A'));
    const QString long50(50, QLatin1Char('x'));
    struct Case {
        const char* what;
        QStringList lines;
        QString error;
    };
    const Case cases[] = {
        {"a 10 MB address line",
         {ConfigHeader, huge, "2", "0", "4"},
         notAConfigFile("line 2 holds 10485760 characters where a number belongs")},
        {"a 10 MB header and separator are not read",
         {huge, "3", "2", "0", "4", huge, "7", "2", "0", "1"},
         {}},
        {"a line of 50 characters",
         {ConfigHeader, "3", long50, "0", "4"},
         "'" + QString(40, QLatin1Char('x')) + QChar(0x2026) + "' is not a valid integer value"},
        {"a NUL from a Rich Text \\u0", configLines("{\\rtf1 h\\par 3\\u0?4\\par}"),
         "'3" + QString(QChar::ReplacementCharacter) + "4' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // readBlocks returns an empty string when every block is accepted.
        EXPECT_EQ(readBlocks(c.lines, [](const ConfigBlock&) {}), c.error);
    }
}

TEST(PollSimConfigBlocks, PlansUpToTheFirstBadBlock)
{
    const QStringList two{ConfigHeader, "3", "2", "0", "4", "", "7", "2", "0", "2"};
    struct Case {
        const char* what;
        QStringList lines;
        int planned;
        QString error;
    };
    // A block whose lines run past the end reads them as empty, which fails as ''. The callback
    // runs for each block before the first bad one, so that count is the planned value.
    const Case cases[] = {
        {"ten lines: two blocks", two, 2, {}},
        {"eleven lines: the third block misses its lines", two + QStringList{""}, 2,
         "'' is not a valid integer value"},
        {"header alone: the first block misses its lines",
         {ConfigHeader},
         0,
         "'' is not a valid integer value"},
        {"a line that is no number",
         {ConfigHeader, "3", "x", "0", "4"},
         0,
         "'x' is not a valid integer value"},
        {"address outside 1 to 247", two + QStringList{"", "248", "0", "0", "1"}, 2,
         "Line 12: slave address 248 is outside 1 to 247."},
        {"address 0",
         {ConfigHeader, "0", "0", "0", "1"},
         0,
         "Line 2: slave address 0 is outside 1 to 247."},
        {"function index outside 0 to 3",
         {ConfigHeader, "5", "4", "0", "1"},
         0,
         "Line 3: function index 4 is outside 0 to 3."},
        {"count above 92", two + QStringList{"", "9", "3", "0", "93"}, 2,
         "Line 15: count 93 is outside 1 to 92."},
        {"count 0", two + QStringList{"", "9", "3", "0", "0"}, 2,
         "Line 15: count 0 is outside 1 to 92."},
        {"count 92", {ConfigHeader, "247", "3", "65535", "92"}, 1, {}},
    };
    for (const Case& c : cases) {
        int planned = 0;
        const QString error = readBlocks(c.lines, [&](const ConfigBlock&) { ++planned; });
        EXPECT_EQ(planned, c.planned) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
