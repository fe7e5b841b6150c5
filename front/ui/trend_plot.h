// The trend plot "iPlot1" of the "Log" page: the 15 channels of the trend feed over a
// 4.5-minute time axis, a tool bar to start and stop recording to the log file, and the
// recording itself.
#pragma once

#include "logic/trend_log.h"

#include <QDateTime>
#include <QWidget>

#include <array>

class QAction;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QToolBar;
class QValueAxis;

namespace zkfront {

class TrendPlot : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 SpanMs = 270'000; // 0.003125 day
    // Points this much older than the visible span are dropped: memory stays bounded however
    // long the program runs, and a short look back still finds its line.
    static constexpr qint64 KeepMarginMs = 30'000;
    static constexpr double YMinimum = 10;
    static constexpr double YSpan = 600;

    explicit TrendPlot(QWidget* parent = nullptr);
    ~TrendPlot() override;

    // The log file's name, as the settings file gives it ("LogPath").
    QString logFileName() const { return logFileName_; }
    void setLogFileName(const QString& name) { logFileName_ = name; }

    // Whether the axes follow new data (on while the "Log" page is shown).
    bool axesTracking() const { return tracking_; }
    void setAxesTracking(bool on);

    // Recording to the log file. Starting without a log file name or with a file that cannot
    // be opened tells the user why and leaves recording off.
    bool LoggingActive() const { return log_.isActive(); }
    bool startLogging();
    void stopLogging();

    // One sample per channel at `at`; recorded too while logging is active.
    void addRow(const QDateTime& at, const TrendRow& row);

    QToolBar* toolBar() const { return toolBar_; }
    QChart* chart() const { return chart_; }
    QLineSeries* channel(int i) const { return series_[size_t(i)]; }
    QDateTimeAxis* timeAxis() const { return timeAxis_; }
    QValueAxis* currentAxis() const { return currentAxis_; }

signals:
    void loggingChanged(bool active);

private:
    void follow();

    QToolBar* toolBar_;
    QAction* startAction_;
    QAction* stopAction_;
    QChart* chart_;
    QChartView* view_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* currentAxis_;
    std::array<QLineSeries*, TrendChannelCount> series_{};
    QString logFileName_;
    bool tracking_ = false;
    qint64 lastX_ = 0;
    TrendLog log_;
};

} // namespace zkfront
