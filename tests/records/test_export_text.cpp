// The text exports read back by independent readers: Python's csv, html and xml modules and
// the sqlite3 shell; SYLK and DIF through the spreadsheet converter, LDIF through python-ldap,
// RTF through unrtf.
#include "checked_file.h"
#include "common/size_limit.h"
#include "logic/export_encoding.h"
#include "logic/export_record_source.h"
#include "logic/export_run.h"
#include "logic/export_writers.h"
#include "test_export_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace records;
using namespace records::test;

namespace {

const char* CsvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))
)";

const char* HtmlReader = R"(
import json, sys
from html.parser import HTMLParser
class Table(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Table()
with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:
    p.feed(f.read())
print(json.dumps(p.rows))
)";

const char* XmlReader = R"(
import json, sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rows = [[c.tag for c in root[0]]] if len(root) else []
rows += [[c.text or '' for c in rec] for rec in root]
print(json.dumps(rows))
)";

const char* SqliteReader = R"(
import json, sqlite3, sys
con = sqlite3.connect(sys.argv[1])
cur = con.execute('SELECT * FROM Relay10')
rows = [[d[0] for d in cur.description]]
rows += [['' if v is None else str(v) for v in r] for r in cur]
print(json.dumps(rows))
)";

const char* LdifReader = R"(
import json, sys, ldif
names = sys.argv[2].split(',')
p = ldif.LDIFRecordList(open(sys.argv[1], 'rb'))
p.parse()
rows = [[e[1].get(n, [b''])[0].decode('utf-8') for n in names] for e in p.all_records]
print(json.dumps(rows))
)";

class ExportText : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TableSource source = sampleSource();
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(ExportSettings s, const QString& name)
    {
        s.fileName = path(name);
        runExport(source, s);
        return s.fileName;
    }
};

struct DelimitedCase {
    QChar separator;
    Charset charset;
    bool fieldNames;
};

TEST_F(ExportText, DelimitedTextReadsBackThroughPythonCsv)
{
    const DelimitedCase cases[] = {
        {u',', Charset::Ansi, true},
        {u';', Charset::Utf8, true},
        {u'\t', Charset::Ansi, false},
    };
    for (const DelimitedCase& c : cases) {
        ExportSettings s;
        s.separator = c.separator;
        s.charset = c.charset;
        s.fieldNames = c.fieldNames;
        const QString file = write(s, QStringLiteral("list.txt"));
        const auto rows = pythonTable(
            CsvReader, {file, c.charset == Charset::Ansi ? "cp1252" : "utf-8", c.separator});
        expectSameTable(source, rows, c.fieldNames, QStringLiteral("separator ") + c.separator);
    }
}

TEST_F(ExportText, DelimitedTextLinesAndQuoting)
{
    ExportSettings s;
    QFile f(write(s, QStringLiteral("Export.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Every record ends in CR LF; the quoted description holds the one bare line feed.
    EXPECT_EQ(text.count("\r\n"), 4);
    EXPECT_TRUE(text.startsWith("R_LastUpdate,R_SerNo,R_Type,R_Desc,"));
    EXPECT_TRUE(text.contains(",\"Pump 3, \"\"Line\"\" 2\nNorth \xd8\x64\x65g\xe5rd; caf\xe9\","));
    EXPECT_TRUE(text.contains("2026/03/02 08:05:01.007,ZK123401,"));
    EXPECT_TRUE(text.contains(",0.50,"));
    EXPECT_TRUE(text.contains(",True,") && text.contains(",False,"));
}

TEST_F(ExportText, FixedWidthColumnsLineUp)
{
    ExportSettings s;
    s.fixedWidth = true;
    QFile f(write(s, QStringLiteral("fixed.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5); // names, three records, the empty rest after the last CR LF
    const qsizetype descAt = lines[0].indexOf("R_Desc");
    ASSERT_GT(descAt, 0);
    EXPECT_EQ(lines[1].size(), lines[0].size());
    EXPECT_EQ(lines[2].size(), lines[0].size());
    EXPECT_EQ(lines[2].mid(descAt, 8), QByteArray("Pump 3, ")); // the line break became a blank
    EXPECT_EQ(lines[2].indexOf("ZK123401"), lines[0].indexOf("R_SerNo"));
}

TEST_F(ExportText, ClipboardHoldsTabSeparatedText)
{
    QGuiApplication::clipboard()->clear();
    ExportSettings s;
    s.format = ExportFormat::Clipboard;
    runExport(source, s);
    QFile f(path(QStringLiteral("clip.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QGuiApplication::clipboard()->text().toUtf8());
    f.close();
    expectSameTable(source, pythonTable(CsvReader, {f.fileName(), "utf-8", "\t"}), true,
                    QStringLiteral("clipboard"));
}

TEST_F(ExportText, HtmlAndXmlReadBackInBothCharacterSets)
{
    // A letter Windows-1252 lacks still arrives: markup writes it as a character reference.
    source = sampleSource(HardText + QStringLiteral(" \u03a9 \U0001F600 <b>&amp;</b>"));
    for (Charset cs : {Charset::Ansi, Charset::Utf8}) {
        ExportSettings s;
        s.charset = cs;
        s.format = ExportFormat::Html;
        const QString html = write(s, QStringLiteral("list.html"));
        expectSameTable(source,
                        pythonTable(HtmlReader, {html, cs == Charset::Ansi ? "cp1252" : "utf-8"}),
                        true, QStringLiteral("HTML"));
        s.format = ExportFormat::Xml;
        const QString xml = write(s, QStringLiteral("list.xml"));
        expectSameTable(source, pythonTable(XmlReader, {xml}), true, QStringLiteral("XML"));
    }
}

// The script gives back the very texts stored, numbers included ("0.50" stays "0.50", "-3"
// stays "-3"), run into an empty database and into a "Relay10" table of our own schema.
TEST_F(ExportText, SqlRecreatesTheStoredTexts)
{
    if (!haveTool(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "sqlite3 shell missing";
    const QStringList numbers = {QStringLiteral("0.50"), QStringLiteral("-3"),
                                 QStringLiteral("10.0"), QStringLiteral("1e-5"),
                                 QStringLiteral("250")};
    std::vector<QStringList> rows;
    const QList<ExportColumn> columns = recordColumns();
    for (int n = 0; n < 3; ++n) {
        QStringList row =
            recordRow(n, n == 1 ? HardText + QStringLiteral("'); DROP TABLE Relay10; --")
                                : QStringLiteral("Drive %1").arg(n));
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (columns[c].kind == Kind::Number)
                row[c] = numbers[(c + n) % numbers.size()];
        rows.push_back(row);
    }
    source = TableSource(columns, rows);
    ExportSettings s;
    s.format = ExportFormat::Sql;
    s.charset = Charset::Utf8;
    const QString sql = write(s, QStringLiteral("list.sql"));

    const QString empty = path(QStringLiteral("empty.sqlite"));
    const QString ours = path(QStringLiteral("ours.sqlite"));
    {
        RelayDatabase db(QStringLiteral("sql_export_target"));
        db.open(ours); // the table as the program makes it
    }
    for (const QString& db : {empty, ours}) {
        const ToolResult r = runTool(QStringLiteral("sqlite3"), {db, ".read " + sql});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        expectSameTable(source, pythonTable(SqliteReader, {db}), true, db, Numbers::AsText);
    }
    // The program reads the rows of its own table back as the texts exported.
    RelayDatabase db(QStringLiteral("sql_export_check"));
    db.open(ours);
    std::vector<QStringList> back;
    RecordSource(db, RecordQuery::all(true)).forEachRow([&](const QStringList& row) {
        back.push_back(row);
        return true;
    });
    EXPECT_EQ(back, rows);
}

TEST_F(ExportText, SylkAndDifOpenInASpreadsheet)
{
    if (!haveTool(QStringLiteral("ssconvert")))
        GTEST_SKIP() << "ssconvert missing";
    // Neither format has a line break inside a cell: the writer puts a blank in its place.
    source = sampleSource(QStringLiteral("Pump 3, \"Line\" 2; North \u00d8deg\u00e5rd"));
    for (ExportFormat f : {ExportFormat::Sylk, ExportFormat::Dif}) {
        ExportSettings s;
        s.format = f;
        const QString file = write(s, f == ExportFormat::Sylk ? QStringLiteral("list.slk")
                                                              : QStringLiteral("list.dif"));
        const QString csv = path(QStringLiteral("sheet.csv"));
        QFile::remove(csv);
        const ToolResult r = runTool(QStringLiteral("ssconvert"),
                                     {QStringLiteral("--import-encoding=CP1252"),
                                      f == ExportFormat::Sylk ? "--import-type=Gnumeric_sylk:sylk"
                                                              : "--import-type=Gnumeric_dif:dif",
                                      file, csv});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        expectSameTable(source, pythonTable(CsvReader, {csv, "utf-8", ","}), true,
                        QString::fromLatin1(formatInfo(f).name));
    }
}

TEST_F(ExportText, LdifEntriesReadBackThroughPythonLdap)
{
    ExportSettings s;
    s.format = ExportFormat::Ldif;
    const QString file = write(s, QStringLiteral("list.ldif"));
    const ToolResult probe = runTool(python(), {"-c", "import ldif"});
    if (probe.exitCode != 0)
        GTEST_SKIP() << "python3-ldap missing";
    expectSameTable(source, pythonTable(LdifReader, {file, fieldNameRow().join(u',')}), false,
                    QStringLiteral("LDIF"));
}

TEST_F(ExportText, RtfShowsEveryFieldInUnrtf)
{
    if (!haveTool(QStringLiteral("unrtf")))
        GTEST_SKIP() << "unrtf missing";
    source = sampleSource(QStringLiteral("Pump {3}, \"Line\" \\2\nNorth \u00d8deg\u00e5rd \u03a9"));
    ExportSettings s;
    s.format = ExportFormat::Rtf;
    const QString file = write(s, QStringLiteral("list.rtf"));
    // unrtf's HTML keeps every letter (its plain text drops those beyond ASCII); Python turns
    // the entities back into letters. HTML shows runs of blanks as one.
    const ToolResult r = runTool(QStringLiteral("unrtf"), {"--html", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const ToolResult plain = runTool(python(),
                                     {"-c", "import html,sys; sys.stdout.buffer.write("
                                            "html.unescape(sys.stdin.read()).encode('utf-8'))"},
                                     r.out);
    const QString text = QString::fromUtf8(plain.out).simplified();
    for (const QString& piece :
         {QStringLiteral("Pump {3}, \"Line\" \\2"),
          QStringLiteral("North \u00d8deg\u00e5rd \u03a9"), QStringLiteral("IO_R3_OL"),
          QStringLiteral("R_AdditionalSubNr"), QStringLiteral("Restart Timer (Default)"),
          QStringLiteral("2026/03/03 08:05:02.014")})
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\n" << text.toStdString();
}

TEST(ExportCharset, WindowsCharsetProblemNamesTheFirstRecord)
{
    const TableSource fine = sampleSource();
    const TableSource greek = sampleSource(QStringLiteral("Motor \u03a9"));
    ExportSettings ansi;
    EXPECT_FALSE(firstCharsetProblem(fine, ansi));
    const auto problem = firstCharsetProblem(greek, ansi);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->row, 1);
    EXPECT_EQ(problem->values.value(1), QStringLiteral("ZK123401"));

    ExportSettings utf8 = ansi;
    utf8.charset = Charset::Utf8;
    EXPECT_FALSE(firstCharsetProblem(greek, utf8));
    ExportSettings html = ansi;
    html.format = ExportFormat::Html; // character references hold it
    EXPECT_FALSE(firstCharsetProblem(greek, html));
    ExportSettings paradox = utf8;
    paradox.format = ExportFormat::Paradox; // Windows-1252 whatever the setting
    EXPECT_TRUE(firstCharsetProblem(greek, paradox));

    EXPECT_EQ(encoded(u"\u20ac \u00e9 \u03a9 \U0001F600", Charset::Ansi),
              QByteArray("\x80 \xe9 ? ?"));
    EXPECT_EQ(encoded(u"\u00e9\U0001F600", Charset::Utf8), QByteArray("\xc3\xa9\xf0\x9f\x98\x80"));
}

TEST(ExportFailure, ReasonGivenAndNoFileLeft)
{
    QTemporaryDir dir;
    const TableSource source = sampleSource();
    ExportSettings s;
    for (ExportFormat f : {ExportFormat::Text, ExportFormat::Excel, ExportFormat::DBase}) {
        s.format = f;
        s.fileName = dir.filePath(QStringLiteral("missing/folder/list") +
                                  QString::fromLatin1(formatInfo(f).extension));
        try {
            runExport(source, s);
            ADD_FAILURE() << "exported into a missing folder";
        } catch (const ExportError& e) {
            EXPECT_TRUE(e.reason().contains(QStringLiteral("No such file or directory"),
                                            Qt::CaseInsensitive) ||
                        e.reason().contains(QStringLiteral("missing")))
                << e.reason().toStdString();
        }
    }

    // A writer that fails halfway leaves the earlier file as it was and no temporary file.
    struct Failing : TableSource {
        using TableSource::TableSource;
        void forEachRow(const std::function<bool(const QStringList&)>& visit) const override
        {
            TableSource::forEachRow(visit);
            throw ExportError(QStringLiteral("No space left on device"));
        }
    };
    const Failing failing(recordColumns(), {recordRow(0, QStringLiteral("x"))});
    for (ExportFormat f : {ExportFormat::Text, ExportFormat::Paradox}) {
        s.format = f;
        s.fileName =
            dir.filePath(QStringLiteral("old") + QString::fromLatin1(formatInfo(f).extension));
        QFile old(s.fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
        old.close();
        EXPECT_THROW(runExport(failing, s), ExportError);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("earlier export"));
        old.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        QFile::remove(s.fileName);
    }

    // A full disk is reported with the system's reason, by the text writers and by the stream
    // the table libraries write through.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const std::string noSpace = "No space left on device";
    EXPECT_EQ(suite::systemReason(ENOSPC).toStdString(), noSpace);
    try {
        writeDelimited(source, ExportSettings{}, full);
        ADD_FAILURE() << "a full disk went unnoticed";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.reason().toStdString(), noSpace);
    }
    int failure = 0;
    FILE* stream = suite::openCheckedStream("/dev/full", "wb", &failure);
    ASSERT_NE(stream, nullptr);
    std::fputs("a record", stream);
    EXPECT_NE(std::fclose(stream), 0);
    EXPECT_EQ(suite::systemReason(failure).toStdString(), noSpace);
}

// An export to a link writes the file the link names and keeps the link; one to a named pipe
// is refused with the reason and leaves the pipe, for the stream and the by-name writers alike.
TEST(ExportFailure, ALinkIsFollowedAndANamedPipeRefused)
{
    QTemporaryDir dir;
    const TableSource source = sampleSource(HardText, 2);
    for (ExportFormat f : {ExportFormat::Text, ExportFormat::DBase}) {
        const QString ext = QString::fromLatin1(formatInfo(f).extension);
        SCOPED_TRACE(ext.toStdString());
        const QString real = dir.filePath("real" + ext), link = dir.filePath("link" + ext),
                      pipe = dir.filePath("pipe" + ext);
        ASSERT_EQ(
            ::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        ExportSettings s;
        s.format = f;
        s.fileName = link;
        runExport(source, s);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_GT(QFileInfo(real).size(), 0);
        s.fileName = pipe;
        try {
            runExport(source, s);
            ADD_FAILURE() << "the export to a named pipe went through";
        } catch (const ExportError& e) {
            EXPECT_TRUE(e.reason().contains("is a named pipe")) << e.what();
        }
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    // Nothing of the exports' own is left beside them (the dBase note went with its table).
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
}

// The sample list, long enough to be several times the size limit below in every format.
TableSource limitSource()
{
    return sampleSource(HardText, 400);
}

// Under a per-file size limit of `bytes` the export of `format` fails with the system's cause
// and keeps the earlier file (see writeUnderSizeLimit).
[[noreturn]] void exportUnderSizeLimit(ExportFormat format, rlim_t bytes)
{
    const TableSource source = limitSource();
    suite::test::writeUnderSizeLimit(QStringLiteral("old") +
                                         QString::fromLatin1(formatInfo(format).extension),
                                     bytes, [&](const QString& path) {
                                         ExportSettings s;
                                         s.format = format;
                                         s.fileName = path;
                                         runExport(source, s);
                                     });
}

TEST(ExportFailure, EveryFormatUnderASizeLimitFailsAndKeepsTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ExportFormatInfo& info : exportFormats()) {
        if (info.format == ExportFormat::Clipboard)
            continue;
        EXPECT_EXIT(exportUnderSizeLimit(info.format, 64 * 1024), ::testing::ExitedWithCode(0),
                    "reason: .*File too large")
            << info.name;
    }
}

// The workbook library copies the sheet into a second temporary file when it closes the
// workbook. A limit that the rows' own file stays under but that copy does not (the sheet's
// size less a few bytes) cuts the sheet while the compressed workbook still fits: only
// reading the workbook back shows it.
TEST(ExportFailure, WorkbookCutWhileClosingIsNoSuccess)
{
    const ToolResult probe = runTool(python(), {"-c", "import zipfile"});
    if (probe.exitCode != 0)
        GTEST_SKIP() << "python3 missing";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ExportSettings s;
    s.format = ExportFormat::Excel;
    s.fileName = dir.filePath(QStringLiteral("whole.xlsx"));
    runExport(limitSource(), s);
    EXPECT_TRUE(workbookSheetComplete(s.fileName, limitSource().rowCount() + 1));
    const ToolResult sheet =
        runTool(python(), {"-c",
                           "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1])"
                           ".getinfo('xl/worksheets/sheet1.xml').file_size)",
                           s.fileName});
    const rlim_t size = sheet.out.trimmed().toULongLong();
    ASSERT_GT(size, 64 * 1024u) << sheet.err.toStdString();
    EXPECT_EXIT(exportUnderSizeLimit(ExportFormat::Excel, size - 16), ::testing::ExitedWithCode(0),
                "reason: .*File too large");
}

} // namespace
