// The trend plot and its channel set-up: "init.dat" into the grid, the editors over the address
// and position cells, the channel boxes, and the points the multi-poll answers of a pymodbus
// slave give the mapped channels.
#include "logic/init_dat.h"
#include "logic/multi_poll.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "slave_process.h"
#include "ui/form6.h"
#include "ui/form7.h"

#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFile>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>

using namespace pollsim;

namespace {

// The plot and its set-up window as start-up wires them, in a current folder of their own.
struct PlotWindows {
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<TForm7> form7;

    explicit PlotWindows(const QByteArray* initDat)
    {
        suite::Paths::setCurrentDir(dir.path());
        if (initDat) {
            QFile f(dir.filePath(QStringLiteral("init.dat")));
            f.open(QIODevice::WriteOnly);
            f.write(*initDat);
        }
        form6 = std::make_unique<TForm6>();
        form7 = std::make_unique<TForm7>(form6.get());
        form6->Windows.Form7 = form7.get();
    }
    ~PlotWindows() { suite::Paths::setCurrentDir({}); }
    // The legend lays its markers out once the plot is shown and events have run.
    bool inLegend(int n) const
    {
        form6->show();
        QCoreApplication::processEvents();
        return form6->inLegend(n);
    }
    QString cell(int col, int row) const { return form7->StringAlignGrid1->cell(col, row); }
    QSpinBox* spin(const char* name) const { return form7->findChild<QSpinBox*>(name); }
    QCheckBox* box(int n) const
    {
        return form7->findChild<QCheckBox*>(QStringLiteral("cbChannel%1").arg(n));
    }
};

const QByteArray InitDat = "Channel\tTitle\tSlave\tReg.\tOn\n"
                           "Ch 1\tSlave 5 value 3\t5\t3\n"
                           "Ch 2\tSlave 7 value 2\t7\t2\n"
                           "Ch 3\tNot polled\t9\t1\n"
                           "Ch 4\tBad\tx\t1\n"
                           "Ch 5\tOutside\t5\t40\n";

} // namespace

TEST(PlotSetup, GridStartsAsTheFileSaysAndAMissingFileIsReported)
{
    {
        PlotWindows w(&InitDat);
        EXPECT_TRUE(w.dialogs.messages.isEmpty());
        EXPECT_EQ(w.cell(1, 1), QStringLiteral("Slave 5 value 3"));
        EXPECT_EQ(w.cell(3, 2), QStringLiteral("2"));
        EXPECT_EQ(w.form7->StringAlignGrid1->columnCount(), 5);
        EXPECT_EQ(w.form7->StringAlignGrid1->rowCount(), 12);
        for (int n = 1; n <= 10; ++n) {
            EXPECT_FALSE(w.form6->channel(n)->isVisible());
            EXPECT_FALSE(w.inLegend(n));
        }
    }
    {
        PlotWindows w(nullptr);
        EXPECT_EQ(w.dialogs.messages, QStringList{InitDatMissing});
        EXPECT_EQ(w.cell(1, 1), QString());
        // The boxes still switch; an empty cell is no number.
        w.box(1)->setChecked(true);
        EXPECT_TRUE(w.form6->channel(1)->isVisible());
        EXPECT_EQ(w.dialogs.messages.size(), 2);
        EXPECT_EQ(w.dialogs.messages.last(), QStringLiteral("'' is not a valid integer value"));
    }
}

// A file of millions of fields or lines starts the program at once: the grid grows no further
// than its bounds, the channel rows keep their meaning, and one box says what was left out.
TEST(PlotSetup, AHugeFileFillsABoundedGridAndSaysSo)
{
    QByteArray lines = InitDat;
    for (qsizetype n = InitDat.count('\n'); n < 1'000'000; ++n)
        lines += "Ch\tNote\t1\t1\n";
    const struct {
        const char* what;
        QByteArray bytes;
        int columns;
        int rows;
        QString firstTitle, lastTitle; // cell (1, 1) and column 1 of the last row
        const char* note;
    } cases[] = {
        {"5 MB of TABs",
         QByteArray(5'000'000, '\t'),
         InitDatMaxColumns,
         12,
         {},
         {},
         "INIT.DAT was read only in part (the first 64 fields of each line, its first 1 MB); "
         "the rest of the file was ignored."},
        {"1,000,000 lines", lines, 5, InitDatMaxRows, QStringLiteral("Slave 5 value 3"),
         QStringLiteral("Note"),
         "INIT.DAT was read only in part (its first 1000 lines, its first 1 MB); the rest of the "
         "file was ignored."},
        {"one line of 2 MB",
         QByteArray(2 * 1024 * 1024, 'A'),
         5,
         12,
         {},
         {},
         "INIT.DAT was read only in part (its first 1 MB); the rest of the file was ignored."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlotWindows w(&c.bytes);
        EXPECT_EQ(w.dialogs.messages.join(u'\n').toStdString(), c.note);
        EXPECT_EQ(w.form7->StringAlignGrid1->columnCount(), c.columns);
        EXPECT_EQ(w.form7->StringAlignGrid1->rowCount(), c.rows);
        EXPECT_EQ(w.cell(1, 1), c.firstTitle);
        EXPECT_EQ(w.cell(1, c.rows - 1), c.lastTitle);
    }
}

// A whole number other than 0 under a channel's box starts it ticked, so the plot shows the
// channel at once; anything else leaves it off.
TEST(PlotSetup, TheFileCanTickTheChannelBoxes)
{
    const QByteArray ticked = "Channel\tTitle\tSlave\tPosition\tPlot\n"
                              "1\tUnit 5, value 3\t5\t3\t1\n"
                              "2\tOff\t7\t2\t0\n"
                              "3\tNot a number\t7\t1\tyes\n"
                              "4\tNo cell\t7\t1\n";
    PlotWindows w(&ticked);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_TRUE(w.box(1)->isChecked());
    EXPECT_TRUE(w.form6->channel(1)->isVisible());
    EXPECT_EQ(w.form6->channel(1)->name(), QStringLiteral("Unit 5, value 3"));
    EXPECT_EQ(w.form6->PlotChannelMap.address[0], 5);
    EXPECT_EQ(w.form6->PlotChannelMap.position[0], 3);
    for (int n = 2; n <= 10; ++n) {
        EXPECT_FALSE(w.box(n)->isChecked()) << n;
        EXPECT_FALSE(w.form6->channel(n)->isVisible()) << n;
    }
}

TEST(PlotSetup, EditorsFollowTheFocusedCellAndWriteBack)
{
    PlotWindows w(&InitDat);
    QTableWidget* grid = w.form7->StringAlignGrid1;
    grid->setCurrentCell(1, 2);
    QSpinBox* adr1 = w.spin("SpinEditAdr1");
    ASSERT_NE(adr1, nullptr);
    EXPECT_FALSE(adr1->isHidden());
    EXPECT_EQ(adr1->value(), 5);
    adr1->setValue(12);
    EXPECT_EQ(w.cell(2, 1), QStringLiteral("12"));

    grid->setCurrentCell(1, 3);
    EXPECT_TRUE(adr1->isHidden());
    EXPECT_FALSE(w.spin("seRegNum1")->isHidden());
    EXPECT_EQ(w.spin("seRegNum1")->value(), 3);

    // A cell that holds no number: the editor starts at 0, silently, and the cell keeps its
    // text until the editor changes.
    grid->setCurrentCell(4, 2);
    EXPECT_EQ(w.spin("SpinEditAdr4")->value(), 1) << "the address editor's lowest value";
    grid->setCurrentCell(0, 3);
    EXPECT_TRUE(w.spin("seRegNum1")->isHidden());
    EXPECT_TRUE(w.spin("SpinEditAdr4")->isHidden());
    grid->setItem(4, 3, new QTableWidgetItem(QStringLiteral("abc")));
    grid->setCurrentCell(4, 3);
    EXPECT_EQ(w.spin("seRegNum4")->value(), 0);
    EXPECT_EQ(w.cell(3, 4), QStringLiteral("abc"));
    w.form7->repaint();
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    EXPECT_TRUE(w.spin("seInterval")->isHidden());
}

TEST(PlotSetup, BadAddressShowsTheChannelButLeavesItUnmapped)
{
    PlotWindows w(&InitDat);
    w.box(4)->setChecked(true);
    EXPECT_EQ(w.dialogs.messages, QStringList{QStringLiteral("'x' is not a valid integer value")});
    EXPECT_TRUE(w.form6->channel(4)->isVisible());
    EXPECT_EQ(w.form6->channel(4)->name(), QStringLiteral("Bad"));
    EXPECT_EQ(w.form6->PlotChannelMap.address[3], 0);
}

TEST(PlotFeed, ChannelsTakeTheirValuesFromTheMultiPollAnswers)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    SlaveProcess slave;
    ASSERT_TRUE(slave.start({"--unit", "5", "--unit", "7"}));
    MasterControl control;
    control.setDevicePath(slave.line);
    control.setRcvTimeout(500);
    control.setPortOpen(true);
    ASSERT_TRUE(control.PortOpen());

    PlotWindows w(&InitDat);
    MultiPoll poll(control);
    w.form6->attach(poll);
    poll.PollPlan[4] = PollEntry{5, 2, 0, 4}; // slave 5: holding regs 0 to 3
    poll.PollPlan[6] = PollEntry{7, 2, 0, 3}; // slave 7: holding regs 0 to 2
    poll.enable(6);
    for (int n : {1, 2, 3, 5})
        w.box(n)->setChecked(true);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_EQ(w.form6->channel(1)->name(), QStringLiteral("Slave 5 value 3"));
    EXPECT_TRUE(w.inLegend(1));

    auto values = [&](int n) {
        w.form6->RefreshTimer();
        std::vector<int> out;
        for (const QPointF& p : w.form6->channel(n)->points())
            out.push_back(int(p.y()));
        return out;
    };
    auto cycle = [&] {
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(poll.tick().kind, TickResult::Answered);
    };
    cycle();
    cycle();
    EXPECT_EQ(values(1), (std::vector<int>{502, 502})) << "slave 5's third value";
    EXPECT_EQ(values(2), (std::vector<int>{701, 701}));
    EXPECT_TRUE(values(3).empty()) << "slave 9 is not planned";
    EXPECT_TRUE(values(5).empty()) << "position 40 is outside a four-value answer";

    // Hidden, it takes nothing and keeps what it has; shown again it plots the same value.
    w.box(1)->setChecked(false);
    EXPECT_FALSE(w.form6->channel(1)->isVisible());
    EXPECT_FALSE(w.inLegend(1));
    cycle();
    EXPECT_EQ(values(1).size(), 2u);
    w.box(1)->setChecked(true);
    cycle();
    EXPECT_EQ(values(1), (std::vector<int>{502, 502, 502}));
    EXPECT_EQ(values(2).size(), 4u);
}

TEST(PlotFeed, OldPointsGoAndTheAxesFollow)
{
    PlotWindows w(&InitDat);
    w.box(1)->setChecked(true);
    const QDateTime t0 = QDateTime::currentDateTime();
    const std::array<qint16, 3> low{0, 0, 20};
    const std::array<qint16, 3> high{0, 0, 450};
    // An hour of answers every second: only the visible five minutes and the margin stay.
    for (int s = 0; s < 3600; ++s)
        w.form6->feedAt(t0.addSecs(s), 5, s == 3590 ? high : low);
    EXPECT_TRUE(w.form6->RefreshTimer1.isActive());
    EXPECT_EQ(w.form6->channel(1)->count(), 0) << "points wait for the refresh";
    w.form6->RefreshTimer();
    const qint64 last = t0.addSecs(3599).toMSecsSinceEpoch();
    EXPECT_EQ(w.form6->timeAxis()->max().toMSecsSinceEpoch(), last);
    EXPECT_EQ(w.form6->timeAxis()->min().toMSecsSinceEpoch(), last - TForm6::SpanMs);
    const int kept = w.form6->channel(1)->count();
    EXPECT_LE(kept, (TForm6::SpanMs + TForm6::KeepMarginMs + TForm6::TrimBatchMs) / 1000 + 1);
    EXPECT_GE(kept, TForm6::SpanMs / 1000);
    // A margin of a twentieth of the span keeps 20 and 450 off the frame.
    EXPECT_EQ(w.form6->valueAxis()->min(), -1.5);
    EXPECT_EQ(w.form6->valueAxis()->max(), 471.5);
    // Once the wide value has scrolled away the span is 100 again.
    for (int s = 3600; s < 3600 + 301; ++s)
        w.form6->feedAt(t0.addSecs(s), 5, low);
    w.form6->RefreshTimer();
    EXPECT_EQ(w.form6->valueAxis()->min(), 15);
    EXPECT_EQ(w.form6->valueAxis()->max(), 115);
}

// The editor over a focused cell stays over it when the grid scrolls, near or far.
TEST(PlotSetup, EditorsMoveWithTheGrid)
{
    QByteArray many = InitDat;
    for (int i = 6; i < 40; ++i)
        many += "Ch " + QByteArray::number(i) + "\tT\t1\t1\t\t\t\t\tx\n"; // nine columns
    PlotWindows w(&many);
    w.form7->show();
    QTableWidget* grid = w.form7->StringAlignGrid1;
    grid->setCurrentCell(3, 2);
    QSpinBox* adr3 = w.spin("SpinEditAdr3");
    ASSERT_FALSE(adr3->isHidden());
    const auto cellRect = [grid] { return grid->visualRect(grid->model()->index(3, 2)); };
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
        for (int value : {1, 20, 2, 0}) {
            bar->setValue(value);
            QCoreApplication::processEvents();
            EXPECT_EQ(adr3->geometry().topLeft(), cellRect().topLeft()) << value;
            EXPECT_EQ(adr3->geometry().width(), cellRect().width() + 5) << value;
        }
}
