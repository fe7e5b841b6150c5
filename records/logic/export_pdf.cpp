// The record list as a PDF table. A relay record has 102 fields, far more than a page is wide,
// so the columns go in groups that fit an A4 landscape page: every group lists all records,
// its header row repeated at the top of each page, and a cell wraps its text rather than
// cutting it.
#include "export_writers.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <vector>

namespace records {

namespace {

// Cells align top-left and wrap, breaking inside a word when it is wider than the cell.
constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;

} // namespace

void writePdf(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    QPdfWriter pdf(&device);
    pdf.setTitle(QStringLiteral("Relay10"));
    pdf.setCreator(QStringLiteral("ZkFront"));
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&pdf))
        throw ExportError(QStringLiteral("The PDF document could not be started."));

    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(7);
    QFont bold = font;
    bold.setBold(true);
    // Measured with the painter's own metrics: the ones it will draw with.
    p.setFont(bold);
    const QFontMetricsF fmBold(p.fontMetrics());
    p.setFont(font);
    const QFontMetricsF fm(p.fontMetrics());
    // Lengths are device pixels: at 300 dpi a millimetre is about 11.8 pixels, so columns run from
    // about 142 to about 531 pixels wide.
    const double mm = pdf.resolution() / 25.4;
    const QRectF page = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const double pad = 1.0 * mm;
    // A strip at the page bottom, one line plus 2 mm, is kept free for the page number.
    const double footer = fm.height() + 2 * mm;
    const double bottom = page.height() - footer;
    const double minWidth = 12 * mm, maxWidth = 45 * mm;

    const QStringList names = source.columnNames();
    const qsizetype n = names.size();
    // Each column is as wide as its bold name or its longest value line, between 12 mm and 45 mm;
    // a column already at 45 mm is measured no further.
    std::vector<double> width(n, minWidth);
    for (qsizetype c = 0; c < n; ++c)
        width[c] = std::max(width[c], fmBold.horizontalAdvance(names[c]) + 2 * pad);
    source.forEachRow([&](const QStringList& row) {
        for (qsizetype c = 0; c < n; ++c) {
            const QString& v = row.at(c);
            if (v.isEmpty() || width[c] >= maxWidth)
                continue;
            for (const QString& line : v.split(u'\n'))
                width[c] = std::max(width[c], fm.horizontalAdvance(line) + 2 * pad);
        }
        return true;
    });
    for (double& w : width)
        w = std::min(w, maxWidth);

    int pageNo = 0;
    bool firstPage = true;
    auto newPage = [&] {
        // Painting already starts on the first page, so only later pages call newPage.
        if (!firstPage && !pdf.newPage())
            throw ExportError(QStringLiteral("The PDF document could not be written."));
        firstPage = false;
        ++pageNo;
        p.setFont(font);
        p.drawText(QRectF(0, page.height() - fm.height(), page.width(), fm.height()),
                   Qt::AlignRight, QStringLiteral("Page %1").arg(pageNo));
    };
    auto rowHeight = [&](const QStringList& values, qsizetype first, qsizetype last,
                         const QFontMetricsF& metrics) {
        double h = metrics.height();
        for (qsizetype c = first; c < last; ++c)
            if (!values.at(c).isEmpty())
                h = std::max(
                    h,
                    metrics.boundingRect(QRectF(0, 0, width[c] - 2 * pad, 1e6), Flags, values.at(c))
                        .height());
        // A row is capped at half the usable height, so one value with many lines cannot take a
        // whole page.
        return std::min(h + 2 * pad, bottom / 2);
    };
    auto drawRow = [&](const QStringList& values, qsizetype first, qsizetype last, double y,
                       double h, const QFont& f) {
        p.setFont(f);
        double x = 0;
        for (qsizetype c = first; c < last; ++c) {
            const QRectF cell(x, y, width[c], h);
            p.drawRect(cell);
            p.drawText(cell.adjusted(pad, pad, -pad, -pad), Flags, values.at(c));
            x += width[c];
        }
    };

    for (qsizetype first = 0; first < n;) {
        qsizetype last = first;
        double used = 0;
        // Columns fill the page width from first; a group always takes at least one column, so the
        // loop always moves on.
        while (last < n && (last == first || used + width[last] <= page.width()))
            used += width[last++];
        // The header height is measured once per group, with the bold metrics it is drawn in.
        const double headerHeight = settings.fieldNames ? rowHeight(names, first, last, fmBold) : 0;
        double y = 0;
        auto startPage = [&] {
            newPage();
            y = 0;
            if (settings.fieldNames) {
                drawRow(names, first, last, y, headerHeight, bold);
                y += headerHeight;
            }
        };
        startPage();
        // Each group walks every record again, so its pages follow those of the group before.
        source.forEachRow([&](const QStringList& values) {
            const double h = rowHeight(values, first, last, fm);
            // A row that would reach the footer strip goes to a new page, which repeats the header
            // first.
            if (y + h > bottom)
                startPage();
            drawRow(values, first, last, y, h, font);
            y += h;
            return true;
        });
        first = last;
    }
    // end() finishes the document; its failure is reported like any other write failure.
    if (!p.end())
        throw ExportError(QStringLiteral("The PDF document could not be written."));
}

} // namespace records
