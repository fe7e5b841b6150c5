// The real main window offscreen, polling the relay simulator through a fake port: what the
// simulator reports must reach the pages' controls through the extractors, the data objects
// and the display refresh.
#include "common/pipe_release.h"
#include "fake_serial_link.h"
#include "relay_simulator.h"
#include "reply_fixture.h"
#include "ui/led.h"
#include "ui/page_log.h"
#include "window_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QFile>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QTableWidget>
#include <QTimer>
#include <QValueAxis>

#include <memory>

using namespace zkfront;

namespace {

struct ActualPageTest : ::testing::Test, WindowHarness {
    suite::FakeSerialLink port;
    relaysim::RelaySimulator sim;

    ActualPageTest()
    {
        QLocale::setDefault(QLocale::c());
        // The relay answers every request on the line at once.
        port.onWrite = [this](const QByteArray& bytes) {
            const QByteArray answer = sim.feed(bytes);
            if (!answer.isEmpty())
                port.inject(answer);
        };
    }
    ~ActualPageTest() override
    {
        closeWindow();
        QLocale::setDefault(QLocale::system());
    }

    void start(const QByteArray& ini = {})
    {
        if (!ini.isEmpty())
            writeIni(ini);
        create(port);
        // The test drives the ticks itself.
        for (QTimer* t : {comps->Timer1, comps->Timer2, comps->Timer3, comps->Timer4, comps->Timer5,
                          comps->Timer6})
            t->stop();
        form->startUp();
    }

    // One full turn of the poll cycle against the simulator, then one display refresh.
    void pollOneTurn()
    {
        for (int i = 0; i < 40; ++i)
            comps->Timer1Timer();
        comps->Timer5Timer();
    }

    QString text(const char* name) const
    {
        if (auto* edit = form->findChild<QLineEdit*>(name))
            return edit->text();
        if (auto* label = form->findChild<QLabel*>(name))
            return label->text();
        ADD_FAILURE() << "no text control " << name;
        return {};
    }
    int lcd(const char* name) const
    {
        auto* display = form->findChild<QLCDNumber*>(name);
        EXPECT_TRUE(display) << name;
        return display ? display->intValue() : -1;
    }
    bool led(const char* name) const
    {
        auto* l = form->findChild<Led*>(name);
        EXPECT_TRUE(l) << name;
        return l && l->Active();
    }
};

TEST_F(ActualPageTest, ThePagesShowWhatTheRelayReports)
{
    start();
    pollOneTurn();
    EXPECT_EQ(text("lComStatus"), "Connected!");

    // Model 9, max load 100 %: currents in amperes (96 % x 100 % x 9 / 10000).
    EXPECT_EQ(text("ActualRP1"), "8.64");
    EXPECT_EQ(text("ActualRP2"), "9.00");
    EXPECT_EQ(text("lbIred"), "A");
    EXPECT_EQ(text("ActualRP4"), "618.8"); // 198 x 3.125
    EXPECT_EQ(text("ActualRP5"), "1083");  // 198 x 5.469
    EXPECT_EQ(text("ActualRP6"), "0030");
    EXPECT_EQ(text("ActualRP7"), "002");
    EXPECT_EQ(text("ActualRP8"), "0140");
    EXPECT_EQ(text("ActualRP10"), "0120");
    EXPECT_EQ(text("ActualRP11"), "00001");
    EXPECT_EQ(text("ActualRP12"), "1234");
    EXPECT_EQ(text("ActualRP13"), "00012345");
    EXPECT_EQ(text("ActualRS1"), "100");
    EXPECT_EQ(text("ActualRS2"), "10");
    EXPECT_EQ(text("ActualRS3"), "020");
    EXPECT_EQ(text("ActualRS4"), "M");
    EXPECT_EQ(text("ActualRS5"), "380");
    EXPECT_EQ(text("ActualRS6"), "009");
    EXPECT_EQ(text("ActualTRP1"), "055");
    EXPECT_EQ(text("ActualTRP2"), "100");
    EXPECT_EQ(text("ActualTRP3"), QString(TzkProsess::NoTripMark)); // not above 100 %

    // 2026-03-15 14:07 on both clocks.
    EXPECT_EQ(lcd("RTClockYY"), 26);
    EXPECT_EQ(lcd("RTClockNN"), 7);
    EXPECT_EQ(lcd("ssRTCYear"), 2026);
    EXPECT_EQ(lcd("ssRTCHour"), 14);

    EXPECT_FALSE(led("ledAlarmIS"));
    EXPECT_FALSE(led("LedTripOC"));
    EXPECT_TRUE(led("ledRelayStat1"));
    EXPECT_FALSE(led("ledRelayStat2"));

    EXPECT_EQ(text("lfaults1"), "1234");
    EXPECT_EQ(text("lfaults2"), "7");
    EXPECT_EQ(text("lfaults3"), "42");
    EXPECT_EQ(text("lbStUpDate"), "2026/02/02");
    EXPECT_EQ(text("lbStUpTime"), "06:30 AM");
    auto* grid = form->findChild<QTableWidget*>("sgLastFaults");
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->rowCount(), 3); // two faults and the blank row, below the title
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "LAST FAULTS");
    const auto cell = [grid](int r, int c) { return grid->item(r, c)->text(); };
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "Single Phase Trip");
    EXPECT_EQ(cell(0, 2), "2026/01/14");
    EXPECT_EQ(cell(0, 3), "07:12 AM");
    EXPECT_EQ(cell(1, 1), "Over Current Trip");
    EXPECT_EQ(cell(1, 3), "04:45 PM");
    EXPECT_EQ(cell(2, 1), "");

    // The relay trips on over current while in service; the next refresh shows it.
    port.inject(fixture::reply(fixture::groupFor('*'), {{'L', "001"}, {'a', "001"}}));
    comps->Timer5Timer();
    EXPECT_TRUE(led("LedTripOC"));
    EXPECT_TRUE(led("ledAlarmIS"));

    // The one-second tick writes the alarm-to-trip and cooling seconds.
    comps->Timer3Timer();
    EXPECT_EQ(text("ActualTRP5"), "0");
}

TEST_F(ActualPageTest, PlotTicksFillTheChannelsAndRecordToTheLog)
{
    const QString log = dir.filePath("trend.csv");
    start("[PATH]\r\nLogPath=" + log.toUtf8() + "\r\n");
    pollOneTurn();
    auto* page = form->findChild<PageLogWidget*>("PageLog");
    ASSERT_TRUE(page);
    TrendPlot* plot = page->iPlot1;
    EXPECT_EQ(plot->chart()->title(), "I - Load Scope");
    EXPECT_EQ(plot->channel(3)->name(), "Th Cap");
    EXPECT_EQ(plot->currentAxis()->min(), 10);
    EXPECT_EQ(plot->currentAxis()->max(), 610);

    form->findChild<QAction*>("iPlot1StartLogging")->trigger();
    EXPECT_TRUE(plot->LoggingActive());
    for (int i = 0; i < 3; ++i)
        comps->Timer4Timer();
    EXPECT_TRUE(page->RecordLED->Active());
    EXPECT_EQ(plot->channel(0)->count(), 3);
    EXPECT_EQ(plot->channel(0)->at(2).y(), 96);  // I-Red in percent, whatever the model
    EXPECT_EQ(plot->channel(3)->at(2).y(), 45);  // 55 % remaining
    EXPECT_EQ(plot->channel(11)->at(2).y(), 60); // relay 1 on
    form->findChild<QAction*>("iPlot1StopLogging")->trigger();
    comps->Timer4Timer();
    EXPECT_FALSE(page->RecordLED->Active());

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArrayList lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Time,I-Red,I-White,I-Blue,Thermal_Cap,"));
    EXPECT_TRUE(lines[1].endsWith(",96,100,92,45,618.75,1082.862,10,11,21,31,41,60,61,71,81"))
        << lines[1].constData();
}

TEST_F(ActualPageTest, RecordingWithoutLogPathSaysSoAndDoesNotStart)
{
    start();
    auto* page = form->findChild<PageLogWidget*>("PageLog");
    form->findChild<QAction*>("iPlot1StartLogging")->trigger();
    EXPECT_FALSE(page->iPlot1->LoggingActive());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("No log file is set"));
    comps->Timer4Timer();
    EXPECT_FALSE(page->RecordLED->Active());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.csv", "Log"}, QDir::Files).isEmpty());
}

// Opening a named pipe for writing waits for a reader: the window and the poll would stop.
TEST_F(ActualPageTest, RecordingToANamedPipeIsRefusedAtOnce)
{
    const QString log = dir.filePath("trend.csv");
    ASSERT_TRUE(suite::test::makePipe(log));
    start("[PATH]\r\nLogPath=" + log.toUtf8() + "\r\n");
    suite::test::PipeRelease release(log, 3, suite::test::PipeRelease::Waiting::Writer);
    auto* page = form->findChild<PageLogWidget*>("PageLog");
    form->findChild<QAction*>("iPlot1StartLogging")->trigger();
    EXPECT_FALSE(release.released()) << "the open waited for a reader";
    EXPECT_FALSE(page->iPlot1->LoggingActive());
    EXPECT_EQ(dialogs.messages.join('\n').toStdString(),
              QStringLiteral("Can not open the log file %1: It is a named pipe, not a file that "
                             "can be written to.")
                  .arg(log)
                  .toStdString());
    EXPECT_TRUE(suite::test::isPipe(log));
}

TEST_F(ActualPageTest, OldPointsAreDroppedAndTheAxesFollowOnTheLogPage)
{
    start();
    pollOneTurn();
    auto* page = form->findChild<PageLogWidget*>("PageLog");
    TrendPlot* plot = page->iPlot1;
    const QDateTime t0(QDate(2024, 3, 15), QTime(14, 0));
    const TrendRow idle = trendRow(TzkProsess{});            // no current, inputs and relays off
    const TrendRow loaded = trendRow(form->state().Prosess); // line voltage 1083 V
    plot->setAxesTracking(true);
    for (int s = 0; s < 600; ++s) // ten minutes of samples
        page->plotTick(t0.addSecs(s), s < 300 ? loaded : idle);
    const int kept = plot->channel(0)->count();
    // 4.5 minutes shown plus the margin, not ten minutes' worth.
    EXPECT_LE(kept, (TrendPlot::SpanMs + TrendPlot::KeepMarginMs) / 1000 + 1);
    EXPECT_GE(kept, TrendPlot::SpanMs / 1000);
    EXPECT_EQ(plot->timeAxis()->max(), t0.addSecs(599));
    EXPECT_EQ(plot->timeAxis()->min(), t0.addSecs(599).addMSecs(-TrendPlot::SpanMs));
    // Only idle samples in view: the value axis reaches down to the currents' 0 and keeps
    // its span of 600 (the loaded minutes' 1083 V have scrolled out).
    EXPECT_EQ(plot->currentAxis()->min(), 0);
    EXPECT_EQ(plot->currentAxis()->max(), 600);
    page->plotTick(t0.addSecs(600), loaded);
    EXPECT_DOUBLE_EQ(plot->currentAxis()->max(), 198 * 5.469);

    // Not following: new samples leave the axes where they were.
    plot->setAxesTracking(false);
    page->plotTick(t0.addSecs(700), idle);
    EXPECT_EQ(plot->timeAxis()->max(), t0.addSecs(600));
}

} // namespace
