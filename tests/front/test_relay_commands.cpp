// Clock, counter, fault-record and reset commands: the exact bytes, the checks and their
// messages, and what each does with the port closed.
#include "clock.h"
#include "fake_serial_link.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "logic/relay_commands.h"
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace zkfront;

// Each field is a letter followed by three decimal digits giving the BCD byte of the value's two
// lowest digits: day 15 becomes 0x15 = 21, written "p021". The letters run r year, q month, p day,
// o hour, n minute.
TEST(ClockWrite, BcdTripletsOfTheTwoLowestDigits)
{
    EXPECT_EQ(clockWrite(QDateTime(QDate(2024, 3, 15), QTime(14, 7))), "r036q003p021o020n007");
    EXPECT_EQ(clockWrite(2009, 1, 1, 0, 0), "r009q001p001o000n000");
    // 23 becomes 0x23 = 35 and 45 becomes 0x45 = 69, so values above 9 skip the decimal range 10
    // to 15 in each digit.
    EXPECT_EQ(clockWrite(2026, 12, 31, 23, 45), "r038q018p049o035n069");
}

// errors gathers every range message in field order, year to minute, and any error leaves command
// empty. A text that does not convert adds its conversion message and stops the remaining checks.
TEST(HandClock, ChecksInOrderAndReportsEveryRangeError)
{
    const struct {
        std::array<const char*, 5> texts;
        QStringList errors;
        QByteArray command;
    } cases[] = {
        {{"24", "3", "15", "14", "7"}, {}, "r036q003p021o020n007"},
        // Midnight is settable; hour 24 is no clock's hour.
        {{"24", "3", "15", "0", "0"}, {}, "r036q003p021o000n000"},
        {{"24", "3", "15", "24", "0"}, {QStringLiteral("Hour Error : Range 0 to 23")}, {}},
        // The day is not checked against the month.
        {{"24", "2", "31", "23", "59"}, {}, "r036q002p049o035n089"},
        {{"0", "13", "15", "14", "7"},
         {QStringLiteral("Year Error : Range 1 to 99"),
          QStringLiteral("Month Error : Range 1 to 12")},
         {}},
        {{"24", "3", "32", "14", "60"},
         {QStringLiteral("Day Error : Range 1 to 31"),
          QStringLiteral("Minute Error : Range 0 to 59")},
         {}},
        // A text that is no number ends the checks: the minute is not looked at.
        {{"100", "3", "x", "14", "99"},
         {QStringLiteral("Year Error : Range 1 to 99"),
          QStringLiteral("'x' is not a valid integer value")},
         {}},
        {{"", "3", "15", "14", "7"}, {QStringLiteral("'' is not a valid integer value")}, {}},
    };
    // The C strings are turned into the five QStrings that handClockWrite takes.
    for (const auto& c : cases) {
        std::array<QString, 5> texts;
        for (int i = 0; i < 5; ++i)
            texts[i] = QString::fromLatin1(c.texts[i]);
        const HandClock got = handClockWrite(texts);
        EXPECT_EQ(got.errors, c.errors) << c.texts[0] << " " << c.texts[3];
        EXPECT_EQ(got.command, c.command) << c.texts[0] << " " << c.texts[3];
    }
}

TEST(CounterWrite, TwoTripletsAndTheRefusals)
{
    // 300 is 1 * 256 + 44, so the high byte 1 and low byte 44 follow the letter e, f or g for
    // counters 1, 2 and 3.
    EXPECT_EQ(counterWrite(1, QStringLiteral("300")).bytes, "e001044");
    EXPECT_EQ(counterWrite(2, QStringLiteral("0")).bytes, "f000000");
    EXPECT_EQ(counterWrite(3, QStringLiteral("65535")).bytes, "g255255");
    // 65536 is one past the two-byte maximum 65535 and is refused with OutOfRangeMessage.
    const WriteCommand tooBig = counterWrite(1, QStringLiteral("65536"));
    EXPECT_TRUE(tooBig.refused);
    EXPECT_EQ(tooBig.refusal, QString::fromLatin1(OutOfRangeMessage));
    const WriteCommand empty = counterWrite(1, QString());
    EXPECT_TRUE(empty.refused);
    EXPECT_EQ(empty.refusal, QStringLiteral("'' is not a valid integer value"));
    // A negative value is refused with an empty refusal text, which is why the sendCounter test
    // below sees no dialog for "-5".
    const WriteCommand negative = counterWrite(1, QStringLiteral("-5"));
    EXPECT_TRUE(negative.refused);
    EXPECT_TRUE(negative.refusal.isEmpty()) << "a negative number ends the send silently";
}

namespace {

// The timers are stopped so only the test's own calls run code, and the clock is fixed so
// sendSystemClock writes a known command. The destructor clears the fixed clock so later tests see
// real time.
struct Commands : ::testing::Test {
    suite::ScriptedDialogs dialogs;
    MainState state;
    suite::FakeSerialLink port;
    TComps comps{state};

    Commands()
    {
        for (QTimer* t :
             {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5, comps.Timer6})
            t->stop();
        port.open();
        comps.setPort(&port);
        suite::Clock::set(QDateTime(QDate(2024, 3, 15), QTime(14, 7, 30)));
    }
    ~Commands() override { suite::Clock::set({}); }
};

} // namespace

TEST_F(Commands, ClockIsReportedAsSetOnlyWhenItWasWritten)
{
    sendSystemClock(comps);
    sendHandClock({"9", "1", "2", "0", "5"}, comps);
    // The fixed clock's seconds are dropped: only year to minute are written.
    EXPECT_EQ(port.writes, (QList<QByteArray>{"r036q003p021o020n007", "r009q001p002o000n005"}));
    EXPECT_EQ(dialogs.messages, (QStringList{QString::fromLatin1(SystemClockSetMessage),
                                             QString::fromLatin1(HandClockSetMessage)}));

    dialogs.messages.clear();
    port.close();
    sendSystemClock(comps);
    sendHandClock({"9", "1", "2", "0", "5"}, comps);
    // With the port closed, both sends show NotSentMessage instead of their set messages and write
    // nothing, so the writes stay at the two from the open port.
    EXPECT_EQ(dialogs.messages, (QStringList{QString::fromLatin1(NotSentMessage),
                                             QString::fromLatin1(NotSentMessage)}));
    EXPECT_EQ(port.writes.size(), 2);
}

TEST_F(Commands, HandClockWithErrorsShowsThemAllAndSendsNothing)
{
    // Year 0 and month 13 both fail, and both messages are shown, one dialog each, before anything
    // is written.
    sendHandClock({"0", "13", "1", "1", "1"}, comps);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("Year Error : Range 1 to 99"),
                                             QStringLiteral("Month Error : Range 1 to 12")}));
    EXPECT_TRUE(port.writes.isEmpty());
}

TEST_F(Commands, CounterSendCapturesTheValueAndStartsTheCheck)
{
    // The leading space is accepted. The send records the kind, the six-digit payload without its
    // letter and the parsed value, marks the write as outstanding and starts Timer6.
    EXPECT_TRUE(sendCounter(2, QStringLiteral(" 300"), state, comps));
    EXPECT_EQ(port.written(), "f001044");
    EXPECT_EQ(state.CounterKind, 2);
    EXPECT_EQ(state.CounterText, QStringLiteral("001044"));
    EXPECT_EQ(comps.CounterValue, 300);
    EXPECT_TRUE(comps.CounterWriteOut);
    EXPECT_TRUE(comps.Timer6->isActive());

    // Refusals keep the panel open and change nothing.
    comps.Timer6->stop();
    // Of the three refusals, only the out-of-range and empty texts add a dialog, so three calls
    // leave two messages.
    EXPECT_FALSE(sendCounter(1, QStringLiteral("-5"), state, comps));
    EXPECT_FALSE(sendCounter(1, QStringLiteral("70000"), state, comps));
    EXPECT_FALSE(sendCounter(1, QString(), state, comps));
    EXPECT_EQ(dialogs.messages, (QStringList{QString::fromLatin1(OutOfRangeMessage),
                                             QStringLiteral("'' is not a valid integer value")}));
    EXPECT_EQ(state.CounterKind, 2);
    EXPECT_FALSE(comps.Timer6->isActive());
    EXPECT_EQ(port.writes.size(), 1);
}

TEST_F(Commands, ClearFaultRecordAsksForCodeThenQuestion)
{
    int prompts = 0;
    bool accept = false;
    const auto askCode = [&] {
        ++prompts;
        return accept;
    };
    // A rejected code leaves CounterChange at 0 before any question is asked.
    state.CounterChange = 1;
    EXPECT_FALSE(clearFaultRecord(state, comps, askCode)); // code rejected: nothing asked
    EXPECT_EQ(state.CounterChange, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    accept = true;
    // With the code accepted, the two calls are answered No and then Yes; only the Yes writes "%",
    // and askCode runs once on each of the three calls so far.
    dialogs.answers = {suite::Button::No, suite::Button::Yes};
    EXPECT_FALSE(clearFaultRecord(state, comps, askCode));
    EXPECT_TRUE(clearFaultRecord(state, comps, askCode));
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(port.written(), "%");

    // Site Tool Mode goes straight to the question.
    state.SiteToolMode = true;
    // In site tool mode askCode is not called, so prompts stays at 3.
    dialogs.answers = {suite::Button::Yes};
    EXPECT_TRUE(clearFaultRecord(state, comps, askCode));
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(dialogs.messages.last(), QString::fromLatin1(ClearFaultsQuestion));
    EXPECT_EQ(port.written(), "%%");
}

TEST_F(Commands, ResetWritesDollarOnlyWithThePortOpen)
{
    // resetRelay returns true only when "$" was written; with the port closed it returns false
    // without any dialog.
    EXPECT_TRUE(resetRelay(comps));
    port.close();
    EXPECT_FALSE(resetRelay(comps));
    EXPECT_EQ(port.written(), "$");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
