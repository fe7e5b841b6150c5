// The trend plot window: up to ten values of the multi-poll answers against time. Created at
// start-up; the multi-poll window's plot button shows it, its "&Options" shows the channel
// set-up (Form7).
//
// Feeding: attach() sets the multi-poll tick's `answered` hook (logic/multi_poll.h); each
// successful answer gives one point at the current time to every visible channel mapped to the
// answering slave and to a position inside the answer. Points older than the visible five
// minutes plus a margin are dropped, so a week of polling holds what five minutes do.
#pragma once

#include "logic/plot_channels.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QTimer>

#include <array>
#include <span>

class QAction;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QToolBar;
class QValueAxis;

namespace pollsim {

class MultiPoll;
class TForm7;

class TForm6 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr qint64 SpanMs = 300'000; // 0.00347222 day
    static constexpr qint64 KeepMarginMs = 30'000;
    // Old points go in batches of at least this age beyond the margin, not one per answer.
    static constexpr qint64 TrimBatchMs = 5'000;
    // New points reach the chart at most this often: redrawing five minutes of ten channels
    // for every answer would cost far more than the plot is worth.
    static constexpr int RefreshMs = 2'000;

    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    struct {
        TForm7* Form7 = nullptr; // channel set-up, shown modal
    } Windows;

    pollsim::PlotChannelMap PlotChannelMap;

    // Takes the multi-poll answers from now on.
    void attach(MultiPoll& poll);
    // One answer of `address`; answer[p - 1] is the value at position p.
    void feed(int address, std::span<const qint16> answer);
    void feedAt(const QDateTime& at, int address, std::span<const qint16> answer);

    // Channel n (1 to 10) on or off. On: titled, in the legend and visible, then mapped to the
    // numbers in `address` and `position`; a text that is no whole number raises the conversion
    // error after the channel was shown and before its map entry is set. Off: hidden, out of the
    // legend, unmapped; its points stay.
    void switchChannel(int n, bool on, const QString& title = {}, const QString& address = {},
                       const QString& position = {});

    void Options1Click();
    // The refresh timer's job: hands the points taken since the last refresh to the chart,
    // drops the old ones and moves the axes.
    void RefreshTimer();
    QTimer RefreshTimer1;

    QChart* chart() const { return chart_; }
    QLineSeries* channel(int n) const { return series_[size_t(n - 1)]; }
    QDateTimeAxis* timeAxis() const { return timeAxis_; }
    QValueAxis* valueAxis() const { return valueAxis_; }
    bool inLegend(int n) const;
    QToolBar* ToolBar1;

private:
    void follow(qint64 lastMs);

    QChart* chart_;
    QChartView* view_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* valueAxis_;
    QAction* pause_;
    std::array<QLineSeries*, PlotChannels> series_{};
    std::array<QList<QPointF>, PlotChannels> pending_{};
    qint64 lastX_ = 0;
};

} // namespace pollsim
