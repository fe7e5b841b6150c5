// The report from the database window's record list: the preview and the print button keep the
// current record, the print dialog's range decides the pages, Cancel prints nothing, and a
// report file that cannot be written whole is told as failed.
#include "clock.h"
#include "common/size_limit.h"
#include "db/record_list.h"
#include "import_fixture.h"
#include "report_fixture.h"
#include "report_preview.h"
#include "report_print.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace records;
using namespace records::testing;

namespace {

// Records are listed oldest first, so list row i - 1 holds "SN<i>" and report page i shows record
// i.
struct ReportFixture : DatabaseFixture {
    suite::ScriptedDialogs dialogs;
    RecordList list{db};
    TPrintDB4 report{&list, nullptr};

    // Record i (1-based, oldest first) has the serial number "SN<i>"; `edit` may change more.
    explicit ReportFixture(int records,
                           const std::function<void(int, QStringList&)>& edit = nullptr)
    {
        // All inserts go in one transaction, committed before the list's query is set, so the list
        // sees every record.
        RelayDatabase::Transaction tx(db);
        for (int i = 1; i <= records; ++i) {
            QStringList fields = recordFields(stampOf(i), QStringLiteral("SN%1").arg(i));
            if (edit)
                edit(i, fields);
            QVariantList values;
            for (const QString& f : fields)
                values << f;
            // The first value is set back to the stamp itself rather than the text form
            // recordFields gave it.
            values[0] = stampOf(i);
            db.insert(values);
        }
        tx.commit();
        RecordQuery oldestFirst;
        oldestFirst.ascending = true;
        list.setRecordQuery(oldestFirst);
    }
    QString pdfPath() const { return dir.filePath(QStringLiteral("out.pdf")); }
    // Prints with the dialog answered by `choose` (which may change the range) into a PDF.
    void printWith(const std::function<void(QPrinter&)>& choose, bool accept = true)
    {
        // Notes the page range the dialog opened with in presetFrom/presetTo before `choose` can
        // change it. All output is sent to out.pdf.
        dialogs.dialogs.push_back([this, choose, accept](QDialog& d) {
            auto& dialog = dynamic_cast<QPrintDialog&>(d);
            QPrinter& printer = *dialog.printer();
            presetFrom = printer.fromPage();
            presetTo = printer.toPage();
            printer.setOutputFileName(pdfPath());
            choose(printer);
            // Returning Rejected is how the tests press the dialog's Cancel.
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        report.print();
    }
    // Stays -1 until a print dialog has opened.
    int presetFrom = -1, presetTo = -1;
};

TEST(ReportPrint, PrintRangesAndTheCurrentRecord)
{
    ReportFixture f(6);
    suite::Clock::set(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // Row 4 holds record 5 ("SN5") under the oldest-first order.
    f.list.setCurrentRow(4);

    // The dialog opens on the current record's page.
    f.printWith([](QPrinter&) {});
    // The dialog opens on page 5, the current record's page, which is row 4 plus 1.
    EXPECT_EQ(f.presetFrom, 5);
    EXPECT_EQ(f.presetTo, 5);
    EXPECT_EQ(f.list.currentRow(), 4);
    ASSERT_EQ(pdfPages(f.pdfPath()), 1);
    EXPECT_TRUE(pdfText(f.pdfPath()).contains(QStringLiteral("SN5")));
    // The footer's page number is the record's page, 5, even though the file holds only one page.
    EXPECT_TRUE(rowShows(pdfText(f.pdfPath()), QStringLiteral("Page :"), QStringLiteral("5")));

    // The 2-to-3 range prints two pages starting with SN2. All pages and Selection both print all
    // six, starting with SN1.
    struct Case {
        const char* name;
        QPrinter::PrintRange range;
        int from, to;
        int pages;
        const char* firstSerial;
    } cases[] = {{"from-to", QPrinter::PageRange, 2, 3, 2, "SN2"},
                 {"all pages", QPrinter::AllPages, 0, 0, 6, "SN1"},
                 {"selection", QPrinter::Selection, 0, 0, 6, "SN1"}};
    for (const Case& c : cases) {
        QFile::remove(f.pdfPath());
        f.printWith([&](QPrinter& p) {
            p.setPrintRange(c.range);
            p.setFromTo(c.from, c.to);
        });
        EXPECT_EQ(pdfPages(f.pdfPath()), c.pages) << c.name;
        EXPECT_TRUE(pdfText(f.pdfPath(), 1).contains(QString::fromLatin1(c.firstSerial))) << c.name;
        // No print range moves the list's current row.
        EXPECT_EQ(f.list.currentRow(), 4) << c.name;
    }

    // Cancel prints nothing.
    QFile::remove(f.pdfPath());
    f.printWith([](QPrinter&) {}, false);
    EXPECT_FALSE(QFile::exists(f.pdfPath()));
    EXPECT_EQ(f.list.currentRow(), 4);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    // Clears the pinned clock so later tests see the real time.
    suite::Clock::set({});
}

TEST(ReportPrint, PreviewShowsEveryRecordAndKeepsTheCurrentOne)
{
    ReportFixture f(5);
    f.list.setCurrentRow(4);
    const QString saved = f.dir.filePath(QStringLiteral("saved.pdf"));
    f.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& preview = dynamic_cast<TReportPreview&>(d);
        EXPECT_EQ(preview.pageCount(), 5);
        // The page-count label reads "of 5" for five records.
        EXPECT_EQ(preview.lPageCount->text(), "of 5");
        EXPECT_EQ(preview.page(), 1);
        EXPECT_FALSE(preview.bPrior->isEnabled());
        EXPECT_FALSE(preview.pageView->pixmap().isNull());
        const QSize pageSize = preview.pageView->pixmap().size();
        QTest::mouseClick(preview.bNextPage, Qt::LeftButton);
        EXPECT_EQ(preview.page(), 2);
        QTest::mouseClick(preview.bLast, Qt::LeftButton);
        EXPECT_EQ(preview.page(), 5);
        EXPECT_FALSE(preview.bNextPage->isEnabled());
        QTest::mouseClick(preview.bZoomIn, Qt::LeftButton);
        // Zooming in enlarges the rendered page.
        EXPECT_GT(preview.pageView->pixmap().width(), pageSize.width());

        // Save PDF writes the whole report.
        f.dialogs.dialogs.push_back([&](QDialog& fd) {
            dynamic_cast<QFileDialog&>(fd).selectFile(saved);
            return int(QDialog::Accepted);
        });
        // The file dialog's script was pushed while the preview is open, so it is queued for the
        // dialog this click opens.
        QTest::mouseClick(preview.bSavePdf, Qt::LeftButton);
        // Print from the preview offers all pages.
        f.dialogs.dialogs.push_back([&](QDialog& pd) {
            QPrinter& printer = *dynamic_cast<QPrintDialog&>(pd).printer();
            // From the preview the dialog offers all pages, unlike the print button, which opens
            // on the current record's page.
            EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
            printer.setOutputFileName(f.pdfPath());
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(preview.bPrint, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    f.report.preview();
    // The dialogs are listed in the order they opened.
    EXPECT_EQ(f.dialogs.dialogNames,
              (QStringList{"PrintDB4Preview", "SavePdfDialog", "PrintDialog1"}));
    EXPECT_EQ(pdfPages(saved), 5);
    EXPECT_TRUE(pdfText(saved, 5).contains(QStringLiteral("SN5")));
    EXPECT_EQ(pdfPages(f.pdfPath()), 5);
    EXPECT_EQ(f.list.currentRow(), 4);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

TEST(ReportPrint, PagesBeyondTheRowsTheListHasFetchedShowTheirWholeRecord)
{
    // The list fetches its rows in batches of 256; record 300 is beyond the first batch.
    ReportFixture f(600, [](int i, QStringList& fields) {
        auto set = [&](const char* name, const QString& text) {
            fields[indexOf(QLatin1String(name))] = text;
        };
        set("S_MaxLoadSetting", QString::number(i));
        set("C_SoftwareRev", QStringLiteral("163"));
        set("S_AutoManualSwitch", QStringLiteral("True"));
        set("S_MinLoadDisable", QStringLiteral("True"));
        set("L_RunHourCntr", QString::number(1000 + i));
    });
    // Before the preview the list has fetched fewer than 300 rows.
    ASSERT_LT(f.list.rowCount(), 300);
    auto showsRecord300 = [](const QString& page) {
        EXPECT_TRUE(page.contains(QStringLiteral("SN300"))) << page.toStdString();
        // For i = 300 the setup gives a maximum load of 300 shown as "300 %" and 1000 + 300 = 1300
        // running hours. The two "True" flags read as "Enabled" and "Disabled".
        EXPECT_TRUE(rowShows(page, QStringLiteral("Maximum Load % CT Ratio"), "300 %"));
        EXPECT_TRUE(rowShows(page, QStringLiteral("Running Hours"), "1300"));
        EXPECT_TRUE(rowShows(page, QStringLiteral("Software Revision"), "Rev 10C"));
        EXPECT_TRUE(rowShows(page, QStringLiteral("Thermal Reset Auto"), "Enabled"));
        EXPECT_TRUE(rowShows(page, QStringLiteral("Minimum Load Trip"), "Disabled"));
    };

    // The preview's "Save PDF...".
    const QString saved = f.dir.filePath(QStringLiteral("saved.pdf"));
    f.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& preview = dynamic_cast<TReportPreview&>(d);
        // The preview counts all 600 records, not only the rows the list has fetched.
        EXPECT_EQ(preview.pageCount(), 600);
        f.dialogs.dialogs.push_back([&](QDialog& fd) {
            dynamic_cast<QFileDialog&>(fd).selectFile(saved);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(preview.bSavePdf, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    f.report.preview();
    ASSERT_EQ(pdfPages(saved), 600);
    showsRecord300(pdfText(saved, 300));
    EXPECT_TRUE(pdfText(saved, 600).contains(QStringLiteral("SN600")));

    // The print button with page 300 chosen in the print dialog, the list still short of it.
    ASSERT_LT(f.list.rowCount(), 300);
    // Page 300 is chosen in the dialog while the list is still short of row 300.
    f.printWith([](QPrinter& p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(300, 300);
    });
    ASSERT_EQ(pdfPages(f.pdfPath()), 1);
    showsRecord300(pdfText(f.pdfPath()));

    // The print button on record 300: the page it prints.
    f.list.setCurrentRow(299);
    // Current row 299 is record 300, so the dialog opens on page 300.
    f.printWith([](QPrinter&) {});
    ASSERT_EQ(pdfPages(f.pdfPath()), 1);
    showsRecord300(pdfText(f.pdfPath()));
    EXPECT_EQ(f.list.currentRow(), 299);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

// A print to a file takes the page the print dialog left on the printer, and replaces an
// earlier file of that name only with the whole report.
TEST(ReportPrint, APrintToAFileFollowsThePrinterSetUp)
{
    ReportFixture f(3);
    {
        QFile earlier(f.pdfPath());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier file");
    }
    f.printWith([](QPrinter& p) {
        p.setPrintRange(QPrinter::AllPages);
        // Landscape set in the dialog carries into the file.
        p.setPageOrientation(QPageLayout::Landscape);
    });
    EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(u'\n').toStdString();
    ASSERT_EQ(pdfPages(f.pdfPath()), 3);
    const QSizeF page = pdfPageSize(f.pdfPath());
    // Landscape A4 in points is about 841.9 by 595.3.
    EXPECT_NEAR(page.width(), 841.9, 0.5);
    EXPECT_NEAR(page.height(), 595.3, 0.5);
    EXPECT_TRUE(pdfText(f.pdfPath(), 3).contains(QStringLiteral("SN3")));
    // Only out.pdf remains, hidden files included, and it holds three pages, so the earlier file
    // was replaced by the whole report.
    EXPECT_EQ(QDir(f.dir.path())
                  .entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden)
                  .join(u' ')
                  .toStdString(),
              "out.pdf");
}

// Under a per-file size limit the print to a file, from the print button as from the preview,
// and the preview's PDF file are told as failed with the file's name and the system's reason,
// and the earlier file stays.
TEST(ReportPrint, AReportFileCutByTheFileSystemIsNoSuccess)
{
    // The "threadsafe" style runs each death-test child by re-executing the test binary rather
    // than forking the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ReportFixture f(40);
    // Each way answers the print dialog with all pages into `path`.
    const auto answer = [&f](const QString& path) {
        f.dialogs.dialogs.push_back([&path](QDialog& d) {
            QPrinter& printer = *dynamic_cast<QPrintDialog&>(d).printer();
            printer.setPrintRange(QPrinter::AllPages);
            printer.setOutputFileName(path);
            return int(QDialog::Accepted);
        });
    };
    const std::pair<const char*, std::function<void(const QString&)>> ways[] = {
        {"print button",
         [&](const QString& path) {
             answer(path);
             f.report.print();
         }},
        {"preview's Print...",
         [&](const QString& path) {
             // The print-dialog answer is queued from inside the preview's script, so it is next
             // in line when Print is clicked.
             f.dialogs.dialogs.push_back([&](QDialog& d) {
                 answer(path);
                 QTest::mouseClick(dynamic_cast<TReportPreview&>(d).bPrint, Qt::LeftButton);
                 return int(QDialog::Accepted);
             });
             f.report.preview();
         }},
        {"preview's Save PDF...",
         [&](const QString& path) {
             f.dialogs.dialogs.push_back([&](QDialog& d) {
                 f.dialogs.dialogs.push_back([&path](QDialog& fd) {
                     dynamic_cast<QFileDialog&>(fd).selectFile(path);
                     return int(QDialog::Accepted);
                 });
                 QTest::mouseClick(dynamic_cast<TReportPreview&>(d).bSavePdf, Qt::LeftButton);
                 return int(QDialog::Accepted);
             });
             f.report.preview();
         }},
    };
    for (const auto& [name, print] : ways) {
        // Runs one way to write the report into `path`. It returns the joined message boxes, or
        // nullopt when no box appeared.
        const auto reported = [&](const QString& path) -> std::optional<QString> {
            print(path);
            if (f.dialogs.messages.isEmpty())
                return std::nullopt;
            return f.dialogs.messages.join(u'\n');
        };
        // The child must exit 0 and its output must name the file and give "File too large" as the
        // reason. Each way is checked separately.
        EXPECT_EXIT(suite::test::reportedWriteUnderSizeLimit(QStringLiteral("report.pdf"),
                                                             16 * 1024, reported),
                    ::testing::ExitedWithCode(0),
                    "reason: Cannot write the file \"[^\"]*/report.pdf\"\\.\nFile too large\n")
            << name;
    }
}

TEST(ReportPrint, EmptyListPreviewsOneFooterPage)
{
    // No records at all.
    ReportFixture f(0);
    int pages = -1;
    f.dialogs.dialogs.push_back([&](QDialog& d) {
        pages = dynamic_cast<TReportPreview&>(d).pageCount();
        return int(QDialog::Rejected);
    });
    f.report.preview();
    // An empty list still previews a single page.
    EXPECT_EQ(pages, 1);
    f.printWith([](QPrinter&) {});
    ASSERT_EQ(pdfPages(f.pdfPath()), 1);
    // The lone page carries no record section: "Relay Serial number" does not appear.
    EXPECT_FALSE(pdfText(f.pdfPath()).contains(QStringLiteral("Relay Serial number")));
}

} // namespace
