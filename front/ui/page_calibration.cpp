/*
 * Builds the calibration page: ten rows of caption and edit box, eight of them with a range note,
 * plus a heading, a comms LED and a notice. Until revealFactoryRows runs, only rows 8 and 10 are
 * visible and the notice shows. After it runs, rows 1 to 9, their notes and the Enter hint appear
 * and the notice hides. Key presses in edits 1 to 9 pass through eventFilter, which caps typing at
 * a per-row limit and turns Enter into tbCalib1KeyDown. That handler writes nothing until
 * attachWrites has supplied the state and link engine.
 */
#include "ui/page_calibration.h"

#include "link/comps.h"
#include "link/main_state.h"
#include "logic/settings_writes.h"
#include "ui/led.h"
#include "ui/pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zkfront {

PageCalibrationWidget::PageCalibrationWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageCalibration"));
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    lbFactoryHeading = new QLabel(QStringLiteral("Strictly Factory Settings!"), this);
    lbFactoryHeading->setObjectName(QStringLiteral("lbFactoryHeading"));
    QFont headingFont = lbFactoryHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 4);
    lbFactoryHeading->setFont(headingFont);
    lbFactoryHeading->setStyleSheet(QStringLiteral("color: #800000;"));
    top->addWidget(lbFactoryHeading);
    top->addStretch();
    CommsLED2 = new Led(this);
    CommsLED2->setObjectName(QStringLiteral("CommsLED2"));
    top->addWidget(new QLabel(QStringLiteral("Comms"), this));
    top->addWidget(CommsLED2);
    outer->addLayout(top);

    lbEmployeesOnly =
        new QLabel(QStringLiteral("Function only available to Brantis employees."), this);
    lbEmployeesOnly->setObjectName(QStringLiteral("lbEmployeesOnly"));
    outer->addWidget(lbEmployeesOnly);

    lbEnterHint2 = new QLabel(QStringLiteral("After editing a value, press <ENTER> key to update "
                                             "relay."),
                              this);
    lbEnterHint2->setObjectName(QStringLiteral("lbEnterHint2"));
    lbEnterHint2->hide();
    outer->addWidget(lbEnterHint2);

    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // Captions are in row order, so labels[n - 1] belongs to row n: row 8 is the model number and
    // row 10 the software revision.
    const QString labels[10] = {
        QStringLiteral("I-Red Correction"),         QStringLiteral("I-White Correction"),
        QStringLiteral("I-Blue Correction"),        QStringLiteral("Voltage Correction"),
        QStringLiteral("PTC Reference Adj"),        QStringLiteral("Earth Leakage Grad Adj"),
        QStringLiteral("Initial Thermal Capacity"), QStringLiteral("Relay Model Number"),
        QStringLiteral("Relay Serial Number"),      QStringLiteral("Relay Software Revision")};
    // Only rows 1 to 8 have a range note, which is why rangeNotes is filled and shown just for n
    // <= 8.
    const QString ranges[8] = {QStringLiteral("(Range: 80% to 150%)"),
                               QStringLiteral("(Range: 80% to 150%)"),
                               QStringLiteral("(Range: 80% to 150%)"),
                               QStringLiteral("(Range: 70% to 130%)"),
                               QStringLiteral("(Range: 0 to 63)"),
                               QStringLiteral("(Range: 80 to 120)"),
                               QStringLiteral("(Range: 10% to 100%)"),
                               QStringLiteral("(Range: 0, 5, 10, 50, 100 or 250)")};
    // Rows are numbered from 1 so that a row's number equals its index in tbCalib, calibLabels and
    // rangeNotes. Index 0 stays nullptr, and grid row n - 1 holds row n.
    for (int n = 1; n <= 10; ++n) {
        calibLabels[n] = new QLabel(labels[n - 1], this);
        calibLabels[n]->setObjectName(QStringLiteral("lbCalib%1").arg(n));
        tbCalib[n] = new QLineEdit(this);
        tbCalib[n]->setObjectName(QStringLiteral("tbCalib%1").arg(n));
        tbCalib[n]->setMaximumWidth(100);
        grid->addWidget(calibLabels[n], n - 1, 0);
        grid->addWidget(tbCalib[n], n - 1, 1);
        if (n <= 8) {
            rangeNotes[n] = new QLabel(ranges[n - 1], this);
            rangeNotes[n]->setObjectName(QStringLiteral("lbRange%1").arg(n));
            rangeNotes[n]->hide();
            grid->addWidget(rangeNotes[n], n - 1, 2);
        }
        // The model and the revision are shown to everyone; the factory rows only in Site
        // Tool Mode.
        if (n != 8 && n != 10) {
            calibLabels[n]->hide();
            tbCalib[n]->hide();
        }
    }
    // Indexed by row number, with entry 0 unused; eventFilter reads each value back from the
    // "typingLimit" property. Row 5, whose note reads 0 to 63, gets 2 characters, and row 9 gets
    // 8.
    static constexpr int MaxLengths[10] = {0, 3, 3, 3, 3, 2, 3, 3, 3, 8};
    for (int n = 1; n <= 9; ++n) {
        tbCalib[n]->setProperty("typingLimit", MaxLengths[n]);
        tbCalib[n]->installEventFilter(this);
    }
    // Row 10 is display only: it gets no event filter and no typing limit, so nothing typed there
    // reaches tbCalib1KeyDown.
    tbCalib[10]->setReadOnly(true);
    // The empty column 3 takes all extra width, keeping captions, edits and notes packed to the
    // left.
    grid->setColumnStretch(3, 1);
    outer->addStretch();
}

// Row 10 is visible from construction, so only rows 1 to 9 need showing here.
void PageCalibrationWidget::revealFactoryRows()
{
    lbEnterHint2->show();
    for (int n = 1; n <= 9; ++n) {
        calibLabels[n]->show();
        tbCalib[n]->show();
    }
    for (int n = 1; n <= 8; ++n)
        rangeNotes[n]->show();
    lbEmployeesOnly->hide();
}

void PageCalibrationWidget::attachWrites(MainState& state, TComps& comps)
{
    state_ = &state;
    comps_ = &comps;
}

bool PageCalibrationWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A key that typesPastLimit refuses is consumed and goes no further; Enter is consumed too, so
    // the edit never also handles it. Other events, and objects that are not line edits, fall
    // through to QWidget.
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && typesPastLimit(edit, keyEvent, edit->property("typingLimit").toInt()))
            return true;
        if (edit && isEnterKey(key)) {
            tbCalib1KeyDown(edit, key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageCalibrationWidget::tbCalib1KeyDown(QLineEdit* sender, int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    // The row is found by the edit's position in tbCalib, so tbCalib[5] gives n = 5. A pointer not
    // in the array yields n = 11, and index 0 holds nullptr; the range test turns both away, along
    // with row 10.
    const auto n = std::find(tbCalib.begin(), tbCalib.end(), sender) - tbCalib.begin();
    if (n <= 0 || n > 9)
        return;
    // comps_ is set in the same attachWrites call as state_, so the state_ test above also covers
    // it.
    showErrors([&] { calibrationEnter(int(n), sender->text(), *state_, *comps_); });
}

} // namespace zkfront
