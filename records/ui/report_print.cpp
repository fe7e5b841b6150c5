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
    int from = 1;
    int to = std::max(1, source.count);
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage() > 0 ? printer.toPage() : to;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    drawRecordReport(painter, printer, source, from, to, suite::Clock::now());
    return painter.end();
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
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return;
    if (!paint(printer, source))
        suite::Dialogs::error(QStringLiteral("The report could not be printed."));
}

} // namespace records
