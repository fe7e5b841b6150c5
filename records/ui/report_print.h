// The record report "Print Database" of the database window: a preview of one page per record
// of the list (from which the user can also print or save a PDF file), and the print button
// with the system print dialog. Both put the list back on the record they found current.
#pragma once

#include "logic/report_layout.h"

#include <QObject>

class QPrinter;
class QWidget;

namespace records {

class RecordList;

class TPrintDB4 : public QObject {
    Q_OBJECT
public:
    // `list` is the window's record list: the report prints every record of its query, read
    // from its database. `window` parents the dialogs. Neither is owned.
    TPrintDB4(RecordList* list, QWidget* window);

    // "Preview Report": all records of the list, one page each, in a modal preview.
    void preview();
    // The print button: the print dialog opens on the current record's page; all pages (or
    // the selection) print every record, a from-to range those pages. Cancel prints nothing.
    void print();

    // Prints `source` on `printer` for the range it holds. A printer whose output is a file
    // writes it as saveRecordReportPdf() does, with the printer's page layout and resolution.
    // A failure is told in an error box; returns whether the report was printed.
    bool paint(QPrinter& printer, const ReportSource& source);

    // The records of the list's query as they stand now.
    ReportSource source() const;

private:
    // The print dialog for `source`, opened on pages from-to (toPage 0: all pages), then the
    // printing.
    void printDialog(const ReportSource& source, int fromPage, int toPage);

    RecordList* list_;
    QWidget* window_;
};

// Writes the report to the PDF file `path` as `setup` says. A failure is told in an error box
// with the file's name and the system's reason, and an earlier file of that name stays as it
// was. Returns whether the file was written.
bool saveRecordReportPdf(const QString& path, const ReportSource& source,
                         const QDateTime& printedAt, const ReportPdfSetup& setup = {});

} // namespace records
