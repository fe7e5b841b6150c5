#pragma once

#include "ui/pages.h"

class QLCDNumber;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zkfront {

class TComps;

// Page 4 "RTC": the relay's clock in seven-segment displays.
class PageRTCWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageRTCWidget(QWidget* parent = nullptr);
    QLCDNumber* ssRTCYear;
    QLCDNumber* ssRTCMonth;
    QLCDNumber* ssRTCDay;
    QLCDNumber* ssRTCHour;
    QLCDNumber* ssRTCMin;
    Led* CommsLED5;
    // The page's column, below the clock displays: room for the clock commands.
    QVBoxLayout* clockLayout;

    // Clock commands: set the relay's clock from the PC's clock or from the five edits.
    QRadioButton* rbRTCOption1; // "Update by system clock"
    QRadioButton* rbRTCOption2; // "Update by hand"
    QLineEdit *tbRTCy, *tbRTCm, *tbRTCd, *tbRTCh, *tbRTCmin;
    QPushButton* TxRTCBtn;
    // Adds the clock commands below the displays; "Send" writes through `comps`.
    void attachCommands(TComps& comps);
    void TxRTCBtnClick();

private:
    QWidget* createClockCommands();
    TComps* comps_ = nullptr;
};

} // namespace zkfront
