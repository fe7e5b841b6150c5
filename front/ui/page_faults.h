#pragma once

#include "ui/pages.h"

class QTableWidget;

namespace zkfront {

// Page 3 "Faults".
class PageFaultsWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageFaultsWidget(QWidget* parent = nullptr);
    QTableWidget* sgLastFaults;
    Led* CommsLED4;

    void titleFaultGrid();
};

} // namespace zkfront
