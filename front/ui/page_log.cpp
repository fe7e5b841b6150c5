/*
 * Lays out the log page as one trend plot filling the page, with the recording lamp placed in the
 * plot's tool bar.
 */
#include "ui/page_log.h"

#include "ui/led.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace zkfront {

PageLogWidget::PageLogWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageLog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    iPlot1 = new TrendPlot(this);
    RecordLED = new RecordLed;
    RecordLED->setObjectName(QStringLiteral("RecordLED"));
    RecordLED->setToolTip(QStringLiteral("Light up when recording"));
    // The lamp sits in the plot's own tool bar, beside its recording controls.
    iPlot1->toolBar()->addWidget(RecordLED);
    layout->addWidget(iPlot1, 1);
}

void PageLogWidget::plotTick(const QDateTime& at, const TrendRow& row)
{
    RecordLED->setActive(iPlot1->LoggingActive());
    iPlot1->addRow(at, row);
}

} // namespace zkfront
