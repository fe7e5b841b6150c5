// The record report drawn to PDF and read back page by page with pdftotext.
#include "common/size_limit.h"
#include "report_fixture.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace records;
using namespace records::testing;

namespace {

// Checks the relay record report. reportRevisionName maps revision codes to names, and
// reportFlagText turns a stored flag into Enabled or Disabled. writeRecordReportPdf draws one page
// per record, each with a footer of print time and page number. Each PDF is read back as text page
// by page and checked for the captions and values it must show. drawRecordReport draws a range of
// records onto a painter the caller sets up and clamps an end past the list. A write cut short by
// a full file system must end as a failure. Every footer shows printedAt.
const QDateTime printedAt(QDate(2026, 12, 17), QTime(9, 30, 5));

TEST(ReportLayout, RevisionNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"8", "Rev 8"},       {"9", "Rev 9"},     {"10", "Rev 10"},   {"145", "Rev 9A"},
        {"153", "Rev 9I"},    {"161", "Rev 10A"}, {"163", "Rev 10C"}, {"175", "Rev 10O"},
        {"163.0", "Rev 10C"}, {"7", "N/A"},       {"11", "N/A"},      {"144", "N/A"},
        {"154", "N/A"},       {"160", "N/A"},     {"176", "N/A"},     {"183", "N/A"},
        {"0", "N/A"},         {"", "N/A"},        {"abc", "N/A"},     {"163.5", "N/A"},
        {"-9", "N/A"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(reportRevisionName(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
}

TEST(ReportLayout, FlagTexts)
{
    // S_AutoManualSwitch shows True as Enabled, while S_MinLoadDisable and S_ShortCircuitDisable
    // invert: True prints Disabled and False prints Enabled.
    EXPECT_EQ(reportFlagText(QStringLiteral("S_AutoManualSwitch"), true), "Enabled");
    EXPECT_EQ(reportFlagText(QStringLiteral("S_AutoManualSwitch"), false), "Disabled");
    EXPECT_EQ(reportFlagText(QStringLiteral("S_MinLoadDisable"), true), "Disabled");
    EXPECT_EQ(reportFlagText(QStringLiteral("S_ShortCircuitDisable"), false), "Enabled");
}

TEST(ReportLayout, OnePagePerRecordWithEverySection)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The first record sets values that change their printed text. The other two differ only in
    // revision and serial, which is enough to check revision names and page separation.
    const std::vector<RelayRecord> records{
        reportRecord({{"C_SoftwareRev", "163"},
                      {"S_AutoManualSwitch", "True"},
                      {"S_MinLoadDisable", "True"},
                      {"R_SerNo", "ZK000001"},
                      {"S_MaxLoadSetting", "95"},
                      {"L_LastFault1", "Overload"},
                      {"L_LF1Date", "2024/03/01"},
                      {"L_LF1Time", "10:15AM"},
                      {"IO_R2_0101", "True"},
                      {"IO_Control_D", "Relay 2 & 3 and InService"}}),
        reportRecord({{"C_SoftwareRev", "154"}, {"R_SerNo", "ZK000002"}}),
        reportRecord({{"C_SoftwareRev", "9"}, {"R_SerNo", "ZK000003"}})};
    ASSERT_NO_THROW(writeRecordReportPdf(pdf, sourceOf(records), printedAt));
    // One page per record.
    ASSERT_EQ(pdfPages(pdf), 3);

    const QString p1 = pdfText(pdf, 1);
    // Every caption of the page.
    const char* captions[] = {"Relay Serial number",
                              "Relay Type",
                              "Relay Description",
                              "Last Update",
                              "Callibration Settings:",
                              "I-Red Factor",
                              "I-White Factor",
                              "I-Blue Factor",
                              "Earth Leakage",
                              "Gradient",
                              "Voltage Factor",
                              "PTC Reference",
                              "Software Revision",
                              "Req/YZT Number",
                              "Module Serial Number",
                              "KPX Sub Number",
                              "WXLN Sub Number",
                              "WXDF Sub Number",
                              "Additional Sub Number",
                              "Relay settings:",
                              "Maximum Load % CT Ratio",
                              "Minimum Load % Is",
                              "Thermal Curve Class",
                              "Earth Leakage Trip Level",
                              "Earth Leakage Trip Delay",
                              "Line Voltage Setting",
                              "Thermal Reset Auto",
                              "Minimum Load Trip",
                              "Minimum Load Auto Reset",
                              "Under Voltage Trip",
                              "Fail Safe",
                              "Unbalanced Load",
                              "Phase Rotation Trip",
                              "Running Stall Trip",
                              "PTC Trip Delay",
                              "PTC Trip Level",
                              "Unbalanced Trip Level",
                              "Unbalanced Trip Delay",
                              "Minimum Load Trip Delay",
                              "Minimum Load Reset Delay",
                              "Earth Leakage Trip",
                              "PTC 1 Trip",
                              "PTC 2 Trip",
                              "PTC 3 Trip",
                              "Over Voltage Trip",
                              "Single Phase Trip",
                              "Earth Fault Trip",
                              "Short Circuit Trip",
                              "Last Fault Report:",
                              "Running Hours",
                              "Trip Fault Counter",
                              "Start Up Counter",
                              "Most Recent Fault :",
                              "Previous Fault :",
                              "Post Previous Fault",
                              "Post, Post Previous",
                              "Fault :",
                              "I/O Mapping:",
                              "Relay 2 Timer",
                              "Relay 3 Timer",
                              "R2_0000",
                              "R2_0111",
                              "R2_1000",
                              "R2_1111",
                              "R3_0000",
                              "R3_1111",
                              "In Service Option",
                              "Extended Option R2",
                              "Extended Option R3",
                              "R3 - PTC Alarm",
                              "R3 - Unbalanced",
                              "R3 - Minimum Load",
                              "R3 - Overload",
                              "Alarm"};
    for (const char* c : captions)
        EXPECT_TRUE(p1.contains(QString::fromLatin1(c))) << c;

    // Each pair is a caption and the value printed beside it. Revision 163 prints as Rev 10C,
    // flags as Enabled or Disabled, and numbers with their unit. The last fault's date and time
    // follow "on" and "@". The footer shows printedAt as yyyy/MM/dd HH:mm:ss.
    const std::pair<const char*, const char*> rows[] = {
        {"Software Revision", "Rev 10C"},
        {"Thermal Reset Auto", "Enabled"},
        {"Minimum Load Trip", "Disabled"},
        {"Minimum Load Auto Reset", "Enabled"},
        {"Short Circuit Trip", "Enabled"},
        {"Maximum Load % CT Ratio", "95 %"},
        {"Earth Leakage Trip Level", "15 mA"},
        {"PTC Trip Level", "18 Ohm"},
        {"R2_0101", "True"},
        {"R2_0100", "False"},
        {"In Service Option", "Relay 2 & 3 and InService"},
        {"Most Recent Fault :", "Overload"},
        {"on", "2024/03/01"},
        {"@", "10:15AM"},
        {"Date :", "2026/12/17 09:30:05"},
        {"Page :", "1"}};
    for (const auto& [caption, value] : rows)
        EXPECT_TRUE(rowShows(p1, QString::fromLatin1(caption), QString::fromLatin1(value)))
            << caption << " -> " << value;
    EXPECT_TRUE(p1.contains(QStringLiteral("ZK000001")));
    // Each page shows only its own record.
    EXPECT_FALSE(p1.contains(QStringLiteral("ZK000002")));
    // The stored flag and revision values themselves are not printed.
    EXPECT_FALSE(rowShows(p1, QStringLiteral("Thermal Reset Auto"), QStringLiteral("True")));
    EXPECT_FALSE(rowShows(p1, QStringLiteral("Software Revision"), QStringLiteral("163")));

    const QString p2 = pdfText(pdf, 2);
    // Code 154 lies in no named range, so it prints N/A. Without S_AutoManualSwitch set to True in
    // this record, the flag prints Disabled.
    EXPECT_TRUE(rowShows(p2, QStringLiteral("Software Revision"), QStringLiteral("N/A")));
    EXPECT_TRUE(rowShows(p2, QStringLiteral("Thermal Reset Auto"), QStringLiteral("Disabled")));
    EXPECT_TRUE(rowShows(p2, QStringLiteral("Page :"), QStringLiteral("2")));
    EXPECT_TRUE(p2.contains(QStringLiteral("ZK000002")));
    const QString p3 = pdfText(pdf, 3);
    // A plain code 9 prints as Rev 9.
    EXPECT_TRUE(rowShows(p3, QStringLiteral("Software Revision"), QStringLiteral("Rev 9")));
    EXPECT_TRUE(rowShows(p3, QStringLiteral("Page :"), QStringLiteral("3")));
}

TEST(ReportLayout, EmptyListGivesOneFooterPage)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    // With no records the writer still produces one page.
    ASSERT_NO_THROW(writeRecordReportPdf(pdf, {}, printedAt));
    ASSERT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf).simplified();
    // The page's whole text, blanks collapsed, is the footer alone.
    EXPECT_EQ(text, QStringLiteral("Date : 2026/12/17 09:30:05 Page : 1"));
}

TEST(ReportLayout, PageRangeDrawsThoseRecords)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    std::vector<RelayRecord> records;
    for (int i = 1; i <= 5; ++i)
        records.push_back(reportRecord({{"R_SerNo", QStringLiteral("SN%1").arg(i)}}));
    {
        QPdfWriter writer(pdf);
        // The caller sets the page layout and owns the painter. Here records 2 and 3 (counted from
        // 1) are drawn, and the return value is the number of records drawn.
        setReportPageLayout(writer);
        QPainter painter(&writer);
        EXPECT_EQ(drawRecordReport(painter, writer, sourceOf(records), 2, 3, printedAt), 2);
        // Out of range is clamped to the records.
        writer.newPage();
        // A range from 5 to 99 is clamped to record 5 alone, so one record is drawn.
        EXPECT_EQ(drawRecordReport(painter, writer, sourceOf(records), 5, 99, printedAt), 1);
    }
    // Read after the block, where the painter and writer are destroyed and the file is finished.
    ASSERT_EQ(pdfPages(pdf), 3);
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("SN2")));
    // The footer number is the record's position in the list, not the PDF page: SN3 lands on the
    // second PDF page but shows Page : 3.
    EXPECT_TRUE(rowShows(pdfText(pdf, 2), QStringLiteral("Page :"), QStringLiteral("3")));
    EXPECT_TRUE(pdfText(pdf, 3).contains(QStringLiteral("SN5")));
}

TEST(ReportLayout, AReportCutByAFullFileSystemIsNoSuccess)
{
    // The PDF engine keeps writing after the file system refused its bytes; the report is told
    // as failed, with the system's reason, and an earlier PDF of that name stays.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Forty records, one page each, so the PDF outgrows the 16 KiB limit set below.
    std::vector<RelayRecord> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(reportRecord({{"R_SerNo", QStringLiteral("ZK%1").arg(i)}}));
    // EXPECT_EXIT runs this in a child process, in the threadsafe death-test style set above. The
    // child must exit with code 0, and its output must hold a reason matching "File too large",
    // the system's text for a write past the file size limit.
    EXPECT_EXIT(suite::test::writeUnderSizeLimit(QStringLiteral("report.pdf"), 16 * 1024,
                                                 [&](const QString& path) {
                                                     writeRecordReportPdf(path, sourceOf(records),
                                                                          printedAt);
                                                 }),
                ::testing::ExitedWithCode(0), "reason: .*File too large");
}

} // namespace
