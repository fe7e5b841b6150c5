/*
 * Holds the scan window's widgets and the timer that drives a NetworkScan one address per tick.
 * Start1Click toggles between starting and stopping by the action's text; starting resets the
 * scan, the bar and the grid. Each ScanTimer1Timer tick asks one address through control_, writes
 * an answering address into its grid cell, and stops the timer after the last address. FormShow
 * labels the headers and empties both grid and table on each non-spontaneous show. SelectAll1Click
 * copies the scan results into the multi-poll list.
 */
#include "form3.h"

#include "multi_poll_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pollsim {

TForm3::TForm3(MasterControl& control, QWidget* parent) : QDialog(parent), control_(control)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Scan for Modbus Modules"));

    auto* menu = new QMenuBar(this);
    Start1 = menu->addAction(QStringLiteral("&Start"));
    Start1->setObjectName(QStringLiteral("Start1"));
    SelectAll1 = menu->addAction(QStringLiteral("Sellect &All"));
    SelectAll1->setObjectName(QStringLiteral("SelectAll1"));
    connect(Start1, &QAction::triggered, this, &TForm3::Start1Click);
    connect(SelectAll1, &QAction::triggered, this, &TForm3::SelectAll1Click);

    iLedBar1 = new LedBar(QStringLiteral("iLedBar1"), this);
    // The bar moves one step per tick, and a full run takes 247 ticks for addresses 1 to 247.
    iLedBar1->setRange(0, 248);
    lAddress = new QLabel(QStringLiteral("   0"), this);
    lAddress->setObjectName(QStringLiteral("lAddress"));
    lAddress->setMinimumWidth(40);
    lAddress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // One header row and one header column, plus 10 last-digit columns and 25 tens rows, which
    // covers addresses 0 to 249.
    StringGrid1 = new StringGrid(11, 26, 1, 1, QStringLiteral("StringGrid1"), this);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(30);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->setMinimumSize(11 * 30 + 24, 14 * 20);

    auto* top = new QHBoxLayout;
    top->addWidget(iLedBar1, 1);
    top->addWidget(lAddress);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(top);
    layout->addWidget(StringGrid1, 1);
    resize(11 * 30 + 40, 26 * 20 + 70);

    ScanTimer1.setObjectName(QStringLiteral("ScanTimer1"));
    ScanTimer1.setInterval(50);
    connect(&ScanTimer1, &QTimer::timeout, this, &TForm3::ScanTimer1Timer);
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as un-minimizing, keeps the results; only a program-made show
    // resets them.
    if (!event->spontaneous())
        FormShow();
}

void TForm3::FormShow()
{
    for (int c = 1; c <= 10; ++c)
        StringGrid1->setCell(c, 0, QString::number(c - 1));
    for (int r = 1; r <= 25; ++r)
        StringGrid1->setCell(0, r, QString::number((r - 1) * 10));
    clearAnswers();
    scan_.clear();
}

void TForm3::clearAnswers()
{
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 10; ++c)
            StringGrid1->setCell(c, r, QString());
}

void TForm3::Start1Click()
{
    // The running state is kept only in the action's text, so both strings here must stay exactly
    // "Sto&p" and "&Start".
    if (Start1->text() == QStringLiteral("Sto&p")) {
        Start1->setText(QStringLiteral("&Start"));
        ScanTimer1.stop();
        return;
    }
    Start1->setText(QStringLiteral("Sto&p"));
    ScanTimer1.start();
    // Restarts at address 1 with an empty table, so earlier answers cannot mark addresses for
    // SelectAll1Click.
    scan_.start();
    iLedBar1->setPosition(0);
    lAddress->setText(QStringLiteral("0"));
    clearAnswers();
}

void TForm3::ScanTimer1Timer()
{
    // An answer from 57, for example, lands in column 8 (last digit 7 + 1), row 6 (tens 5 + 1).
    const NetworkScan::Step s = scan_.step(control_);
    if (s.answered)
        StringGrid1->setCell(NetworkScan::column(s.address), NetworkScan::row(s.address),
                             QString::number(s.address));
    if (s.finished) {
        Start1->setText(QStringLiteral("&Start"));
        ScanTimer1.stop();
    }
    // The position is incremented, not set from the address, so it relies on being reset to 0 at
    // start.
    iLedBar1->setPosition(iLedBar1->position() + 1);
    // Shows the next address to ask, or 247 once finished, because the scan stays on its last
    // address.
    lAddress->setText(QString::number(scan_.ScanAddress));
}

void TForm3::SelectAll1Click()
{
    // Only the first 45 addresses: the list's marks beyond them stay as the user left them.
    if (!Windows.Form2)
        return;
    // List index is address − 1. hasId tests the first data value, so an address that answered
    // with a first value of 0 is unchecked.
    for (int address = 1; address <= 45; ++address)
        Windows.Form2->setChecked(address - 1, scan_.hasId(address));
}

} // namespace pollsim
