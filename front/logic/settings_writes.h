// The settings and calibration writes of pages 1 and 2: the builders that turn a control's
// typed text or selection into the exact command bytes (or refuse it with the message to show),
// and the write that the relay acknowledges with ACK, resent by TComps::Timer8 until it does.
#pragma once

#include "dialogs.h"

#include <QByteArray>
#include <QString>
#include <Qt>

#include <array>
#include <exception>

namespace zkfront {

struct MainState;
class TComps;

// Messages of the writes.
inline constexpr const char* OutOfRangeMessage = "Value_Out_Of_Range Error!";
inline constexpr const char* TransmitQuestion = "Transmit data to relay?";
inline constexpr const char* NoSelectionMessage = "No item selected! Nothing was sent.";
// Shown in the page-message panel when a write stops because the port is closed.
inline constexpr const char* NotSentMessage = "Com port not open! Nothing was sent to the relay.";

// A built command: the bytes to write, or the reason it is refused. A refusal with an empty
// message is silent.
struct WriteCommand {
    QByteArray bytes;
    QString refusal;
    bool refused = false;

    static WriteCommand refuse(const QString& message) { return {{}, message, true}; }
};

// num / den rounded to the nearest integer, an exact half to the even neighbour (den > 0).
int roundHalfEven(long long num, long long den);

// ebSetting1..12 (not the lists 2 and 6): range check, scaling and the four bytes.
WriteCommand settingEditWrite(int edit, const QString& text);
// ebSetting2 ("P") and ebSetting6 ("Z") with the selected item; no selection is refused.
WriteCommand settingListWrite(int list, int item);
// "N" or "O": all eight bits from their lists (item 0 sets the bit, anything else clears it),
// over the byte the relay last reported.
WriteCommand optionByteWrite(char letter, const QString& reported, const std::array<int, 8>& items);
// ".": only `bit` (0 or 1) from its list; the other bits as last reported.
WriteCommand extOptionBitWrite(int bit, const QString& reported, int item);
// tbCalib1..9: range check (the model number from its list) and the bytes.
WriteCommand calibrationWrite(int edit, const QString& text);

// Writes an acknowledged command when the port is open: remembers it as LastCommand, clears
// AckReceived and arms the resend timer (left running when it runs). False when the port is
// closed: nothing is written, remembered or repeated. A failing write throws SerialError.
bool sendAckedWrite(const QByteArray& command, MainState& state, TComps& comps);

// What a page handler did with one Enter.
enum class WriteOutcome { Refused, Declined, NotOpen, Sent };

// The whole Enter of a settings edit or list: shows the refusal, or asks "Transmit data to
// relay?" and sends on Yes.
WriteOutcome confirmAndSend(const WriteCommand& command, MainState& state, TComps& comps);
// The option lists ask before they read the reported byte: `build` runs after a Yes.
template <class Build> WriteOutcome askThenSend(Build&& build, MainState& state, TComps& comps);
// The Enter of calibration edit `edit` with its text: check, ask, keep the initial thermal
// capacity (tbCalib7) whether or not the port is open, send.
WriteOutcome calibrationEnter(int edit, const QString& text, MainState& state, TComps& comps);

// Return and keypad Enter: the key that sends a value.
inline bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Runs a command handler; a port error it raises is shown in an error box and the program
// goes on.
template <class F> void showErrors(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
}

// Implementation detail of askThenSend.
bool askTransmit();
WriteOutcome sendBuilt(const WriteCommand& command, MainState& state, TComps& comps);

template <class Build> WriteOutcome askThenSend(Build&& build, MainState& state, TComps& comps)
{
    if (!askTransmit())
        return WriteOutcome::Declined;
    return sendBuilt(build(), state, comps);
}

} // namespace zkfront
