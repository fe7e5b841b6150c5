#include "ui/page_rtc.h"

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

PageRTCWidget::PageRTCWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageRTC"));
    auto* layout = new QVBoxLayout(this);
    CommsLED5 = addCommsLed(this, layout, QStringLiteral("CommsLED5"));
    auto* grid = new QGridLayout;
    const auto lcd = [&](const QString& name, const QString& caption, int digits, int column) {
        auto* display = new QLCDNumber(digits, this);
        display->setObjectName(name);
        display->setSegmentStyle(QLCDNumber::Filled);
        display->setMinimumHeight(40);
        grid->addWidget(new QLabel(caption, this), 0, column, Qt::AlignHCenter);
        grid->addWidget(display, 1, column);
        return display;
    };
    ssRTCYear = lcd(QStringLiteral("ssRTCYear"), QStringLiteral("Year"), 4, 0);
    ssRTCMonth = lcd(QStringLiteral("ssRTCMonth"), QStringLiteral("Month"), 2, 1);
    ssRTCDay = lcd(QStringLiteral("ssRTCDay"), QStringLiteral("Day"), 2, 2);
    ssRTCHour = lcd(QStringLiteral("ssRTCHour"), QStringLiteral("Hour"), 2, 3);
    ssRTCMin = lcd(QStringLiteral("ssRTCMin"), QStringLiteral("Min"), 2, 4);
    layout->addLayout(grid);
    layout->addStretch();
}

} // namespace zkfront
