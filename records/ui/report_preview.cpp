/*
 * Shows the report one page at a time in a scroll area, under a bar of page, zoom, print, PDF and
 * close buttons. The page count is taken once from the source when the dialog is built. showPage()
 * renders only the requested page, at a resolution set by the zoom. zoomBy() changes the zoom and
 * redraws the same page. savePdfClick() writes the whole report to a chosen file. Print calls the
 * function passed in, if there is one.
 */
#include "report_preview.h"

#include "dialogs.h"
#include "report_print.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace records {

namespace {

// The button has no parent yet; it gets one when its layout is installed on the dialog.
QToolButton* button(const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    return b;
}

// The page at 100 % zoom: the screen's usual resolution.
constexpr double BaseDpi = 96.0;
// Zoom is in percent: from 100, three steps out reach the minimum of 25, and eight steps in reach
// the maximum of 300.
constexpr int ZoomStep = 25;
constexpr int ZoomMin = 25;
constexpr int ZoomMax = 300;

} // namespace

// pages_ is counted from source_ after source_ has been moved in, which relies on source_ being
// declared before pages_.
TReportPreview::TReportPreview(ReportSource source, QDateTime printedAt,
                               std::function<void()> print, QWidget* parent)
    : QDialog(parent), source_(std::move(source)), printedAt_(std::move(printedAt)),
      print_(std::move(print)), pages_(reportPageCount(source_))
{
    setObjectName(QStringLiteral("PrintDB4Preview"));
    setWindowTitle(QStringLiteral("Print Database"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 1000);

    bFirst = button("bFirst", QStringLiteral("|<"), QStringLiteral("First page"));
    bPrior = button("bPrior", QStringLiteral("<"), QStringLiteral("Previous page"));
    bNextPage = button("bNextPage", QStringLiteral(">"), QStringLiteral("Next page"));
    bLast = button("bLast", QStringLiteral(">|"), QStringLiteral("Last page"));
    sePage = new QSpinBox;
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->setRange(1, pages_);
    lPageCount = new QLabel(QStringLiteral("of %1").arg(pages_));
    lPageCount->setObjectName(QStringLiteral("lPageCount"));
    bZoomOut = button("bZoomOut", QStringLiteral("-"), QStringLiteral("Zoom out"));
    bZoomIn = button("bZoomIn", QStringLiteral("+"), QStringLiteral("Zoom in"));
    bPrint = button("bPrint", QStringLiteral("Print..."), QStringLiteral("Print the report"));
    bSavePdf = button("bSavePdf", QStringLiteral("Save PDF..."),
                      QStringLiteral("Save the report as a PDF file"));
    bClose = button("bClose", QStringLiteral("Close"), QStringLiteral("Close the preview"));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{bFirst, bPrior, sePage, lPageCount, bNextPage,
                                                      bLast, bZoomOut, bZoomIn})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(bPrint);
    bar->addWidget(bSavePdf);
    bar->addWidget(bClose);

    pageView = new QLabel;
    pageView->setObjectName(QStringLiteral("pageView"));
    scroll_ = new QScrollArea;
    scroll_->setWidget(pageView);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(bFirst, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(bPrior, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(bNextPage, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(bLast, &QToolButton::clicked, this, [this] { showPage(pages_); });
    // showPage blocks this spin box's signals while it sets the value, so this connection never
    // calls itself again.
    connect(sePage, &QSpinBox::valueChanged, this, [this](int p) { showPage(p); });
    connect(bZoomOut, &QToolButton::clicked, this, [this] { zoomBy(-1); });
    connect(bZoomIn, &QToolButton::clicked, this, [this] { zoomBy(1); });
    // With an empty print function, the button does nothing.
    connect(bPrint, &QToolButton::clicked, this, [this] {
        if (print_)
            print_();
    });
    connect(bSavePdf, &QToolButton::clicked, this, &TReportPreview::savePdfClick);
    connect(bClose, &QToolButton::clicked, this, &QDialog::accept);

    // page_ is still 0 here, so the first page is always drawn.
    showPage(1);
}

void TReportPreview::showPage(int page)
{
    // Out-of-range requests land on the nearest page; with 12 pages, showPage(15) shows page 12
    // and showPage(0) shows page 1.
    page = std::clamp(page, 1, pages_);
    // Rendering costs a full page image, so asking again for the page already shown does nothing.
    if (page == page_ && !pageView->pixmap().isNull())
        return;
    page_ = page;
    // The resolution follows the zoom; at 150 % the page is drawn at 96 × 150 / 100 = 144 dpi.
    const QImage image = renderReportPage(source_, page_, BaseDpi * zoom_ / 100.0, printedAt_);
    pageView->setPixmap(QPixmap::fromImage(image));
    // The label is sized to the image so the scroll area can scroll over the whole page.
    pageView->resize(image.size());
    // Keeps setValue from sending valueChanged back into showPage.
    const QSignalBlocker quiet(sePage);
    sePage->setValue(page_);
    // Backward buttons are off on page 1 and forward buttons are off on the last page.
    bFirst->setEnabled(page_ > 1);
    bPrior->setEnabled(page_ > 1);
    bNextPage->setEnabled(page_ < pages_);
    bLast->setEnabled(page_ < pages_);
}

void TReportPreview::zoomBy(int steps)
{
    // At 300 %, one more step in gives 325, which is clamped back to 300; since nothing changed,
    // the function returns without redrawing.
    const int zoom = std::clamp(zoom_ + steps * ZoomStep, ZoomMin, ZoomMax);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    bZoomOut->setEnabled(zoom_ > ZoomMin);
    bZoomIn->setEnabled(zoom_ < ZoomMax);
    const int page = page_;
    // Resetting page_ gets past showPage's same-page check, so the current page is redrawn at the
    // new size.
    page_ = 0; // draw again at the new size
    showPage(page);
}

void TReportPreview::savePdfClick()
{
    QFileDialog dialog(this, QStringLiteral("Save PDF"));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Cancelling the file dialog writes nothing.
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    // saveRecordReportPdf shows its own error box on failure; the preview stays open either way.
    saveRecordReportPdf(files.first(), source_, printedAt_);
}

} // namespace records
