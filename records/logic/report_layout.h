// The record report: one A4 portrait page per relay record (12.7 mm margins), five sections and
// a page footer. One drawing routine serves the print preview, the printer and PDF files: it
// draws on any QPagedPaintDevice.
#pragma once

#include "db/relay_database.h"
#include "export_format.h"

#include <QDateTime>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

class QImage;
class QPagedPaintDevice;
class QPainter;

namespace records {

// The name of a stored software-revision code: "Rev 8", "Rev 9", "Rev 10", "Rev 9A" to "Rev 9I"
// (145 to 153) and "Rev 10A" to "Rev 10O" (161 to 175); any other value, and a text that is no
// whole number (an empty field too), gives "N/A".
QString reportRevisionName(const QString& storedCode);

// The text of a flag row for the stored value of its field: "Enabled" or "Disabled".
// "S_AutoManualSwitch" enables when set; every other flag is a "disable" bit.
QString reportFlagText(const QString& field, bool value);

// The records to print, in list order; row is 0-based.
struct ReportSource {
    int count = 0;
    std::function<RelayRecord(int row)> record;
};

// Every record that `query` lists in `db`, in its order. The rowids are taken once, when the
// report begins, and each page reads its whole record by rowid: a page is complete however few
// rows a view of the same list has fetched. `db` must outlive the source.
ReportSource reportSourceOf(const RelayDatabase& db, const RecordQuery& query);

// A4 portrait with 12.7 mm margins on every side.
void setReportPageLayout(QPagedPaintDevice& device);

// The report's number of pages: one per record, and one (the footer alone) for none.
int reportPageCount(const ReportSource& source);

// Draws page `page` (1-based) with `painter`, whose origin is the top-left corner of the
// printable area; lengths follow the painter's device resolution.
void drawReportPage(QPainter& painter, const ReportSource& source, int page,
                    const QDateTime& printedAt);

// Page `page` as a whole A4 sheet at `dpi` dots per inch, margins included (the preview).
QImage renderReportPage(const ReportSource& source, int page, double dpi,
                        const QDateTime& printedAt);

// Draws pages `fromPage` to `toPage` (1-based, clamped to the records; page k shows record k)
// with a painter already begun on `device`, starting on its current page. An empty source
// gives one page that holds only the footer. Returns the number of pages drawn.
int drawRecordReport(QPainter& painter, QPagedPaintDevice& device, const ReportSource& source,
                     int fromPage, int toPage, const QDateTime& printedAt);

// Which pages of the report a PDF file holds and how they are laid out: by default the whole
// report on the report's own page, at the PDF writer's own resolution; a print to a file takes
// the pages, the page layout and the resolution the print dialog left on the printer.
struct ReportPdfSetup {
    int fromPage = 1;
    int toPage = std::numeric_limits<int>::max(); // clamped to the records
    std::optional<QPageLayout> pageLayout;
    int resolution = 0; // dots per inch; 0: the writer's own
};

// Writes the report to a PDF file. Throws ExportError with the system's reason when it
// cannot be written whole; an earlier file of that name then stays as it was.
void writeRecordReportPdf(const QString& path, const ReportSource& source,
                          const QDateTime& printedAt, const ReportPdfSetup& setup = {});

} // namespace records
