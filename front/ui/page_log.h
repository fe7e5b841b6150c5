#pragma once

#include "ui/pages.h"
#include "ui/trend_plot.h"

namespace zkfront {

// Page 5 "Log": the trend plot with its recording tool bar and the recording lamp.
class PageLogWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageLogWidget(QWidget* parent = nullptr);
    TrendPlot* iPlot1;
    Led* RecordLED;

    // One plot tick: the lamp follows the plot's recording state, then the row goes in.
    void plotTick(const QDateTime& at, const TrendRow& row);
};

} // namespace zkfront
