// The table exports read back by independent readers: openpyxl for the workbook, shapelib's
// dbfdump for dBase, pxlib's own reader for Paradox, the readstat command for SPSS and
// pdftotext for the PDF table.
#include "logic/export_run.h"
#include "test_export_fixture.h"

#include <QTemporaryDir>

extern "C" {
#include <paradox.h>
}

using namespace records;
using namespace records::test;

namespace {

// Prints the sheet "Relay10" as texts in the sample's own spellings. An empty cell becomes "". A
// date-time becomes yyyy/mm/dd hh:mm:ss followed by milliseconds rounded from microseconds. A
// whole float such as 10.0 becomes "10". Other numbers, such as 0.5, are compared by value.
const char* XlsxReader = R"(
import datetime, json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True)['Relay10']
def text(v):
    if v is None: return ''
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y/%m/%d %H:%M:%S.') + '%03d' % round(v.microsecond / 1000)
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
print(json.dumps([[text(v) for v in row] for row in ws.iter_rows(values_only=True)]))
)";

// Reads the CSV that readstat writes, as UTF-8, and prints its rows as JSON.
const char* CsvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps(list(csv.reader(f))))
)";

// Each test gets a fresh temporary folder and the three-record sample, which a test may replace
// before it calls write.
class ExportTables : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TableSource source = sampleSource();
    QString write(ExportFormat format, Charset charset = Charset::Ansi)
    {
        ExportSettings s;
        s.format = format;
        s.charset = charset;
        // The file is always named "list" plus the format's extension; the Paradox test expects
        // "list" as the table name.
        s.fileName = dir.filePath(QStringLiteral("list") +
                                  QString::fromLatin1(formatInfo(format).extension));
        runExport(source, s);
        return s.fileName;
    }
};

TEST_F(ExportTables, WorkbookReadsBackThroughOpenpyxl)
{
    // The test is skipped, not failed, when this Python cannot import openpyxl.
    const ToolResult probe = runTool(python(), {"-c", "import openpyxl"});
    if (probe.exitCode != 0)
        GTEST_SKIP() << "openpyxl missing";
    // Ω is beyond Windows-1252. The test still expects it back under the default Ansi setting.
    source = sampleSource(HardText + QStringLiteral(" \u03a9"));
    expectSameTable(source, pythonTable(XlsxReader, {write(ExportFormat::Excel)}), true,
                    QStringLiteral("workbook"));
}

TEST_F(ExportTables, PdfTableShowsEveryFieldAndRecord)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext missing";
    const QString pdf = write(ExportFormat::Pdf);
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    // The description is checked as two pieces because its line break splits it in the PDF.
    // "ZK123402" is record 2's serial (123400 + 2). For n = 2, recordRow gives day 03, second 2
    // and millisecond 2·7 = 14, hence 08:05:02.014.
    for (const QString& piece :
         {QStringLiteral("Pump 3, \"Line\" 2"),
          QStringLiteral("North \u00d8deg\u00e5rd; caf\u00e9"), QStringLiteral("R_LastUpdate"),
          QStringLiteral("IO_R3_OL"), QStringLiteral("R_AdditionalSubNr"),
          QStringLiteral("ZK123402"), QStringLiteral("2026/03/03 08:05:02.014")})
        EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\n" << text.toStdString();
}

TEST_F(ExportTables, DbaseTableReadsBackThroughDbfdump)
{
    if (!haveTool(QStringLiteral("dbfdump")))
        GTEST_SKIP() << "dbfdump missing";
    // dBase has no line break in a field; a text is cut at 254 letters.
    source = sampleSource(QStringLiteral("Pump 3, \"Line\" 2 North \u00d8deg\u00e5rd; caf\u00e9"));
    const QString dbf = write(ExportFormat::DBase);
    const ToolResult r = runTool(QStringLiteral("dbfdump"), {"-m", "-r", dbf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "-m" gives "Record: n" and then one "Name: value" line per field.
    std::vector<QStringList> rows;
    // Each "Record: " line opens a new row. Every later "Name: value" line adds the text after the
    // first ": ", trimmed of padding, and T/F are turned into True/False for sameValue.
    for (const QByteArray& line : r.out.split('\n')) {
        if (line.startsWith("Record: ")) {
            rows.emplace_back();
        } else if (!rows.empty() && line.contains(": ")) {
            QString v = QString::fromLatin1(line.mid(line.indexOf(": ") + 2)).trimmed();
            if (v == QLatin1String("T") || v == QLatin1String("F"))
                v = v == QLatin1String("T") ? QStringLiteral("True") : QStringLiteral("False");
            rows.back() << v;
        }
    }
    expectSameTable(source, rows, false, QStringLiteral("dBase"));
    // Field names are cut to ten letters: "L_LastFault1" becomes "L_LastFaul". "L_LastFault2",
    // which would collide with it, becomes "L_LastFau2". Each value is recordRow's "name n" for n
    // = 0.
    EXPECT_TRUE(r.out.contains("L_LastFaul: L_LastFault1 0\nL_LF1Date:"));
    EXPECT_TRUE(r.out.contains("L_LastFau2: L_LastFault2 0\n"));
}

TEST_F(ExportTables, SpssFileReadsBackThroughReadstat)
{
    if (!haveTool(QStringLiteral("readstat")))
        GTEST_SKIP() << "readstat missing";
    source = sampleSource(HardText + QStringLiteral(" \u03a9"));
    const QString sav = write(ExportFormat::Spss);
    const QString csv = dir.filePath(QStringLiteral("sav.csv"));
    const ToolResult r = runTool(QStringLiteral("readstat"), {sav, csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    auto rows = pythonTable(CsvReader, {csv});
    // readstat gives a date-time as SPSS seconds from 14 October 1582.
    const QDateTime epoch(QDate(1582, 10, 14), QTime(0, 0));
    // Row 0 holds the field names. Only the first column, R_LastUpdate, is turned from seconds
    // into the export's date-time text. The seconds are rounded to whole milliseconds first, so
    // the float does not lose the .007.
    for (size_t i = 1; i < rows.size(); ++i) {
        const qint64 ms = qRound64(rows[i][0].toDouble() * 1000);
        rows[i][0] = epoch.addMSecs(ms).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    }
    expectSameTable(source, rows, true, QStringLiteral("SPSS"));
}

// pxlib reading the table back: the reader the older record system's tables are read with.
TEST_F(ExportTables, ParadoxTableReadsBackThroughPxlib)
{
    source = sampleSource(HardText);
    // The Utf8 setting is given on purpose; the codepage check below shows the table is still
    // written in Windows-1252.
    const QString db = write(ExportFormat::Paradox, Charset::Utf8); // Windows-1252 regardless
    PX_boot();
    pxdoc_t* px = PX_new();
    ASSERT_EQ(PX_open_file(px, QFile::encodeName(db).constData()), 0);
    EXPECT_EQ(px->px_head->px_doscodepage, 1252);
    // The table is named after its file, not after the name it was written under.
    EXPECT_STREQ(px->px_head->px_tablename, "list");
    const int fields = PX_get_num_fields(px);
    ASSERT_EQ(fields, 102);
    // Row 0 is filled with the field names, so the table is compared with withNames set.
    std::vector<QStringList> rows(1);
    for (int f = 0; f < fields; ++f)
        rows[0] << QString::fromLatin1(PX_get_field(px, f)->px_fname);
    for (int recno = 0; recno < PX_get_num_records(px); ++recno) {
        // Each call hands back an array with one value per field. Every value, an Alpha value's
        // string buffer, and the array itself are given back through px->free below.
        pxval_t** values = PX_retrieve_record(px, recno);
        ASSERT_NE(values, nullptr);
        QStringList row;
        for (int f = 0; f < fields; ++f) {
            const pxval_t* v = values[f];
            QString text;
            if (!v->isnull) {
                switch (v->type) {
                case pxfAlpha:
                    // Latin-1 is Windows-1252 for every letter of the sample.
                    text = QString::fromLatin1(v->value.str.val, v->value.str.len);
                    break;
                case pxfNumber:
                    // Fifteen significant digits print a stored 0.50 as "0.5", which matches by
                    // value.
                    text = QString::number(v->value.dval, 'g', 15);
                    break;
                case pxfLogical:
                    text = v->value.lval ? QStringLiteral("True") : QStringLiteral("False");
                    break;
                case pxfTimestamp: {
                    // The value is in milliseconds. Whole days, offset by 1721425, give the Julian
                    // day, and the remainder is the time of day.
                    const qint64 ms = qint64(v->value.dval);
                    const QDate day = QDate::fromJulianDay(ms / 86400000 + 1721425);
                    text = QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)))
                               .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
                    break;
                }
                default:
                    // An unexpected type yields a text that cannot match, so the failure message
                    // names the type.
                    text = QStringLiteral("?type %1").arg(v->type);
                }
            }
            row << text;
            if (v->type == pxfAlpha && v->value.str.val)
                px->free(px, v->value.str.val);
            px->free(px, values[f]);
        }
        px->free(px, values);
        rows.push_back(row);
    }
    // The document is closed first and then freed.
    PX_close(px);
    PX_delete(px);
    expectSameTable(source, rows, true, QStringLiteral("Paradox"));
}

} // namespace
