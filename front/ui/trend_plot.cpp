/*
 * Shows the live trend feed as fifteen line series on a chart and can record the same rows to a
 * log file. Each addRow call appends one point per series, drops points that have fallen out of
 * the kept window, and, while tracking is on, moves both axes onto the newest data. The Start and
 * Stop actions call startLogging and stopLogging, which keep exactly one of the two enabled and
 * emit loggingChanged only when recording really changes. A write failure during addRow stops
 * recording and reports it through a deferred message.
 */
#include "ui/trend_plot.h"

#include "dialogs.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <limits>

namespace zkfront {

namespace {

// One colour per channel: the phases in their own colours, the on/off bands in families.
const QColor ChannelColours[TrendChannelCount] = {
    QColor(220, 0, 0),    QColor(110, 110, 110), QColor(0, 60, 220),  QColor(240, 140, 0),
    QColor(150, 0, 170),  QColor(230, 0, 150),   QColor(0, 140, 60),  QColor(0, 170, 120),
    QColor(60, 170, 0),   QColor(0, 120, 140),   QColor(120, 150, 0), QColor(140, 80, 20),
    QColor(180, 110, 50), QColor(100, 60, 40),   QColor(200, 150, 90)};

} // namespace

TrendPlot::TrendPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("iPlot1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The two actions are kept opposite each other: Stop starts disabled because recording is off
    // until startLogging succeeds.
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("iPlot1ToolBar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    startAction_ =
        toolBar_->addAction(QStringLiteral("Start Recording"), this, [this] { startLogging(); });
    startAction_->setObjectName(QStringLiteral("iPlot1StartLogging"));
    startAction_->setToolTip(QStringLiteral("Record the plotted values to the log file"));
    stopAction_ =
        toolBar_->addAction(QStringLiteral("Stop Recording"), this, [this] { stopLogging(); });
    stopAction_->setObjectName(QStringLiteral("iPlot1StopLogging"));
    stopAction_->setEnabled(false);
    toolBar_->addSeparator();
    layout->addWidget(toolBar_);

    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("I - Load Scope"));
    chart_->legend()->setAlignment(Qt::AlignRight);
    // Fifteen entries must fit beside the plot in a 1024x768 screen's share of the window.
    QFont legendFont = chart_->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.8);
    chart_->legend()->setFont(legendFont);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setObjectName(QStringLiteral("TimeAxis"));
    timeAxis_->setTitleText(QStringLiteral("Time"));
    timeAxis_->setFormat(QStringLiteral("hh:mm:ss"));
    timeAxis_->setTickCount(10); // a grid line every 30 s
    const QDateTime now = QDateTime::currentDateTime();
    timeAxis_->setRange(now, now.addMSecs(SpanMs));
    currentAxis_ = new QValueAxis;
    currentAxis_->setObjectName(QStringLiteral("CurrentAxis"));
    currentAxis_->setTitleText(QStringLiteral("I"));
    // The value axis starts at 10 to 610 and stays there until tracking is on; follow() widens it
    // from this base.
    currentAxis_->setRange(YMinimum, YMinimum + YSpan);
    currentAxis_->setLabelFormat(QStringLiteral("%.0f"));
    // Grid lines on round values, however far the axis has widened.
    currentAxis_->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks anchored at 0 with an interval of 100 put grid lines at 0, 100, 200 and so on,
    // whatever range follow() sets.
    currentAxis_->setTickAnchor(0);
    currentAxis_->setTickInterval(100);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(currentAxis_, Qt::AlignLeft);
    // Series i takes element i of every TrendRow in addRow, so the name, title and colour tables
    // must stay in the channel order of the feed.
    for (int i = 0; i < TrendChannelCount; ++i) {
        auto* s = new QLineSeries;
        s->setObjectName(QString(TrendChannelNames[size_t(i)]));
        s->setName(QString(TrendChannelTitles[size_t(i)]));
        s->setColor(ChannelColours[i]);
        chart_->addSeries(s);
        s->attachAxis(timeAxis_);
        s->attachAxis(currentAxis_);
        series_[size_t(i)] = s;
    }

    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("iPlot1View"));
    view_->setMinimumSize(360, 240);
    layout->addWidget(view_, 1);
    setToolTip({});
}

TrendPlot::~TrendPlot() = default;

void TrendPlot::setAxesTracking(bool on)
{
    // Switching tracking on jumps straight to the newest data; switching it off leaves the axes
    // wherever they are.
    tracking_ = on;
    if (on)
        follow();
}

bool TrendPlot::startLogging()
{
    // A second start while recording counts as success and does not reopen the file.
    if (log_.isActive())
        return true;
    // An empty string means the file was opened; anything else is the reason to show the user.
    const QString why = log_.start(logFileName_);
    if (!why.isEmpty()) {
        suite::Dialogs::warn(why);
        return false;
    }
    startAction_->setEnabled(false);
    stopAction_->setEnabled(true);
    emit loggingChanged(true);
    return true;
}

void TrendPlot::stopLogging()
{
    // Read before stop() so that a stop while already idle re-enables the buttons but emits no
    // signal.
    const bool was = log_.isActive();
    log_.stop();
    startAction_->setEnabled(true);
    stopAction_->setEnabled(false);
    if (was)
        emit loggingChanged(false);
}

void TrendPlot::addRow(const QDateTime& at, const TrendRow& row)
{
    lastX_ = at.toMSecsSinceEpoch();
    // Example: newest sample at 1,000,000 ms gives a cutoff of 1,000,000 - 270,000 - 30,000 =
    // 700,000, so points before 700,000 ms go.
    const double cutoff = double(lastX_ - SpanMs - KeepMarginMs);
    for (int i = 0; i < TrendChannelCount; ++i) {
        QLineSeries* s = series_[size_t(i)];
        s->append(double(lastX_), row[size_t(i)]);
        int old = 0;
        const int count = s->count();
        // Rows arrive in time order, so the old points are a prefix and the scan stops at the
        // first kept one; they are removed in one call.
        while (old < count && s->at(old).x() < cutoff)
            ++old;
        if (old > 0)
            s->removePoints(0, old);
    }
    if (tracking_)
        follow();
    if (log_.isActive()) {
        const QString why = log_.append(at, row);
        if (!why.isEmpty()) {
            stopLogging();
            // Rows come from a tick of the link's plot timer, which a box must not run inside.
            suite::Dialogs::post(why, suite::Icon::Error);
        }
    }
}

void TrendPlot::follow()
{
    // The time axis ends at the newest sample; the value axis starts at 10 with a span of
    // 600 and widens to take in whatever the visible points reach.
    if (lastX_ == 0)
        return;
    // lastX_ stays 0 until the first row, so the return above leaves the axes alone before any
    // data.
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(lastX_ - SpanMs),
                        QDateTime::fromMSecsSinceEpoch(lastX_));
    // lo starts at 10 and only moves down, and hi is at least lo + 600. Example: visible values
    // from 20 to 450 give 10 to 610; a value of -50 gives -50 to 550.
    double lo = YMinimum;
    double hi = std::numeric_limits<double>::lowest();
    const double from = double(lastX_ - SpanMs);
    for (QLineSeries* s : series_) {
        const int count = s->count();
        for (int i = 0; i < count; ++i) {
            const QPointF p = s->at(i);
            // Points kept in the 30 s margin before the visible span do not widen the axis.
            if (p.x() < from)
                continue;
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    hi = std::max(hi, lo + YSpan);
    // The range is set only when it changed, so a row that stays inside the current bounds does
    // not reset the axis.
    if (currentAxis_->min() != lo || currentAxis_->max() != hi)
        currentAxis_->setRange(lo, hi);
}

} // namespace zkfront
