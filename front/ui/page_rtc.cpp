/*
 * Builds the RTC page: five flat seven-segment displays for year, month, day, hour and minute,
 * zeroed here and exposed as public members, with a comms lamp above them. The command box that
 * sends either the PC's clock or five typed fields is created only in attachCommands, so its
 * members do not exist before that call, and it is inserted into the column kept in clockLayout.
 */
#include "ui/page_rtc.h"

#include "logic/relay_commands.h"
#include "ui/led.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zkfront {

PageRTCWidget::PageRTCWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageRTC"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    CommsLED5 = addCommsLed(this, layout, QStringLiteral("CommsLED5"));
    auto* box = new QGroupBox(QStringLiteral("Relay Real Time Clock"), this);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(10);
    const auto lcd = [&](const QString& name, const QString& caption, int digits, int column) {
        auto* display = new QLCDNumber(digits, box);
        display->setObjectName(name);
        display->setSegmentStyle(QLCDNumber::Flat);
        // Same height for all, width by digits: the year is as tall as the others.
        display->setFixedSize(22 * digits + 12, 44);
        // Starts as zeros of the full width, for example "0000" for the year.
        display->display(QString(digits, QLatin1Char('0')));
        grid->addWidget(new QLabel(caption, box), 0, column, Qt::AlignHCenter);
        grid->addWidget(display, 1, column, Qt::AlignHCenter);
        return display;
    };
    ssRTCYear = lcd(QStringLiteral("ssRTCYear"), QStringLiteral("Year"), 4, 0);
    ssRTCMonth = lcd(QStringLiteral("ssRTCMonth"), QStringLiteral("Month"), 2, 1);
    ssRTCDay = lcd(QStringLiteral("ssRTCDay"), QStringLiteral("Day"), 2, 2);
    ssRTCHour = lcd(QStringLiteral("ssRTCHour"), QStringLiteral("Hour"), 2, 3);
    ssRTCMin = lcd(QStringLiteral("ssRTCMin"), QStringLiteral("Min"), 2, 4);
    grid->setColumnStretch(5, 1);
    layout->addWidget(box);
    // Kept so that attachCommands can insert the command box into this column later.
    clockLayout = layout;
    layout->addStretch();
}

void PageRTCWidget::attachCommands(TComps& comps)
{
    comps_ = &comps;
    // Above the stretch that closes the column.
    clockLayout->insertWidget(clockLayout->count() - 1, createClockCommands());
}

QWidget* PageRTCWidget::createClockCommands()
{
    auto* box = new QGroupBox(QStringLiteral("New Real Time Clock on ZK :"), this);
    box->setObjectName(QStringLiteral("gbRTCCommands"));
    auto* grid = new QGridLayout(box);
    rbRTCOption1 = new QRadioButton(QStringLiteral("Update by system clock"), box);
    rbRTCOption1->setObjectName(QStringLiteral("rbRTCOption1"));
    rbRTCOption1->setChecked(true);
    rbRTCOption2 = new QRadioButton(QStringLiteral("Update by hand"), box);
    rbRTCOption2->setObjectName(QStringLiteral("rbRTCOption2"));
    grid->addWidget(rbRTCOption1, 0, 0, 1, 4);
    grid->addWidget(rbRTCOption2, 1, 0, 1, 4);
    const auto edit = [box](const char* name, const char* hint) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QLatin1StringView(name));
        // Two characters per field: the year is also typed as yy, matching the "Date (yy:mm:dd)"
        // caption.
        e->setMaxLength(2);
        e->setToolTip(QLatin1StringView(hint));
        // Wide enough for three zeros plus margin, a little more than the two allowed characters
        // need.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
        return e;
    };
    tbRTCy = edit("tbRTCy", "Enter Year");
    tbRTCm = edit("tbRTCm", "Enter month");
    tbRTCd = edit("tbRTCd", "Enter Day");
    tbRTCh = edit("tbRTCh", "Enter Hour");
    tbRTCmin = edit("tbRTCmin", "Enter minute");
    grid->addWidget(new QLabel(QStringLiteral("Date (yy:mm:dd)"), box), 2, 0);
    grid->addWidget(tbRTCy, 2, 1);
    grid->addWidget(tbRTCm, 2, 2);
    grid->addWidget(tbRTCd, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Time (hh:mm)"), box), 3, 0);
    grid->addWidget(tbRTCh, 3, 1);
    grid->addWidget(tbRTCmin, 3, 2);
    TxRTCBtn = new QPushButton(QStringLiteral("Send"), box);
    TxRTCBtn->setObjectName(QStringLiteral("TxRTCBtn"));
    TxRTCBtn->setToolTip(QStringLiteral("Download to ZK"));
    grid->addWidget(TxRTCBtn, 4, 0);
    grid->setColumnStretch(4, 1);
    connect(TxRTCBtn, &QPushButton::clicked, this, &PageRTCWidget::TxRTCBtnClick);
    return box;
}

void PageRTCWidget::TxRTCBtnClick()
{
    // Without the link engine nothing is sent.
    if (!comps_)
        return;
    // Either send runs inside showErrors; the hand path passes the five edit texts as typed, in
    // year, month, day, hour, minute order, with no check here.
    showErrors([this] {
        if (rbRTCOption1->isChecked())
            sendSystemClock(*comps_);
        else
            sendHandClock({tbRTCy->text(), tbRTCm->text(), tbRTCd->text(), tbRTCh->text(),
                           tbRTCmin->text()},
                          *comps_);
    });
}

} // namespace zkfront
