#include "ui/page_faults.h"

#include "ui/led.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zkfront {

PageFaultsWidget::PageFaultsWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageFaults"));
    auto* layout = new QVBoxLayout(this);
    CommsLED4 = addCommsLed(this, layout, QStringLiteral("CommsLED4"));
    sgLastFaults = new QTableWidget(4, 4, this);
    sgLastFaults->setObjectName(QStringLiteral("sgLastFaults"));
    sgLastFaults->verticalHeader()->hide();
    sgLastFaults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(sgLastFaults);
    layout->addStretch();
}

void PageFaultsWidget::titleFaultGrid()
{
    sgLastFaults->setHorizontalHeaderLabels({QStringLiteral("GROUP"), QStringLiteral("LAST FAULTS"),
                                             QStringLiteral("DATE"), QStringLiteral("TIME")});
    sgLastFaults->horizontalHeader()->setStretchLastSection(true);
}

} // namespace zkfront
