// The relay commands of pages 0, 3 and 4 besides the settings writes: setting the relay's
// clock, changing one of its three counters (confirmed by reading the counter back, see
// TComps::Timer6Timer), clearing its fault record and resetting it.
#pragma once

#include "logic/settings_writes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace zkfront {

struct MainState;
class TComps;

// ---- Clock ----

inline constexpr const char* SystemClockSetMessage = "Real Time Clock Updated with System Clock!";
inline constexpr const char* HandClockSetMessage = "Real Time Clock Updated by Hand!";

// "r" year "q" month "p" day "o" hour "n" minute, each the triplet of the BCD byte of the
// value's two lowest decimal digits (2024-03-15 14:07 gives "r036q003p021o020n007").
QByteArray clockWrite(int year, int month, int day, int hour, int minute);
QByteArray clockWrite(const QDateTime& time);

// The clock typed by hand: year, month, day, hour, minute. Every edit out of range adds its
// message and the checks go on; a text that is no number adds the conversion message and ends
// the checks. The command is set only when all five pass.
struct HandClock {
    QStringList errors;
    QByteArray command;
};
HandClock handClockWrite(const std::array<QString, 5>& texts);

// "Send" on the clock page: writes the clock when the port is open and tells the user. With
// the port closed it says that nothing was sent, never that the clock was set.
void sendSystemClock(TComps& comps);
void sendHandClock(const std::array<QString, 5>& texts, TComps& comps);

// ---- Counters ----

struct CounterSpec {
    char letter;           // "e", "f", "g"
    const char* confirmed; // shown once the relay reports the value written
};
// Kinds 1 (running hours), 2 (trip faults), 3 (start-ups).
const CounterSpec& counterSpec(int kind);
// The counter of `kind` as the relay last reported it.
int reportedCounter(const MainState& state, int kind);

// The counter write for the typed text: a text that is no number is refused with the
// conversion message, a negative number silently, a number above 65535 (two bytes) with
// "Value_Out_Of_Range Error!".
WriteCommand counterWrite(int kind, const QString& text);

// "Send" of a counter panel. On a refusal shows its message (if any) and returns false: the
// panel stays open. Otherwise writes the counter when the port is open, records the value to
// check and (re)starts the read-back check; returns true: the panel closes.
bool sendCounter(int kind, const QString& text, MainState& state, TComps& comps);

// ---- Fault record and reset ----

inline constexpr const char* ClearFaultsQuestion = "Fault Record will be deleted. Are you sure?";

// "Clear Fault Record": outside Site Tool Mode the access-code prompt first (`askCode` returns
// whether a code was accepted), then the question; "%" on Yes with the port open. True when
// it was written.
bool clearFaultRecord(MainState& state, TComps& comps, const std::function<bool()>& askCode);
// "Reset": "$" when the port is open, nothing else. True when it was written.
bool resetRelay(TComps& comps);

} // namespace zkfront
