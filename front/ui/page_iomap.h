#pragma once

#include "ui/pages.h"


namespace zkfront {

// Page 6 "I/O Map".
class PageIOMapWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageIOMapWidget(QWidget* parent = nullptr);
    Led* CommsLED6;
};

} // namespace zkfront
