// The report's preview window: one page at a time, drawn when it is shown, so a list of
// thousands of records opens at once. From here the report can also be printed or saved as a
// PDF file.
#pragma once

#include "logic/report_layout.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace records {

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // `print` runs the print dialog and prints; the report is dated `printedAt`.
    TReportPreview(ReportSource source, QDateTime printedAt, std::function<void()> print,
                   QWidget* parent = nullptr);

    QToolButton* bFirst;
    QToolButton* bPrior;
    QToolButton* bNextPage;
    QToolButton* bLast;
    QSpinBox* sePage;
    QLabel* lPageCount;
    QToolButton* bZoomOut;
    QToolButton* bZoomIn;
    QToolButton* bPrint;
    QToolButton* bSavePdf;
    QToolButton* bClose;
    QLabel* pageView;

    int pageCount() const { return pages_; }
    int page() const { return page_; }
    int zoomPercent() const { return zoom_; }

    void showPage(int page);
    void zoomBy(int steps);
    void savePdfClick();

private:
    ReportSource source_;
    QDateTime printedAt_;
    std::function<void()> print_;
    QScrollArea* scroll_;
    int pages_;
    int page_ = 0;
    int zoom_ = 100;
};

} // namespace records
