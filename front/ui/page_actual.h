#pragma once

#include "ui/pages.h"


namespace zkfront {

// Page 0 "Actual".
class PageActualWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageActualWidget(QWidget* parent = nullptr);
    QLabel* lComStatus;
    QLabel* lComms;

    // "Connected!" in green or "Not Connected!" in red.
    void showLinkState(bool connected);
};

} // namespace zkfront
