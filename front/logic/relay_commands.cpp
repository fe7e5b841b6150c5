/*
 * Builds and sends the relay commands of the clock, counter, fault-record and reset actions. The
 * clock and counter builders only turn typed texts into command bytes or refusal messages. The
 * send functions show those messages through suite::Dialogs and write only while comps.port() is
 * open. A counter send also leaves the text, value and kind in MainState and TComps and starts
 * Timer6 for the read-back check.
 */
#include "logic/relay_commands.h"

#include "clock.h"
#include "dialogs.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"
#include "relay/conversions.h"
#include "relay/faults.h"

#include <QTimer>

namespace zkfront {

namespace {

// False both when there is no port object and when it exists but is closed, so callers never
// dereference a null port.
bool portOpen(const TComps& comps)
{
    return comps.port() && comps.port()->isOpen();
}

// The value goes through ToBcdText as 16 bits and is then padded to three characters by PadTo3.
QByteArray bcdTriplet(int value)
{
    return PadTo3(ToBcdText(quint16(value))).toLatin1();
}

} // namespace

QByteArray clockWrite(int year, int month, int day, int hour, int minute)
{
    // Letters and values pair by index, so this order must match protocol::ClockWriteLetters.
    const int values[5] = {year, month, day, hour, minute};
    QByteArray out;
    for (int i = 0; i < 5; ++i)
        out += protocol::ClockWriteLetters[i] + bcdTriplet(values[i]);
    return out;
}

QByteArray clockWrite(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return clockWrite(d.year(), d.month(), d.day(), t.hour(), t.minute());
}

HandClock handClockWrite(const std::array<QString, 5>& texts)
{
    struct Check {
        int low;
        int high;
        const char* message;
    };
    // Hours run 0 to 23: a relay clock has no hour 24, and midnight must be settable.
    static constexpr Check Checks[5] = {
        {1, 99, "Year Error : Range 1 to 99"},   {1, 12, "Month Error : Range 1 to 12"},
        {1, 31, "Day Error : Range 1 to 31"},    {0, 23, "Hour Error : Range 0 to 23"},
        {0, 59, "Minute Error : Range 0 to 59"},
    };
    HandClock result;
    int values[5] = {};
    // Worked case: texts {"24","13","32","10","5"} give two messages, for month and day, and an
    // empty command; {"24","x",...} gives only the conversion message of "x".
    for (int i = 0; i < 5; ++i) {
        if (!ParseInt(texts[i], values[i])) {
            result.errors << NotAnIntegerMessage(texts[i]);
            return result;
        }
        if (values[i] < Checks[i].low || values[i] > Checks[i].high)
            result.errors << QString::fromLatin1(Checks[i].message);
    }
    if (result.errors.isEmpty())
        result.command = clockWrite(values[0], values[1], values[2], values[3], values[4]);
    return result;
}

namespace {

void sendClock(const QByteArray& command, const char* done, TComps& comps)
{
    // With no open port the user gets the warning and no success message.
    if (!portOpen(comps)) {
        suite::Dialogs::warn(QString::fromLatin1(NotSentMessage));
        return;
    }
    comps.port()->write(command);
    suite::Dialogs::inform(QString::fromLatin1(done));
}

} // namespace

void sendSystemClock(TComps& comps)
{
    // The time is read from suite::Clock::now at the moment of sending.
    sendClock(clockWrite(suite::Clock::now()), SystemClockSetMessage, comps);
}

void sendHandClock(const std::array<QString, 5>& texts, TComps& comps)
{
    const HandClock clock = handClockWrite(texts);
    for (const QString& error : clock.errors)
        suite::Dialogs::error(error);
    // Each error gets its own box first, and a single error is enough for nothing to be sent.
    if (clock.errors.isEmpty())
        sendClock(clock.command, HandClockSetMessage, comps);
}

const CounterSpec& counterSpec(int kind)
{
    static constexpr CounterSpec Specs[4] = {
        {0, ""},
        {'e', "Run Hour Counter Updated!"},
        {'f', "Trip Fault Counter Updated!"},
        {'g', "Start Up Counter Updated!"},
    };
    // Any kind outside 1 to 3 gets the empty entry, with letter 0 and an empty message.
    return Specs[kind >= 1 && kind <= 3 ? kind : 0];
}

int reportedCounter(const MainState& state, int kind)
{
    switch (kind) {
    case 1:
        return state.Faults.RunHours().toInt();
    case 2:
        return state.Faults.TripFaults().toInt();
    case 3:
        return state.Faults.StartUps().toInt();
    }
    // Kinds other than 1 to 3 give -1.
    return -1;
}

WriteCommand counterWrite(int kind, const QString& text)
{
    int value = 0;
    if (!ParseInt(text, value))
        return WriteCommand::refuse(NotAnIntegerMessage(text));
    // A negative value is refused with an empty message, for which sendCounter shows no box.
    if (value < 0)
        return WriteCommand::refuse({});
    // A counter has two bytes; more would put a triplet above 255 on the line.
    if (value > 0xFFFF)
        return WriteCommand::refuse(QString::fromLatin1(OutOfRangeMessage));
    // The kind's letter followed by TzkFaults::CounterTo6Digits of the decimal text of the value,
    // so " 300" is passed on as "300".
    return {QByteArray(1, counterSpec(kind).letter) +
                TzkFaults::CounterTo6Digits(QString::number(value)).toLatin1(),
            {},
            false};
}

bool sendCounter(int kind, const QString& text, MainState& state, TComps& comps)
{
    const WriteCommand command = counterWrite(kind, text);
    if (command.refused) {
        if (!command.refusal.isEmpty())
            suite::Dialogs::error(command.refusal);
        return false;
    }
    // CounterText keeps the digits of the command without its letter.
    state.CounterText = QString::fromLatin1(command.bytes.mid(1));
    // The check compares with the value sent, not with whatever the edit holds later.
    comps.CounterValue = text.trimmed().toInt();
    // CounterWriteOut records whether the bytes really went out, and CounterReportsAtWrite is
    // snapshotted only for a real write.
    comps.CounterWriteOut = false;
    if (portOpen(comps)) {
        comps.port()->write(command.bytes);
        comps.CounterWriteOut = true;
        comps.CounterReportsAtWrite = comps.CounterReports;
    }
    state.CounterKind = kind;
    // Timer6 is started even when the port was closed and nothing was written.
    comps.Timer6->start();
    return true;
}

bool clearFaultRecord(MainState& state, TComps& comps, const std::function<bool()>& askCode)
{
    if (!state.SiteToolMode) {
        // Outside Site Tool Mode, CounterChange is zeroed before the prompt, whether or not a code
        // is then accepted; a missing askCode counts as refused.
        state.CounterChange = 0;
        if (!askCode || !askCode())
            return false;
    }
    if (!suite::Dialogs::confirm(QString::fromLatin1(ClearFaultsQuestion)))
        return false;
    // A closed port after Yes returns false silently, without the warning that the clock send
    // gives.
    if (!portOpen(comps))
        return false;
    comps.port()->write(QByteArray(1, protocol::ClearFaultsWrite));
    return true;
}

bool resetRelay(TComps& comps)
{
    if (!portOpen(comps))
        return false;
    comps.port()->write(QByteArray(1, protocol::ResetWrite));
    return true;
}

} // namespace zkfront
