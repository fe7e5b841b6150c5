#include "ui/page_iomap.h"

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

PageIOMapWidget::PageIOMapWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageIOMap"));
    auto* layout = new QVBoxLayout(this);
    CommsLED6 = addCommsLed(this, layout, QStringLiteral("CommsLED6"));
    layout->addStretch();
}

} // namespace zkfront
