/*
 * Turns settings and calibration entries into command bytes and sends them as acknowledged writes.
 * The builders look up a per-control EditSpec (letter, accepted range, scaling), parse the text
 * with ParseInt, and return either the letter plus its digit characters or a WriteCommand refusal.
 * The senders show refusals and ask the transmit question where needed. On an open port they write
 * the bytes, record them in MainState::LastCommand and clear AckReceived for TComps::Timer8.
 */
#include "logic/settings_writes.h"

#include "dialogs.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "relay/calib.h"
#include "relay/conversions.h"

#include <QTimer>

#include <algorithm>

namespace zkfront {

namespace {

// How a settings edit's number becomes the raw byte the relay stores.
enum class Scale { Text, Times20, Quarter, Tenth, Fiftieth, Div20 };

// Letter 0 marks an index with no edit; low and high bound the typed number before it is scaled.
struct EditSpec {
    char letter;
    int low;
    int high;
    Scale scale;
};

// ebSetting1..12; the lists 2 and 6 have no entry.
constexpr EditSpec SettingEdits[13] = {
    {},
    {'B', 10, 100, Scale::Text},
    {},
    {'G', 5, 35, Scale::Text},
    {'F', 20, 100, Scale::Quarter},
    {'V', 1, 10, Scale::Times20},
    {},
    {'S', 5, 50, Scale::Text},
    {'T', 1, 10, Scale::Times20},
    {'J', 50, 1000, Scale::Tenth},
    {'K', 100, 1000, Scale::Fiftieth},
    {'U', 100, 5100, Scale::Div20},
    {'Q', 1, 10, Scale::Times20},
};

// tbCalib1..9. The current corrections take 70 to 150 although their labels say 80.
constexpr EditSpec CalibrationEdits[10] = {
    {},
    {'u', 70, 150, Scale::Text},
    {'v', 70, 150, Scale::Text},
    {'w', 70, 150, Scale::Text},
    {'y', 70, 130, Scale::Text},
    {'z', 0, 63, Scale::Text},
    {'x', 80, 120, Scale::Text},
    {'A', 10, 100, Scale::Text},
    {'s', 0, 250, Scale::Text},
    {'=', 0, 99999999, Scale::Text},
};

// The only model numbers tbCalib8 accepts; the check is by membership, not by its 0 to 250 range.
constexpr int RelayModels[] = {0, 5, 10, 50, 100, 250};

QByteArray byteCommand(char letter, int value)
{
    // The value is rendered after the letter by IntTo3ByteStr.
    return QByteArray(1, letter) + IntTo3ByteStr(value).toLatin1();
}

// Worked values: Times20 turns 5 into 100. Quarter turns 30 into 7.5, rounded to 8. Tenth turns 55
// into 5.5, rounded to 6. Fiftieth turns 125 into 2.5, rounded to 2. Div20 truncates, so 110 gives
// 5 and 5100 gives 255.
int scaled(Scale scale, int v)
{
    switch (scale) {
    case Scale::Text:
        return v;
    case Scale::Times20:
        return v * 20;
    case Scale::Quarter:
        return roundHalfEven(v, 4);
    case Scale::Tenth:
        return roundHalfEven(v, 10);
    case Scale::Fiftieth:
        return roundHalfEven(v, 50);
    case Scale::Div20:
        return v / 20;
    }
    return v;
}

} // namespace

int roundHalfEven(long long num, long long den)
{
    // Rounds the magnitude and then restores the sign, so halves go to the even neighbour on both
    // sides: -10/4 gives -2, 10/4 gives 2 and 14/4 gives 4.
    const bool negative = num < 0;
    const long long n = negative ? -num : num;
    long long q = n / den;
    const long long twiceRest = 2 * (n % den);
    // Comparing twice the remainder with den avoids fractions: greater than den means more than
    // half, and equal means exactly half.
    if (twiceRest > den || (twiceRest == den && (q & 1)))
        ++q;
    return int(negative ? -q : q);
}

WriteCommand settingEditWrite(int edit, const QString& text)
{
    // Index 0 and the list indices 2 and 6 have letter 0, so they get the out-of-range refusal.
    if (edit < 1 || edit > 12 || SettingEdits[edit].letter == 0)
        return WriteCommand::refuse(QString::fromLatin1(OutOfRangeMessage));
    const EditSpec& spec = SettingEdits[edit];
    int v = 0;
    if (!ParseInt(text, v))
        return WriteCommand::refuse(NotAnIntegerMessage(text));
    if (v < spec.low || v > spec.high)
        return WriteCommand::refuse(QString::fromLatin1(OutOfRangeMessage));
    // Unscaled values are sent as the typed text through PadTo3, not as the parsed number.
    if (spec.scale == Scale::Text)
        return {QByteArray(1, spec.letter) + PadTo3(text).toLatin1(), {}, false};
    return {byteCommand(spec.letter, scaled(spec.scale, v)), {}, false};
}

WriteCommand settingListWrite(int list, int item)
{
    // Any list other than 2 is built as list 6.
    const char letter = list == 2 ? 'P' : 'Z';
    const int count = list == 2 ? 4 : 10;
    // An unselected list would put "00-" on the line.
    if (item < 0 || item >= count)
        return WriteCommand::refuse(QString::fromLatin1(NoSelectionMessage));
    return {byteCommand(letter, item), {}, false};
}

namespace {

// The reported option byte; a text that is no number cannot be modified bit by bit.
bool reportedByte(const QString& reported, int& byte, WriteCommand& refusal)
{
    if (!ParseInt(reported, byte)) {
        refusal = WriteCommand::refuse(NotAnIntegerMessage(reported));
        return false;
    }
    // Only the low eight bits of the reported value are kept.
    byte &= 0xFF;
    return true;
}

} // namespace

WriteCommand optionByteWrite(char letter, const QString& reported, const std::array<int, 8>& items)
{
    int byte = 0;
    WriteCommand refusal;
    if (!reportedByte(reported, byte, refusal))
        return refusal;
    // items[bit] drives bit `bit`: items {0,1,1,1,1,1,1,1} give 1 whatever byte was reported.
    for (int bit = 0; bit < 8; ++bit) {
        if (items[bit] == 0)
            byte |= 1 << bit;
        else
            byte &= ~(1 << bit);
    }
    return {byteCommand(letter, byte), {}, false};
}

WriteCommand extOptionBitWrite(int bit, const QString& reported, int item)
{
    int byte = 0;
    WriteCommand refusal;
    if (!reportedByte(reported, byte, refusal))
        return refusal;
    // Item 0 sets the bit and any other item clears it, as in optionByteWrite.
    if (item == 0)
        byte |= 1 << bit;
    else
        byte &= ~(1 << bit);
    return {byteCommand('.', byte), {}, false};
}

WriteCommand calibrationWrite(int edit, const QString& text)
{
    if (edit < 1 || edit > 9)
        return WriteCommand::refuse(QString::fromLatin1(OutOfRangeMessage));
    const EditSpec& spec = CalibrationEdits[edit];
    int v = 0;
    if (!ParseInt(text, v))
        return WriteCommand::refuse(NotAnIntegerMessage(text));
    bool accepted = v >= spec.low && v <= spec.high;
    // For edit 8, list membership replaces the range check entirely.
    if (edit == 8)
        accepted =
            std::find(std::begin(RelayModels), std::end(RelayModels), v) != std::end(RelayModels);
    if (!accepted)
        return WriteCommand::refuse(QString::fromLatin1(OutOfRangeMessage));
    // Only tbCalib9, whose range reaches eight digits, is padded to eight.
    const QString digits = edit == 9 ? TzkCalib::PadTo8(text) : TzkCalib::PadTo3(text);
    return {QByteArray(1, spec.letter) + digits.toLatin1(), {}, false};
}

bool sendAckedWrite(const QByteArray& command, MainState& state, TComps& comps)
{
    suite::SerialLink* port = comps.port();
    if (!port || !port->isOpen())
        return false;
    port->write(command);
    // LastCommand keeps the exact bytes that were written.
    state.LastCommand = QString::fromLatin1(command);
    state.AckReceived = false;
    // Enabling a running timer does not restart its interval.
    if (!comps.Timer8->isActive())
        comps.Timer8->start();
    return true;
}

bool askTransmit()
{
    return suite::Dialogs::confirm(QString::fromLatin1(TransmitQuestion));
}

WriteOutcome sendBuilt(const WriteCommand& command, MainState& state, TComps& comps)
{
    if (command.refused) {
        if (!command.refusal.isEmpty())
            suite::Dialogs::error(command.refusal);
        return WriteOutcome::Refused;
    }
    return sendAckedWrite(command.bytes, state, comps) ? WriteOutcome::Sent : WriteOutcome::NotOpen;
}

WriteOutcome confirmAndSend(const WriteCommand& command, MainState& state, TComps& comps)
{
    // A refused command skips the question, so its message shows at once.
    if (command.refused)
        return sendBuilt(command, state, comps);
    if (!askTransmit())
        return WriteOutcome::Declined;
    return sendBuilt(command, state, comps);
}

WriteOutcome calibrationEnter(int edit, const QString& text, MainState& state, TComps& comps)
{
    const WriteCommand command = calibrationWrite(edit, text);
    if (command.refused)
        return sendBuilt(command, state, comps);
    if (!askTransmit())
        return WriteOutcome::Declined;
    // The thermal capacity is stored after Yes and before sending, so it is kept even when
    // sendBuilt reports NotOpen.
    if (edit == 7)
        state.Calib.SetInitThermalCap(text);
    return sendBuilt(command, state, comps);
}

} // namespace zkfront
