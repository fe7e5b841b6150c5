/*
 * The plot window: ten line series, all hidden at first, share one time axis and one value axis
 * and are fed with answers from a MultiPoll. attach installs feed as the poll's answered callback.
 * feedAt maps an answer through PlotChannelMap to points for the visible channels, queues them in
 * pending_, and starts the single-shot RefreshTimer1. RefreshTimer moves the queued points into
 * each series in one replace, trims old points in batches, and, unless Pause is checked, calls
 * follow to scroll the time axis and refit the value axis. switchChannel shows or hides a channel
 * and sets its mapping.
 */
#include "form6.h"

#include "dialogs.h"
#include "form7.h"
#include "logic/int_text.h"
#include "logic/multi_poll.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenuBar>
#include <QToolBar>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pollsim {

namespace {

// One colour per channel, indexed by channel number − 1.
const QColor ChannelColours[PlotChannels] = {
    QColor(255, 0, 0), Qt::white,           QColor(0, 0, 255),   QColor(255, 0, 255),
    QColor(0, 255, 0), QColor(0, 255, 255), QColor(255, 255, 0), QColor(128, 0, 0),
    QColor(0, 128, 0), QColor(128, 128, 0)};

// Grid lines on round values (1, 2 or 5 times a power of ten), about five over the span.
double tickStep(double span)
{
    // For span 100: raw 20, power 10, m 2, so the step is 20. For span 730: raw 146, power 100, m
    // 1.46 rounded up to 2, so the step is 200. Spans below 1 count as 1, which gives 0.2.
    const double raw = std::max(span, 1.0) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / power;
    return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * power;
}

} // namespace

TForm6::TForm6(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Form6"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(760, 480);

    QAction* options = menuBar()->addAction(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("Options1"));
    connect(options, &QAction::triggered, this, &TForm6::Options1Click);

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("iPlot1"));
    chart_->setBackgroundBrush(Qt::black);
    chart_->setPlotAreaBackgroundBrush(Qt::black);
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->setTitle(QStringLiteral("Data Plot"));
    chart_->setTitleBrush(Qt::white);
    QFont titleFont = chart_->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    chart_->setTitleFont(titleFont);
    chart_->legend()->setObjectName(QStringLiteral("Legend 1"));
    chart_->legend()->setAlignment(Qt::AlignRight);
    chart_->legend()->setLabelColor(Qt::white);

    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setObjectName(QStringLiteral("X-Axis 1"));
    timeAxis_->setFormat(QStringLiteral("hh:mm:ss"));
    timeAxis_->setTickCount(6); // a grid line every minute
    const QDateTime now = QDateTime::currentDateTime();
    // The axis begins at the moment the window is built and reaches SpanMs ahead; follow moves it
    // only once a point passes its end.
    timeAxis_->setRange(now, now.addMSecs(SpanMs));
    valueAxis_ = new QValueAxis;
    valueAxis_->setObjectName(QStringLiteral("Y-Axis 1"));
    const ValueRange r = fitValueRange(false, 0, 0);
    valueAxis_->setRange(r.min, r.max);
    valueAxis_->setLabelFormat(QStringLiteral("%.0f"));
    valueAxis_->setTickType(QValueAxis::TicksDynamic);
    // Anchoring at 0 puts grid lines on multiples of the step, not on the axis minimum.
    valueAxis_->setTickAnchor(0);
    valueAxis_->setTickInterval(tickStep(r.max - r.min));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(timeAxis_), static_cast<QAbstractAxis*>(valueAxis_)}) {
        axis->setLabelsColor(Qt::white);
        axis->setGridLineColor(QColor(70, 70, 70));
        chart_->addAxis(axis, axis == timeAxis_ ? Qt::AlignBottom : Qt::AlignLeft);
    }

    for (int i = 0; i < PlotChannels; ++i) {
        auto* s = new QLineSeries;
        const QString name = QStringLiteral("Channel %1").arg(i + 1);
        s->setObjectName(name);
        s->setName(name);
        s->setColor(ChannelColours[i]);
        chart_->addSeries(s);
        s->attachAxis(timeAxis_);
        s->attachAxis(valueAxis_);
        s->setVisible(false);
        // The legend marker is hidden separately so that an unused channel does not show in the
        // legend.
        chart_->legend()->markers(s).value(0)->setVisible(false);
        series_[size_t(i)] = s;
    }

    ToolBar1 = addToolBar(QStringLiteral("Toolbar 1"));
    ToolBar1->setObjectName(QStringLiteral("Toolbar 1"));
    pause_ = ToolBar1->addAction(QStringLiteral("Pause"));
    pause_->setObjectName(QStringLiteral("PauseScroll"));
    pause_->setToolTip(QStringLiteral("Stop the time axis following new points"));
    pause_->setCheckable(true);
    connect(pause_, &QAction::toggled, this, [this](bool paused) {
        // Unpausing snaps to the latest point at once instead of waiting for the next refresh;
        // lastX_ of 0 means no point yet.
        if (!paused && lastX_ > 0)
            follow(lastX_);
    });
    QAction* copy = ToolBar1->addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("CopyPlot"));
    copy->setToolTip(QStringLiteral("Copy the plot to the clipboard as a picture"));
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setPixmap(view_->grab()); });

    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("iPlot1View"));
    view_->setRenderHint(QPainter::Antialiasing, false);
    setCentralWidget(view_);

    RefreshTimer1.setObjectName(QStringLiteral("RefreshTimer1"));
    // Single shot, restarted by feedAt only when inactive, so all answers arriving within
    // RefreshMs share one refresh.
    RefreshTimer1.setSingleShot(true);
    RefreshTimer1.setInterval(RefreshMs);
    connect(&RefreshTimer1, &QTimer::timeout, this, &TForm6::RefreshTimer);
}

TForm6::~TForm6() = default;

void TForm6::attach(MultiPoll& poll)
{
    poll.answered = [this](int address, std::span<const qint16> answer) { feed(address, answer); };
}

bool TForm6::inLegend(int n) const
{
    const auto markers = chart_->legend()->markers(series_[size_t(n - 1)]);
    // n is 1-based; a series with no marker counts as not in the legend.
    return !markers.isEmpty() && markers.first()->isVisible();
}

void TForm6::switchChannel(int n, bool on, const QString& title, const QString& address,
                           const QString& position)
{
    // Channel numbers outside 1 to PlotChannels are ignored.
    if (n < 1 || n > PlotChannels)
        return;
    QLineSeries* s = series_[size_t(n - 1)];
    if (!on) {
        s->setVisible(false);
        chart_->legend()->markers(s).value(0)->setVisible(false);
        // Clearing the mapping stops new points for this channel; points already plotted stay in
        // the hidden series.
        PlotChannelMap.clear(n - 1);
        return;
    }
    s->setName(title);
    s->setVisible(true);
    // Showing a series brings its marker back; set it after.
    chart_->legend()->markers(s).value(0)->setVisible(true);
    const int a = toWord(address);
    const int p = toWord(position);
    // The mapping is stored under channel index n − 1, with address and position converted to
    // words.
    PlotChannelMap.set(n - 1, a, p);
}

void TForm6::feed(int address, std::span<const qint16> answer)
{
    // The point time is the moment the answer arrives; feedAt takes the time as a parameter
    // instead.
    feedAt(QDateTime::currentDateTime(), address, answer);
}

void TForm6::feedAt(const QDateTime& at, int address, std::span<const qint16> answer)
{
    std::array<bool, PlotChannels> visible{};
    // Hidden channels are passed as not visible, and their points are not queued.
    for (int i = 0; i < PlotChannels; ++i)
        visible[size_t(i)] = series_[size_t(i)]->isVisible();
    const auto points = PlotChannelMap.points(address, answer, visible);
    if (points.empty())
        return;
    const qint64 x = at.toMSecsSinceEpoch();
    for (const auto& [ch, value] : points)
        pending_[size_t(ch)].append(QPointF(double(x), value));
    // Taking the max keeps lastX_ from moving back if an earlier time is fed.
    lastX_ = std::max(lastX_, x);
    if (!RefreshTimer1.isActive())
        RefreshTimer1.start();
}

void TForm6::RefreshTimer()
{
    if (lastX_ == 0)
        return;
    // Points before the axis window, less KeepMarginMs, are dropped.
    const double cutoff = double(lastX_ - SpanMs - KeepMarginMs);
    for (int ch = 0; ch < PlotChannels; ++ch) {
        QLineSeries* s = series_[size_t(ch)];
        QList<QPointF>& fresh = pending_[size_t(ch)];
        // A channel is skipped when nothing is queued and its oldest point is not yet TrimBatchMs
        // behind the cutoff. Trimming therefore happens in batches, not on every refresh.
        if (fresh.isEmpty() && !(s->count() > 0 && s->at(0).x() < cutoff - double(TrimBatchMs)))
            continue;
        // One replace per refresh: appending point by point makes the chart lay out the whole
        // line again for every point.
        QList<QPointF> points = s->points();
        points.append(fresh);
        fresh.clear();
        if (!points.isEmpty() && points.first().x() < cutoff - double(TrimBatchMs)) {
            qsizetype old = 0;
            // The scan stops at the first point not older than the cutoff, so it relies on the
            // points being in time order, as current-time stamps give. After a trim, the next one
            // waits until the oldest point falls TrimBatchMs behind again.
            while (old < points.size() && points[old].x() < cutoff)
                ++old;
            points.remove(0, old);
        }
        s->replace(points);
    }
    // While paused, points are still added and trimmed; only the axes stay where they are.
    if (!pause_->isChecked())
        follow(lastX_);
}

void TForm6::follow(qint64 lastMs)
{
    // The time axis starts where the window opened and scrolls once points pass its end.
    if (lastMs > timeAxis_->max().toMSecsSinceEpoch())
        timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(lastMs - SpanMs),
                            QDateTime::fromMSecsSinceEpoch(lastMs));
    // The value range uses only visible points from the axis start onward. With no such point, any
    // stays false and fitValueRange gives its empty-data range.
    const double from = double(timeAxis_->min().toMSecsSinceEpoch());
    bool any = false;
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (QLineSeries* s : series_) {
        if (!s->isVisible())
            continue;
        const QList<QPointF> pts = s->points();
        for (const QPointF& p : pts) {
            if (p.x() < from)
                continue;
            any = true;
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    const ValueRange r = fitValueRange(any, lo, hi);
    // The axis is touched only when the range changes, and the tick step is recomputed together
    // with it.
    if (valueAxis_->min() != r.min || valueAxis_->max() != r.max) {
        valueAxis_->setRange(r.min, r.max);
        valueAxis_->setTickInterval(tickStep(r.max - r.min));
    }
}

void TForm6::Options1Click()
{
    // Without an options window set, the menu does nothing.
    if (Windows.Form7)
        suite::Dialogs::get().exec(*Windows.Form7);
}

} // namespace pollsim
