#include "fake_serial_link.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"

#include "clock.h"

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

const QByteArray Rotation = "*&*!*?*#*<*^*{*}";
const QByteArray Eot(1, protocol::EOT);

// The link engine as the main window sets it up: show step done (SendNext), port open.
struct PollFixture : ::testing::Test {
    MainState state;
    suite::FakeSerialLink port;
    TComps comps{state};

    PollFixture()
    {
        // Tick calls only: the timers must not fire behind the test's back.
        for (QTimer* t :
             {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5, comps.Timer6})
            t->stop();
        port.open();
        comps.setPort(&port);
        state.SendNext = true;
    }

    // Runs `n` poll ticks; returns what they wrote.
    QByteArray ticks(int n)
    {
        const qsizetype before = port.writes.size();
        for (int i = 0; i < n; ++i)
            comps.Timer1Timer();
        return port.writes.mid(before).join();
    }
};

} // namespace

TEST_F(PollFixture, FirstRequestOnTheSixthTick)
{
    EXPECT_EQ(ticks(5), "");
    EXPECT_EQ(ticks(1), "*");
    EXPECT_EQ(state.PollStep, 2);
}

TEST_F(PollFixture, RepliesEndedByEotDriveTheRotation)
{
    ticks(6);
    QByteArray sent = "*";
    for (int i = 1; i < 18; ++i) {
        comps.receive(Eot);
        sent += ticks(1); // the request follows on the next tick
    }
    EXPECT_EQ(sent, Rotation + "*&");
    EXPECT_EQ(port.writes.size(), 18); // one character per write
}

TEST_F(PollFixture, WithoutEotOneRequestPerFiveTicks)
{
    ticks(6);
    QByteArray sent = "*";
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(ticks(4), "") << i;
        sent += ticks(1);
    }
    EXPECT_EQ(sent, Rotation);
}

TEST_F(PollFixture, KickIsNotDelayedByReplies)
{
    ticks(6); // "*"; the kick count is now 1
    ticks(3);
    comps.receive("A030C025" + Eot); // EOT sets SendNext
    EXPECT_EQ(ticks(1), "&");        // tick 10: the kick arms the next one at once
    EXPECT_EQ(ticks(1), "*");
}

TEST_F(PollFixture, StepKeptAcrossAPause)
{
    ticks(6);
    comps.receive(Eot);
    ticks(1);             // "&"
    comps.Timer1->stop(); // the settings page is shown for a while
    comps.receive(Eot);
    comps.receive(Eot);
    EXPECT_EQ(port.written(), "*&");
    // Back on another page the cycle goes on with the step that was next.
    EXPECT_EQ(ticks(1), "*");
    comps.receive(Eot);
    EXPECT_EQ(ticks(1), "!");
}

TEST_F(PollFixture, ClosedPortStillAdvancesTheCycle)
{
    port.close();
    ticks(6);
    for (int i = 0; i < 16; ++i) {
        comps.receive(Eot);
        ticks(1);
    }
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_EQ(state.PollStep, 2); // through 16 and round to step 1 again
}

TEST_F(PollFixture, FailedWriteIsSwallowedAndCounts)
{
    ticks(6);
    port.failWrites = true;
    comps.receive(Eot);
    EXPECT_NO_THROW(ticks(1)); // "&" lost
    port.failWrites = false;
    comps.receive(Eot);
    EXPECT_EQ(ticks(1), "*");
    EXPECT_EQ(state.PollStep, 4);
}

TEST_F(PollFixture, WatchdogReportsLostLinkAfterASilentPeriod)
{
    int lost = 0, alive = 0;
    QObject::connect(&comps, &TComps::linkLost, [&] { ++lost; });
    QObject::connect(&comps, &TComps::linkAlive, [&] { ++alive; });
    comps.receive("A030C025" + Eot);
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(state.LinkAlive);
    comps.Timer2Timer(); // a reply began since the last tick: only clears the flag
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(state.LinkAlive);
    comps.Timer2Timer(); // silent for a whole period
    EXPECT_EQ(lost, 1);
    comps.receive("A030C025" + Eot);
    comps.Timer2Timer();
    EXPECT_EQ(lost, 1);
}

TEST_F(PollFixture, OneSecondTickCountsAlarmAndCoolingSeconds)
{
    suite::Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QStringList clock;
    QObject::connect(&comps, &TComps::clockText, [&](const QString& t) { clock << t; });
    const auto actual = [this](const char* a, const char* b, const char* l, const char* m) {
        state.Prosess.Decode('a', a[0], a[1], a[2]);
        state.Prosess.Decode('b', b[0], b[1], b[2]);
        state.Prosess.Decode('L', l[0], l[1], l[2]);
        state.Prosess.Decode('M', m[0], m[1], m[2]);
    };
    // No alarm, no trip.
    actual("001", "000", "000", "000");
    comps.Timer3Timer();
    EXPECT_EQ(comps.ActualTRP4, "0000");
    EXPECT_EQ(comps.ActualTRP5, "0");
    ASSERT_EQ(clock.size(), 1);
    EXPECT_TRUE(clock[0].endsWith("02:07:09 PM     ")) << clock[0].toStdString();

    // An alarm without trip counts from the reset text.
    actual("003", "000", "000", "000");
    for (int s = 1; s <= 5; ++s) {
        comps.Timer3Timer();
        EXPECT_EQ(comps.ActualTRP4, QString::number(s));
        EXPECT_EQ(comps.ActualTRP5, "0");
    }
    // A trip keeps the count; clearing everything resets it.
    actual("003", "000", "001", "000");
    comps.Timer3Timer();
    EXPECT_EQ(comps.ActualTRP4, "5");
    actual("001", "000", "000", "000");
    comps.Timer3Timer();
    EXPECT_EQ(comps.ActualTRP4, "0000");
    suite::Clock::set(std::nullopt);
}

TEST_F(PollFixture, ModulePageAlternatesSerialAndRevisionRequests)
{
    comps.Timer3Timer();
    EXPECT_EQ(port.written(), ""); // not on page 7
    state.Page = 7;
    for (int i = 0; i < 4; ++i)
        comps.Timer3Timer();
    EXPECT_EQ(port.written(), "}{}{");

    // A failed write keeps the flag, so the same request is tried again.
    port.failWrites = true;
    comps.Timer3Timer();
    port.failWrites = false;
    comps.Timer3Timer();
    EXPECT_EQ(port.written(), "}{}{}");
    // With the port closed the flag still changes.
    port.close();
    comps.Timer3Timer();
    port.open();
    comps.Timer3Timer();
    EXPECT_EQ(port.written(), "}{}{}}");
}
