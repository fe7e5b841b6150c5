// The resend and read-back machines of the link engine, driven tick by tick: resend until ACK
// (Timer8), the counter read-back (Timer6) and the I/O-map read-back (Timer7).
#include "fake_serial_link.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"
#include "logic/io_map.h"
#include "logic/relay_commands.h"
#include "logic/settings_writes.h"
#include "relay/conversions.h"
#include "scripted_dialogs.h"

#include "reply_fixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// A single ACK byte, fed alone or joined to a following byte.
const QByteArray Ack(1, protocol::ACK);

struct Machines : ::testing::Test {
    suite::ScriptedDialogs dialogs;
    MainState state;
    suite::FakeSerialLink port;
    TComps comps{state};
    // The spy is created after comps so it records every resendStopped emission during the test.
    QSignalSpy stopped{&comps, &TComps::resendStopped};

    Machines()
    {
        // Timers 1..6 are stopped; Timer6, Timer7 and Timer8 run only when a write or a test
        // starts them.
        for (QTimer* t :
             {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5, comps.Timer6})
            t->stop();
        port.open();
        comps.setPort(&port);
    }

    // Runs one tick of `job`; returns what it wrote. A box it has to show opens only after
    // the tick, from the event loop.
    QByteArray tick(void (TComps::*job)())
    {
        // Counts taken before the tick so that only the tick's own writes and boxes are measured.
        const qsizetype before = port.writes.size();
        const qsizetype shown = dialogs.messages.size();
        (comps.*job)();
        EXPECT_EQ(dialogs.messages.size(), shown) << "a box opened inside the tick";
        // Boxes queued by the tick are shown here, after the check above.
        QCoreApplication::processEvents();
        return port.writes.mid(before).join();
    }

    // The relay's counters and last faults with running hours `hours`.
    void reportRunHours(int hours)
    {
        // The hours go as two three-digit bytes, high then low: 300 gives "001" and "044".
        const QByteArray digits =
            IntTo3ByteStr(hours / 256).toLatin1() + IntTo3ByteStr(hours % 256).toLatin1();
        comps.receive(fixture::reply(protocol::LastFaultsGroup, {{'e', digits}}));
    }
};

} // namespace

// An ACK counts only once a further byte follows it; the next tick then stops Timer8 without
// emitting resendStopped.
TEST_F(Machines, ResendStopsAtTheTickAfterAnAckWithAByteBehindIt)
{
    ASSERT_TRUE(sendAckedWrite("B050", state, comps));
    EXPECT_TRUE(comps.Timer8->isActive());
    EXPECT_EQ(tick(&TComps::Timer8Timer), "B050"); // nothing heard yet

    comps.receive(Ack); // a lone ACK is not recognised yet
    EXPECT_FALSE(state.AckReceived);
    EXPECT_EQ(tick(&TComps::Timer8Timer), "B050");
    EXPECT_TRUE(comps.Timer8->isActive());

    comps.receive("A"); // the next byte makes it visible
    EXPECT_TRUE(state.AckReceived);
    EXPECT_EQ(tick(&TComps::Timer8Timer), "");
    EXPECT_FALSE(comps.Timer8->isActive());
    EXPECT_EQ(stopped.count(), 0);
}

// In BootMode an ACK with a byte behind it still does not acknowledge the write, so resending
// continues.
TEST_F(Machines, AckAndByteInOneChunkAndInBootModeGoElsewhere)
{
    ASSERT_TRUE(sendAckedWrite("s250", state, comps));
    comps.BootMode = true;
    comps.receive(Ack + "D");
    EXPECT_FALSE(state.AckReceived); // the boot loader's ACK
    EXPECT_EQ(tick(&TComps::Timer8Timer), "s250");
    comps.BootMode = false;
    comps.receive(Ack + "B");
    EXPECT_EQ(tick(&TComps::Timer8Timer), "");
}

TEST_F(Machines, ResendStopsWhenThePortClosesAndSaysNothingWasSent)
{
    // A closed port stops the resend and reports the not-sent message.
    ASSERT_TRUE(sendAckedWrite("K020", state, comps));
    port.close();
    EXPECT_EQ(tick(&TComps::Timer8Timer), "");
    EXPECT_FALSE(comps.Timer8->isActive());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), QString::fromLatin1(NotSentMessage));
}

TEST_F(Machines, ResendStopsWhenTheWriteFails)
{
    // A failing write also stops it, with a message that starts with the port's write-failure
    // text.
    ASSERT_TRUE(sendAckedWrite("K020", state, comps));
    port.failWrites = true;
    EXPECT_EQ(tick(&TComps::Timer8Timer), "");
    EXPECT_FALSE(comps.Timer8->isActive());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_TRUE(stopped.at(0).at(0).toString().startsWith(QLatin1String(suite::WriteFailed)));
}

TEST_F(Machines, CounterIsResentUntilTheRelayReportsIt)
{
    // Counter 1 writes e followed by the hours bytes, and Timer6 repeats it until the reported run
    // hours equal 300; 299 is not enough.
    ASSERT_TRUE(sendCounter(1, QStringLiteral("300"), state, comps));
    EXPECT_EQ(port.written(), "e001044");
    EXPECT_EQ(tick(&TComps::Timer6Timer), "e001044");
    reportRunHours(299);
    EXPECT_EQ(tick(&TComps::Timer6Timer), "e001044");
    EXPECT_TRUE(dialogs.messages.isEmpty());

    reportRunHours(300);
    EXPECT_EQ(tick(&TComps::Timer6Timer), "");
    EXPECT_FALSE(comps.Timer6->isActive());
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Run Hour Counter Updated!")});
}

TEST_F(Machines, CounterValueReportedBeforeTheWriteDoesNotConfirmIt)
{
    // A matching value reported before the write does not count; only a report after the write
    // confirms it.
    reportRunHours(42);
    ASSERT_EQ(state.Faults.RunHours(), QStringLiteral("42"));
    ASSERT_TRUE(sendCounter(1, QStringLiteral("42"), state, comps));
    EXPECT_EQ(tick(&TComps::Timer6Timer), "e000042");
    reportRunHours(42);
    EXPECT_EQ(tick(&TComps::Timer6Timer), "");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Run Hour Counter Updated!")});
}

TEST_F(Machines, CounterCheckMovesToTheCounterLastSent)
{
    ASSERT_TRUE(sendCounter(1, QStringLiteral("300"), state, comps));
    // The second sendCounter replaces the check, so counter 3 (start-up) is confirmed by the
    // fixture's 150.
    ASSERT_TRUE(sendCounter(3, QStringLiteral("150"), state, comps));
    reportRunHours(300); // the fixture's start-up counter is 150
    EXPECT_EQ(tick(&TComps::Timer6Timer), "");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Start Up Counter Updated!")});
}

TEST_F(Machines, CounterSentWithThePortClosedIsNeverReportedAsUpdated)
{
    // Sending on a closed port still starts the check, but the tick stops it with the not-sent
    // message and no updated box.
    port.close();
    reportRunHours(1); // whatever the relay reports
    ASSERT_TRUE(sendCounter(1, QStringLiteral("300"), state, comps));
    reportRunHours(300);
    EXPECT_EQ(tick(&TComps::Timer6Timer), "");
    EXPECT_FALSE(comps.Timer6->isActive());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), QString::fromLatin1(NotSentMessage));
}

TEST_F(Machines, CounterCheckIdleUntilACounterWasSent)
{
    // With no counter sent, a tick writes nothing and the timer keeps running.
    comps.Timer6->start();
    EXPECT_EQ(tick(&TComps::Timer6Timer), "");
    EXPECT_TRUE(comps.Timer6->isActive());
    EXPECT_EQ(stopped.count(), 0);
}

TEST_F(Machines, IOMapIsResentUntilTheReportEqualsTheFrame)
{
    // Timer7 repeats IOMapSent until IOMapReceived equals the frame without its leading '>'; the
    // reply arrives ending in EOT.
    const QByteArray frame = ">009196004176002009128002003";
    state.IOMapSent = QString::fromLatin1(frame);
    comps.Timer7->start();
    comps.receive(fixture::reply(protocol::IOMapGroup)); // another map
    EXPECT_EQ(tick(&TComps::Timer7Timer), frame);
    EXPECT_TRUE(comps.Timer7->isActive());

    comps.receive(frame + protocol::EOT);
    EXPECT_EQ(state.IOMapReceived, QString::fromLatin1(frame.mid(1)));
    EXPECT_EQ(tick(&TComps::Timer7Timer), "");
    EXPECT_FALSE(comps.Timer7->isActive());
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromLatin1(IOMapDownloadedMessage)});
}

TEST_F(Machines, IOMapCheckStopsWithThePortClosed)
{
    // Even with matching maps, a closed port stops Timer7 with one resendStopped and no box.
    state.IOMapSent = QStringLiteral(">009196004176002009128002003");
    state.IOMapReceived = state.IOMapSent.mid(1);
    comps.Timer7->start();
    port.close();
    EXPECT_EQ(tick(&TComps::Timer7Timer), "");
    EXPECT_FALSE(comps.Timer7->isActive());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(stopped.count(), 1);
}
