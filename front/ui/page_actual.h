#pragma once

#include "ui/pages.h"

class QLCDNumber;
class QLineEdit;
class QPushButton;

namespace zkfront {

// Page 0 "Actual": the relay's actual values, the settings they depend on, the thermal
// figures, the relay clock, the fieldbus address and one row of LEDs per alarm and trip
// condition. The display refresh writes the controls by name.
class PageActualWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageActualWidget(QWidget* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QLabel* lComStatus;
    QLabel* lComms;

    // Actual values: I-Red, I-White, I-Blue, V-phase, V-line, earth leakage, unbalance,
    // PTC 1..3, digital inputs, running hours, serial number.
    QLineEdit *ActualRP1, *ActualRP2, *ActualRP3, *ActualRP4, *ActualRP5, *ActualRP6, *ActualRP7,
        *ActualRP8, *ActualRP9, *ActualRP10, *ActualRP11, *ActualRP12, *ActualRP13;
    QLabel *lbIred, *lbIwhite, *lbIblue;
    // Settings: max load, curve class, min load, min-load reset delay, voltage, relay model.
    QLineEdit *ActualRS1, *ActualRS2, *ActualRS3, *ActualRS4, *ActualRS5, *ActualRS6;
    QLabel* lMLRDelay;
    // Thermal capacity remaining, load level, trip time, alarm-to-trip and cooling seconds.
    QLineEdit *ActualTRP1, *ActualTRP2, *ActualTRP3, *ActualTRP4, *ActualTRP5;
    // Fieldbus address and whether the module called it new.
    QLineEdit *ActualDPA1, *ActualDPA2;
    QLCDNumber *RTClockYY, *RTClockMM, *RTClockDD, *RTClockHH, *RTClockNN;
    // "Reset", beside the alarm and trip conditions; the main window wires the command.
    QPushButton* Button1;

    // A click on any of the 26 read-only value boxes only sounds the system beep.
    void ActualRS1Click();

    Led *ledAlarmIS, *ledAlarmOC, *ledAlarmRS, *ledAlarmUb, *ledAlarmSP, *ledAlarmUC, *ledAlarmEL,
        *ledAlarmUV, *ledAlarmOV, *ledAlarmRTD1, *ledAlarmRTD2, *ledAlarmRTD3, *ledAlarmFC,
        *ledAlarmEF, *ledAlarmSC;
    Led *LedTripOC, *LedTripRS, *LedTripUb, *LedTripSP, *LedTripUC, *LedTripEL, *LedTripPR,
        *LedTripUV, *LedTripOV, *LedTripRTD1, *LedTripRTD2, *LedTripRTD3, *LedTripFC, *LedTripEF,
        *LedTripSC;

    // "Connected!" in green or "Not Connected!" in red.
    void showLinkState(bool connected);
    // The alarm-to-trip and cooling seconds of the one-second tick.
    void showAlarmSeconds(const QString& alarmToTrip, const QString& cooling);

private:
    QWidget* createValues();
    QWidget* createSettings();
    QWidget* createThermal();
    QWidget* createConditions();
    QWidget* createClock();
    QWidget* createAddress();
};

} // namespace zkfront
