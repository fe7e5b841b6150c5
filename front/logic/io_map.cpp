/*
 * Converts between the I/O map editor's values and the relay's wire format. ioMapFrame turns each
 * timer into ticks (seconds × 20) split into high and low bytes. It packs them with both relays'
 * 16-bit combination maps and the control byte into nine three-digit triplets after '>'.
 * setIORecord reads the relay's digits back into an IOMapRecord triplet by triplet, and
 * editorFromRecord turns that record into editor values. timerLabel and timerText format slider
 * seconds for the page and for the stored record.
 */
#include "logic/io_map.h"

#include "relay/conversions.h"

#include <QLocale>
#include <QRegularExpression>

namespace zkfront {

// Boxes 0 and 3 set give 1 + 8 = 9.
int mapLowByte(const std::array<bool, IOMapCombinations>& boxes)
{
    int byte = 0;
    for (int n = 0; n < 8; ++n)
        if (boxes[n])
            byte |= 1 << n;
    return byte;
}

int mapHighByte(const std::array<bool, IOMapCombinations>& boxes)
{
    int byte = 0;
    for (int n = 0; n < 8; ++n)
        if (boxes[8 + n])
            byte |= 1 << n;
    return byte;
}

int controlByte(const IOMapEditor& e)
{
    // Bits 0-1 hold the in-service option 0..3.
    int c = e.inService;
    // Option index 1 is the default and adds nothing; index 2 sets bit 2 for relay 2 or bit 3 for
    // relay 3. inService 1, r2Option 2, r3Option 1 and the PTC alarm give 1 + 4 + 16 = 21.
    if (e.r3Option != 0 || e.r2Option != 0) {
        if (e.r2Option > 0)
            c += (e.r2Option - 1) * 4;
        if (e.r3Option > 0)
            c += (e.r3Option - 1) * 8;
        for (int i = 0; i < 4; ++i)
            if (e.alarms[i])
                c |= 1 << (4 + i);
    }
    return c;
}

WriteCommand ioMapFrame(const IOMapEditor& e)
{
    // 125 s gives 2500 ticks, sent as 2500 / 256 = 9 and 2500 % 256 = 196.
    const int t2 = e.r2Seconds * IOMapTicksPerSecond;
    const int t3 = e.r3Seconds * IOMapTicksPerSecond;
    const int control = controlByte(e);
    const int bytes[9] = {t2 / 256,          t2 % 256,          t3 / 256,
                          t3 % 256,          mapHighByte(e.r2), mapLowByte(e.r2),
                          mapHighByte(e.r3), mapLowByte(e.r3),  control};
    // An unselected option (-1) gets its own message before the generic range check.
    if (e.inService < 0 || e.inService > 3)
        return WriteCommand::refuse(QString::fromLatin1(IOMapNoInServiceMessage));
    QByteArray frame(1, '>');
    for (int b : bytes) {
        // A single byte out of range refuses the whole frame, for example a negative timer or a
        // timer above 65535 ticks.
        if (b < 0 || b > 255)
            return WriteCommand::refuse(QString::fromLatin1(OutOfRangeMessage));
        frame += IntTo3ByteStr(b).toLatin1();
    }
    // 1 + 9 × 3 = 28 characters.
    return {frame, {}, false};
}

namespace {

bool isDigit(QByteArrayView d, int at)
{
    // A position past the end counts as no digit, so a short report just skips the incomplete
    // groups.
    return at < d.size() && d[at] >= '0' && d[at] <= '9';
}

// The group at 0-based position `at`: valid when its first digit is 0..2 and the others are
// digits. `firstAny` lets the first digit run to 9 (the control byte).
bool group(QByteArrayView d, int at, int& value, bool firstAny = false)
{
    if (!isDigit(d, at) || !isDigit(d, at + 1) || !isDigit(d, at + 2))
        return false;
    if (!firstAny && d[at] > '2')
        return false;
    // Ordinary groups run up to 299 and the control group up to 999; callers reduce them with %
    // 256, so "260" becomes 4.
    value = (d[at] - '0') * 100 + (d[at + 1] - '0') * 10 + (d[at + 2] - '0');
    return true;
}

} // namespace

void setIORecord(IOMapRecord& r, QByteArrayView d)
{
    int v = 0;
    // Triplet k starts at digit 3k, in the same order as the frame.
    if (group(d, 12, v))
        r.R2MapHi = v % 256;
    if (group(d, 15, v))
        r.R2MapLo = v % 256;
    if (group(d, 18, v))
        r.R3MapHi = v % 256;
    if (group(d, 21, v))
        r.R3MapLo = v % 256;
    if (group(d, 24, v, true))
        r.IOControl = v % 256;
    int hi = 0, lo = 0;
    // A timer is taken only when both of its triplets are valid: "009" and "196" give 2500.
    if (group(d, 0, hi) && group(d, 3, lo))
        r.R2Timer = hi * 256 + lo;
    if (group(d, 6, hi) && group(d, 9, lo))
        r.R3Timer = hi * 256 + lo;
}

int sliderSeconds(int ticks)
{
    // Per the header's rounding, 2510 ticks (125.5 s) gives 126 and 2530 (126.5 s) gives 126; the
    // result is clamped to 0..3000.
    return qBound(0, roundHalfEven(ticks, IOMapTicksPerSecond), IOMapMaxSeconds);
}

IOMapEditor editorFromRecord(const IOMapRecord& r)
{
    IOMapEditor e;
    for (int k = 0; k < 8; ++k) {
        e.r2[k] = (r.R2MapLo >> k) & 1;
        e.r2[8 + k] = (r.R2MapHi >> k) & 1;
        e.r3[k] = (r.R3MapLo >> k) & 1;
        e.r3[8 + k] = (r.R3MapHi >> k) & 1;
    }
    e.inService = r.IOControl & 3;
    // An extended option is in force only while the relay's map is empty.
    e.r2Option = (r.R2MapLo || r.R2MapHi) ? 0 : ((r.IOControl >> 2) & 1 ? 2 : 1);
    e.r3Option = (r.R3MapLo || r.R3MapHi) ? 0 : ((r.IOControl >> 3) & 1 ? 2 : 1);
    for (int i = 0; i < 4; ++i)
        e.alarms[i] = (r.IOControl >> (4 + i)) & 1;
    e.r2Seconds = sliderSeconds(r.R2Timer);
    e.r3Seconds = sliderSeconds(r.R3Timer);
    return e;
}

QString timerLabel(int seconds)
{
    // The trailing space is part of the label text.
    return QStringLiteral("%1 min %2 sec ").arg(seconds / 60).arg(seconds % 60);
}

namespace {

// The separator the system puts between hours and minutes.
QString timeSeparator()
{
    // The system short time format decides the separator: "HH:mm" gives ":" and "h.mm AP" gives
    // ".".
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    const qsizetype h = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    if (h >= 0) {
        qsizetype i = h;
        while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
            ++i;
        const qsizetype m = format.indexOf(u'm', i);
        // When no hour letter is found, or 'm' follows the hours directly, the fallback ":" is
        // used.
        if (m > i)
            return format.mid(i, m - i);
    }
    return QStringLiteral(":");
}

} // namespace

QString timerText(int seconds)
{
    // Time of day 0 hours, seconds div 60 minutes (a day holds the 50 min of the slider).
    const QString sep = timeSeparator();
    // 125 s gives "0:02:05"; the slider's 3000 s gives "0:50:00".
    return QStringLiteral("0") + sep +
           QStringLiteral("%1").arg(seconds / 60, 2, 10, QLatin1Char('0')) + sep +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace zkfront
