#pragma once

#include "ui/pages.h"


namespace zkfront {

// Stands in for the trend plot until the plot arrives: keeps its log file name and whether its
// axes follow the data.
class PlotPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PlotPlaceholder(QWidget* parent = nullptr);
    QString logFileName() const { return logFileName_; }
    void setLogFileName(const QString& name) { logFileName_ = name; }
    bool axesTracking() const { return tracking_; }
    void setAxesTracking(bool on) { tracking_ = on; }

private:
    QString logFileName_;
    bool tracking_ = false;
};

// Page 5 "Log".
class PageLogWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageLogWidget(QWidget* parent = nullptr);
    PlotPlaceholder* iPlot1;
};

} // namespace zkfront
