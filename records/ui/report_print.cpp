#include "report_print.h"

#include "clock.h"
#include "db/record_list.h"
#include "dialogs.h"
#include "report_preview.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace records {

namespace {

const QString Caption = QStringLiteral("Print Database");

// A printer set up for the report.
void prepare(QPrinter& printer)
{
    setReportPageLayout(printer);
    printer.setDocName(Caption);
    printer.setCreator(QStringLiteral("ZkFront"));
}

} // namespace

TPrintDB4::TPrintDB4(RecordList* list, QWidget* window)
    : QObject(window), list_(list), window_(window)
{
    setObjectName(QStringLiteral("PrintDB4"));
}

ReportSource TPrintDB4::source() const
{
    // Not the list's own rows: it holds only those a view has fetched so far.
    if (!list_ || !list_->isActive() || !list_->database().isOpen())
        return {};
    return reportSourceOf(list_->database(), list_->recordQuery());
}

bool TPrintDB4::paint(QPrinter& printer, const ReportSource& source)
{
    ReportPdfSetup setup;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        setup.fromPage = printer.fromPage();
        if (printer.toPage() > 0)
            setup.toPage = printer.toPage();
    }
    const QDateTime printedAt = suite::Clock::now();
    if (!printer.outputFileName().isEmpty()) {
        // The printer would write its file with Qt's PDF engine, which does not check its
        // writes: a cut file would pass for printed and replace the earlier one.
        setup.pageLayout = printer.pageLayout();
        setup.resolution = printer.resolution();
        return saveRecordReportPdf(printer.outputFileName(), source, printedAt, setup);
    }
    QPainter painter;
    if (painter.begin(&printer)) {
        drawRecordReport(painter, printer, source, setup.fromPage, setup.toPage, printedAt);
        if (painter.end())
            return true;
    }
    suite::Dialogs::error(QStringLiteral("The report could not be printed."));
    return false;
}

void TPrintDB4::preview()
{
    try {
        // Printing from the preview prints what the preview shows.
        const ReportSource shown = source();
        TReportPreview dialog(
            shown, suite::Clock::now(), [this, shown] { printDialog(shown, 1, 0); }, window_);
        suite::Dialogs::get().exec(dialog);
    } catch (const RecordError& e) {
        suite::Dialogs::error(e.message());
    }
}

void TPrintDB4::print()
{
    // The dialog opens on the current record's page; page k is record k.
    const int page = std::max(0, list_ ? list_->currentRow() : -1) + 1;
    try {
        printDialog(source(), page, page);
    } catch (const RecordError& e) {
        suite::Dialogs::error(e.message());
    }
}

void TPrintDB4::printDialog(const ReportSource& source, int fromPage, int toPage)
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer);
    if (toPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(fromPage, toPage);
    }
    QPrintDialog dialog(&printer, window_);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, std::max(1, source.count));
    if (suite::Dialogs::get().exec(dialog) == QDialog::Accepted)
        paint(printer, source);
}

bool saveRecordReportPdf(const QString& path, const ReportSource& source,
                         const QDateTime& printedAt, const ReportPdfSetup& setup)
{
    try {
        writeRecordReportPdf(path, source, printedAt, setup);
        return true;
    } catch (const ExportError& e) {
        suite::Dialogs::error(
            QStringLiteral("Cannot write the file \"%1\".\n%2").arg(path, e.reason()));
        return false;
    }
}

} // namespace records
