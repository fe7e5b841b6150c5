#include "ui/pages.h"

#include "logic/page_fill.h"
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

void applyPageFill(QWidget* page, const PageFill& fill)
{
    for (const FillItem& item : fill.items) {
        if (item.isList) {
            if (auto* box = page->findChild<QComboBox*>(item.control))
                box->setCurrentIndex(item.item);
        } else if (auto* edit = page->findChild<QLineEdit*>(item.control)) {
            edit->setText(item.text);
        }
    }
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

namespace {

Led* addCommsLed(QWidget* page, QBoxLayout* layout, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Comms"), page));
    auto* led = new Led(page);
    led->setObjectName(name);
    row->addWidget(led);
    layout->addLayout(row);
    return led;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

PageActualWidget::PageActualWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageActual"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    lComStatus = makeLabel(this, QStringLiteral("lComStatus"), QStringLiteral("Not Connected"));
    QFont f = lComStatus->font();
    f.setBold(true);
    lComStatus->setFont(f);
    lComStatus->setStyleSheet(QStringLiteral("color: #ff0000;"));
    row->addWidget(lComStatus);
    lComms = makeLabel(this, QStringLiteral("lComms"));
    lComms->hide();
    row->addWidget(lComms);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

void PageActualWidget::showLinkState(bool connected)
{
    lComStatus->setText(connected ? QStringLiteral("Connected!")
                                  : QStringLiteral("Not Connected!"));
    lComStatus->setStyleSheet(connected ? QStringLiteral("color: #008000;")
                                        : QStringLiteral("color: #ff0000;"));
}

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

PlotPlaceholder::PlotPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("iPlot1"));
    setMinimumSize(200, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

PageLogWidget::PageLogWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageLog"));
    auto* layout = new QVBoxLayout(this);
    iPlot1 = new PlotPlaceholder(this);
    layout->addWidget(iPlot1, 1);
}

PageIOMapWidget::PageIOMapWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageIOMap"));
    auto* layout = new QVBoxLayout(this);
    CommsLED6 = addCommsLed(this, layout, QStringLiteral("CommsLED6"));
    layout->addStretch();
}

PageProfibusWidget::PageProfibusWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageProfibus"));
    auto* layout = new QHBoxLayout(this);
    MemoProcess = new QPlainTextEdit(this);
    MemoProcess->setObjectName(QStringLiteral("MemoProcess"));
    MemoProcess->setReadOnly(true);
    layout->addWidget(MemoProcess, 1);

    auto* side = new QGridLayout;
    btSendEn = new QPushButton(QStringLiteral("Sending Disabled"), this);
    btSendEn->setObjectName(QStringLiteral("btSendEn"));
    side->addWidget(btSendEn, 0, 0, 1, 2);
    side->addWidget(new QLabel(QStringLiteral("DP Address :"), this), 1, 0);
    lbProfiAdr = makeLabel(this, QStringLiteral("lbProfiAdr"));
    side->addWidget(lbProfiAdr, 1, 1);
    side->addWidget(new QLabel(QStringLiteral("Mod. Revision :"), this), 2, 0);
    lbModRev = makeLabel(this, QStringLiteral("lbModRev"));
    side->addWidget(lbModRev, 2, 1);
    lbProfiMSerial = new ClickLabel(QStringLiteral("Mod. Serial no. :"), this);
    lbProfiMSerial->setObjectName(QStringLiteral("lbProfiMSerial"));
    side->addWidget(lbProfiMSerial, 3, 0);
    lbModSerial = makeLabel(this, QStringLiteral("lbModSerial"));
    side->addWidget(lbModSerial, 3, 1);
    edProfiSerial = new QLineEdit(this);
    edProfiSerial->setObjectName(QStringLiteral("edProfiSerial"));
    edProfiSerial->hide();
    side->addWidget(edProfiSerial, 4, 0);
    btProfiSend = new QPushButton(QStringLiteral("Send"), this);
    btProfiSend->setObjectName(QStringLiteral("btProfiSend"));
    btProfiSend->hide();
    side->addWidget(btProfiSend, 4, 1);
    side->setRowStretch(5, 1);
    layout->addLayout(side);
}

PageFirmwareWidget::PageFirmwareWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageFirmware"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
}

} // namespace zkfront
