#pragma once

#include "ui/pages.h"

class QLCDNumber;

namespace zkfront {

// Page 4 "RTC".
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
};

} // namespace zkfront
