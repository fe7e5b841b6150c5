/*
 * Turns a stored relay record into the text frames that write it back to a relay, and checks the
 * record before any frame is built. buildDownloadFrames fills only the slots of the selected
 * groups. It codes each field through small helpers: scaledRound for exact decimal scaling, list
 * lookups for coded texts, PackIOByte for the Boolean bytes and ioMapFrame for the I/O map.
 * checkDownload runs a Checker over the same groups and collects every refused field with its
 * stored text and a reason; refusalMessage joins them into one message. The builders refuse
 * nothing: a text they cannot read still yields a frame, which is why the check has to run first.
 */
#include "download_frames.h"

#include "link/protocol.h"
#include "logic/io_map.h"
#include "logic/relay_commands.h"
#include "logic/settings_writes.h"
#include "relay/calib.h"
#include "relay/conversions.h"
#include "relay/faults.h"

#include <algorithm>
#include <limits>

namespace records {

using zkfront::IntTo3ByteStr;

namespace {

// Only ASCII 0 to 9 count, so any other Unicode digit ends a number.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal text as mantissa x 10^exponent; false when it is none.
bool parseDecimal(const QString& input, __int128& mantissa, int& exponent)
{
    // Surrounding whitespace is dropped and one leading sign is taken, so "+2.5" parses, and
    // "-0.02" parses as mantissa -2 with exponent -2.
    const QString text = input.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    mantissa = 0;
    exponent = 0;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            // At most 20 digits, leading zeros included, keep the mantissa below 10^20, well
            // inside __int128, which is what the overflow bounds in scaledRound rely on.
            if (++digits > 20)
                return false;
            mantissa = mantissa * 10 + (c.unicode() - '0');
            if (point)
                --exponent;
        } else if (c == QLatin1Char('.') && !point) {
            // Only the first point counts; a second one falls to the break and then fails the
            // end-of-text test, so "1.2.3" is refused.
            point = true;
        } else {
            break;
        }
    }
    // A text of only a sign or a point, such as "-" or ".", has no digit and is refused; "5." and
    // ".5" are both taken.
    if (digits == 0)
        return false;
    // The exponent is the whole rest of the text after e or E, read by ParseInt and limited to
    // -30..30; "1.5e2" gives mantissa 15 and exponent -1 + 2 = 1.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int e = 0;
        if (!zkfront::ParseInt(text.mid(i + 1), e) || e > 30 || e < -30)
            return false;
        exponent += e;
        i = text.size();
    }
    // Anything left unread, such as trailing letters, refuses the whole text.
    if (i != text.size())
        return false;
    if (negative)
        mantissa = -mantissa;
    return true;
}

// Computes 10^n by repeated multiplication, and gives 1 when n is 0 or less; scaledRound never
// passes more than 35.
__int128 pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A field that the frame table reads as an integer (a fraction rounded half to even).
int integerOf(const RelayRecord& record, const char* field)
{
    // The result of scaledRound is ignored, so a text it cannot read leaves the value at 0.
    int value = 0;
    scaledRound(record.text(QLatin1String(field)), 1, 1, value);
    return value;
}

// The field times num/den, rounded as scaledRound does, and 0 for an unreadable text; a delay of
// "2.5" at 20/1 gives 50.
int scaledOf(const RelayRecord& record, const char* field, long long num, long long den)
{
    int value = 0;
    scaledRound(record.text(QLatin1String(field)), num, den, value);
    return value;
}

QString byteFrame(char letter, int value)
{
    // One frame is the command letter followed by IntTo3ByteStr of the value.
    return QLatin1Char(letter) + IntTo3ByteStr(value);
}

bool flag(const RelayRecord& record, const QString& field)
{
    return record.boolean(field);
}

int packFields(const RelayRecord& record, const std::array<const char*, 8>& names)
{
    // Bit n of the byte is the Boolean field names[n], so the first name is bit 0 and the last is
    // bit 7.
    return PackIOByte(flag(record, QLatin1String(names[0])), flag(record, QLatin1String(names[1])),
                      flag(record, QLatin1String(names[2])), flag(record, QLatin1String(names[3])),
                      flag(record, QLatin1String(names[4])), flag(record, QLatin1String(names[5])),
                      flag(record, QLatin1String(names[6])), flag(record, QLatin1String(names[7])));
}

// Map byte of relay `relay` (2 or 3): combinations 8..15 for the high byte, 0..7 for the low.
int mapByte(const RelayRecord& record, int relay, bool high)
{
    // Bit n is the field IO_R<relay>_ followed by the combination as four binary digits, most
    // significant first: relay 2, high byte, n 3 gives combination 11 and the field IO_R2_1011.
    bool bits[8];
    for (int n = 0; n < 8; ++n) {
        const int combination = (high ? 8 : 0) + n;
        QString name = QStringLiteral("IO_R%1_").arg(relay);
        for (int b = 3; b >= 0; --b)
            name += (combination >> b) & 1 ? QLatin1Char('1') : QLatin1Char('0');
        bits[n] = flag(record, name);
    }
    return PackIOByte(bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7]);
}

template <std::size_t N> int indexIn(const std::array<const char*, N>& list, const QString& text)
{
    // The first exact, case-sensitive match wins, and nothing is trimmed, so " 5min" is not found.
    for (std::size_t i = 0; i < N; ++i)
        if (text == QLatin1String(list[i]))
            return int(i);
    return -1;
}

} // namespace

int PackIOByte(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7)
{
    // With only b0 and b3 true, the result is 1 | 8 = 9.
    const bool bits[8] = {b0, b1, b2, b3, b4, b5, b6, b7};
    int value = 0;
    for (int n = 0; n < 8; ++n)
        if (bits[n])
            value |= 1 << n;
    return value;
}

int lineVoltageCode(int volts)
{
    // 0 and any unlisted voltage both code as 0, so the code alone cannot tell them apart;
    // checkDownload refuses the unlisted ones.
    switch (volts) {
    case 110:
        return 1;
    case 380:
        return 2;
    case 525:
        return 3;
    default:
        return 0;
    }
}

int resetDelayCode(const QString& text)
{
    // Any text outside the list gives -1, and buildDownloadFrames would still code that -1;
    // checkDownload refuses such a text before any frames are built.
    return indexIn(MinLoadResetDelays, text);
}

bool scaledRound(const QString& text, long long num, long long den, int& result)
{
    __int128 mantissa = 0;
    int exponent = 0;
    // A denominator of zero or less is refused before any division.
    if (den <= 0 || !parseDecimal(text, mantissa, exponent))
        return false;
    // Bounds that keep the products below 2^127; anything outside is no setting.
    if (exponent > 10 || exponent < -35 || num > 1000 || num < -1000 || den > 1000)
        return false;
    // With at most 20 digits, the worst cases stay below 2^127: 10^20 x 1000 x 10^10 for the
    // numerator and 1000 x 10^35 for the denominator.
    __int128 n = mantissa * num;
    __int128 d = den;
    // A positive exponent scales the numerator and a negative one the denominator, so the division
    // works on the exact decimal value: "0.25" at 1/1 becomes 25/100.
    if (exponent > 0)
        n *= pow10(exponent);
    else
        d *= pow10(-exponent);
    // Round half to even on the exact quotient.
    const bool negative = n < 0;
    // Rounding works on the magnitude and the sign is put back afterwards, so halves round
    // symmetrically: -2.5 gives -2, just as 2.5 gives 2.
    if (negative)
        n = -n;
    __int128 q = n / d;
    const __int128 twiceRest = 2 * (n % d);
    // Twice the remainder decides against the divisor: more than half rounds up, and exactly half
    // rounds up only an odd quotient. "3.5" gives 35/10, q 3 and twiceRest 10 equal to d, with q
    // odd, so 4; "2.5" stays 2.
    if (twiceRest > d || (twiceRest == d && (q & 1)))
        ++q;
    if (negative)
        q = -q;
    // A quotient outside the int range leaves result untouched and reports failure.
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return false;
    result = int(q);
    return true;
}

bool timerTicks(const QString& text, int& ticks)
{
    // A text shorter than seven characters cannot hold "h:nn:ss".
    if (text.size() < 7)
        return false;
    // Only the four digit positions are tested; the hour character and both separators may hold
    // anything.
    for (int pos : {2, 3, 5, 6}) // characters 3, 4, 6 and 7
        if (!isDigit(text[pos]))
            return false;
    const int minutes = text.mid(2, 2).toInt();
    const int seconds = text.mid(5, 2).toInt();
    // "0:05:30" gives 5 minutes and 30 seconds, so t is 330 and the result is 330 x
    // IOMapTicksPerSecond ticks; minutes above 59 are taken as they stand.
    const int t = 60 * minutes + seconds;
    ticks = t > 0 ? t * zkfront::IOMapTicksPerSecond : 0;
    return true;
}

int optionByte1(const RelayRecord& record)
{
    // Bits follow the list order, from S_AutoManualSwitch as bit 0 to S_RunStallDisable as bit 7.
    return packFields(record, {"S_AutoManualSwitch", "S_MinLoadDisable", "S_MinLoadAutoReset",
                               "S_UV_TripDisable", "S_FailsafeDisable", "S_UnbalDisable",
                               "S_PhaseRotationDisable", "S_RunStallDisable"});
}

int optionByte2(const RelayRecord& record)
{
    // The packing is the same as in optionByte1: S_EL_TripDisable is bit 0 and
    // S_ShortCircuitDisable is bit 7.
    return packFields(record, {"S_EL_TripDisable", "S_PTC_1_Disable", "S_PTC_2_Disable",
                               "S_PTC_3_Disable", "S_OV_TripDisable", "S_SinglePhaseDisable",
                               "S_EarthFaultDisable", "S_ShortCircuitDisable"});
}

int ioControlByte(const RelayRecord& record)
{
    // Bits 0 and 1 hold the position of the in-service text in InServiceOptions (0..3); a text not
    // in the list counts as 0.
    int value = std::max(0, indexIn(InServiceOptions, record.text(QStringLiteral("IO_Control_D"))));
    // Bits 2 and 3 are set only by the third entry of each extended list; any other text, listed
    // or not, leaves them clear.
    if (indexIn(ExtRelay2Options, record.text(QStringLiteral("IO_ExtRelay2"))) == 2)
        value |= 4;
    if (indexIn(ExtRelay3Options, record.text(QStringLiteral("IO_ExtRelay3"))) == 2)
        value |= 8;
    // Bits 4 to 7 are the four alarm fields in this order, set only by the exact text "True" and
    // not through record.boolean. Example: "Relay_3 and InService", relay 2 on "Trip" and IO_R3_ML
    // "True" give 2 | 4 | 64 = 70.
    const char* alarms[4] = {"IO_R3_PTC", "IO_R3_UB", "IO_R3_ML", "IO_R3_OL"};
    for (int i = 0; i < 4; ++i)
        if (record.text(QLatin1String(alarms[i])) == QLatin1String("True"))
            value |= 16 << i;
    return value;
}

QString ioMapFrame(const RelayRecord& record)
{
    // A timer text that timerTicks cannot read leaves its ticks at 0.
    int r2 = 0;
    int r3 = 0;
    timerTicks(record.text(QStringLiteral("IO_Relay2Timer")), r2);
    timerTicks(record.text(QStringLiteral("IO_Relay3Timer")), r3);
    // The frame is the I/O-map write character followed by nine triplets: each timer as its high
    // byte and then its low byte, relay 2's map bytes high then low, relay 3's, and finally the
    // control byte. A timer of 330 ticks goes as 1 and 74.
    QString frame(QLatin1Char(zkfront::protocol::IOMapWrite));
    for (int value :
         {r2 >> 8, r2 & 255, r3 >> 8, r3 & 255, mapByte(record, 2, true), mapByte(record, 2, false),
          mapByte(record, 3, true), mapByte(record, 3, false), ioControlByte(record)})
        frame += IntTo3ByteStr(value);
    return frame;
}

DownloadFrames buildDownloadFrames(const RelayRecord& record, const DownloadGroups& groups)
{
    // Slots of unselected groups stay empty strings, so each index names the same frame whatever
    // groups are chosen.
    DownloadFrames f;
    if (groups.settings) {
        f[0] = byteFrame('B', integerOf(record, "S_MaxLoadSetting"));
        f[1] = byteFrame('P', lineVoltageCode(integerOf(record, "S_LineVoltage")));
        f[2] = byteFrame('G', integerOf(record, "S_ThermalCurveClass"));
        // The factors turn the stored texts into the integers the frames carry: a minimum load of
        // "10" at 1/4 gives 2.5, which rounds half to even to 2, and a trip delay of "2.5" at 20/1
        // gives 50.
        f[3] = byteFrame('F', scaledOf(record, "S_MinLoadSetting", 1, 4));
        f[4] = byteFrame('V', scaledOf(record, "S_MinLoadTripDelay", 20, 1));
        // The reset delay goes as its list position, or as -1 when the text is not listed.
        f[5] = byteFrame('Z', resetDelayCode(record.text(QStringLiteral("S_MinLoadResetDelay"))));
        f[6] = byteFrame('S', integerOf(record, "S_UnbalTripLevel"));
        f[7] = byteFrame('T', scaledOf(record, "S_UnbalTripDelay", 20, 1));
        f[8] = byteFrame('J', scaledOf(record, "S_EL_TripLevel", 1, 10));
        f[9] = byteFrame('K', scaledOf(record, "S_EL_TripDelay", 1, 50));
        f[10] = byteFrame('U', scaledOf(record, "S_PTC_TripLevel", 1, 20));
        f[11] = byteFrame('Q', scaledOf(record, "S_PTC_TripDelay", 20, 1));
        f[12] = byteFrame('N', optionByte1(record));
        f[13] = byteFrame('O', optionByte2(record));
    }
    if (groups.calibration) {
        // Calibration values go unscaled, each read as an integer with any fraction rounded.
        f[14] = byteFrame('s', integerOf(record, "C_RelayModel"));
        f[15] = byteFrame('u', integerOf(record, "C_I_RedFactor"));
        f[16] = byteFrame('v', integerOf(record, "C_I_WhiteFactor"));
        f[17] = byteFrame('w', integerOf(record, "C_I_BlueFactor"));
        f[18] = byteFrame('x', integerOf(record, "C_EL_Gradient"));
        f[19] = byteFrame('y', integerOf(record, "C_V_Factor"));
        f[20] = byteFrame('z', integerOf(record, "C_PTC_Ref"));
    }
    if (groups.serial)
        f[21] =
            QLatin1Char('=') + zkfront::TzkCalib::PadTo8(record.text(QStringLiteral("R_SerNo")));
    if (groups.counters) {
        const char* counters[3] = {"L_RunHourCntr", "L_TripFaultCntr", "L_StartUpCntr"};
        // Counters e, f and g follow the order of the names; each is read as an integer, turned
        // back into a decimal string and passed to CounterTo6Digits.
        for (int i = 0; i < 3; ++i)
            f[22 + i] =
                QLatin1Char("efg"[i]) + zkfront::TzkFaults::CounterTo6Digits(
                                            QString::number(integerOf(record, counters[i])));
    }
    if (groups.ioMap)
        f[25] = ioMapFrame(record);
    return f;
}

// ---- The check before anything is sent ----

namespace {

class Checker {
public:
    // Holds a reference to the record, so the record must outlive the checker; checkDownload keeps
    // the checker only for the length of the call.
    explicit Checker(const RelayRecord& record) : record_(record) {}

    // Refusals are kept in the order the checks ran; no check stops the others, so all bad fields
    // of a record are listed together.
    QList<DownloadRefusal> refusals;

    QString text(const char* field) const { return record_.text(QLatin1String(field)); }
    void refuse(const char* field, const QString& reason)
    {
        // The value is read again from the record, so the message shows it exactly as stored,
        // untrimmed.
        refusals.append({QLatin1String(field), text(field), reason});
    }

    // A whole number; false (refused) when it is none or negative.
    bool whole(const char* field, int& value)
    {
        // ParseInt decides what counts as a whole number; negative numbers pass it and are refused
        // separately below.
        if (!zkfront::ParseInt(text(field), value)) {
            refuse(field, QStringLiteral("not a whole number"));
            return false;
        }
        if (value < 0) {
            refuse(field, QStringLiteral("negative"));
            return false;
        }
        return true;
    }
    // A whole number that the page write of the same value takes.
    void pageWrite(const char* field, const zkfront::WriteCommand& command)
    {
        // The command is built only to learn whether the page would refuse the text; nothing is
        // sent here.
        if (command.refused)
            refuse(field, QStringLiteral("out of range"));
    }
    // Runs in two stages: first the field must be a non-negative whole number, then the settings
    // page's write for that edit judges the range; a text that fails the first stage never reaches
    // the second.
    void setting(const char* field, int edit)
    {
        int v = 0;
        if (whole(field, v))
            pageWrite(field, zkfront::settingEditWrite(edit, text(field)));
    }
    // Works as setting does, but the range is judged by the calibration page's write.
    void calibration(const char* field, int edit)
    {
        int v = 0;
        if (whole(field, v))
            pageWrite(field, zkfront::calibrationWrite(edit, text(field)));
    }
    // Works as setting does, but the range is judged by the counter write of that kind.
    void counter(const char* field, int kind)
    {
        int v = 0;
        if (whole(field, v))
            pageWrite(field, zkfront::counterWrite(kind, text(field)));
    }
    // A delay in seconds, decimals allowed: 1 to 10 s, as the settings page and the relay take.
    void delay(const char* field)
    {
        int raw = 0;
        // Here scaledRound only proves that the text is a decimal number; its rounded value is not
        // used.
        if (!scaledRound(text(field), 1, 1, raw)) {
            refuse(field, QStringLiteral("not a number"));
            return;
        }
        // The range test uses the text itself, so "0.99" is refused while "1" and "10.0" pass.
        const double seconds = text(field).trimmed().toDouble();
        if (seconds < 1.0 || seconds > 10.0)
            refuse(field, QStringLiteral("out of range"));
    }
    void listed(const char* field, bool inList, const char* reason)
    {
        // The caller decides membership; this only records the reason when the value is not in the
        // list.
        if (!inList)
            refuse(field, QLatin1String(reason));
    }
    void timer(const char* field)
    {
        const QString t = text(field);
        int ticks = 0;
        if (!timerTicks(t, ticks)) {
            refuse(field, QStringLiteral("not a timer h:nn:ss"));
            return;
        }
        // The hour is not sent, so a timer with hours would reach the relay as another
        // value: the relay's timers go to 3000 s, as the I/O-map page's.
        const int hours = isDigit(t[0]) ? t[0].unicode() - '0' : 0;
        // Hours come only from a digit in the first character, and both sides are compared in
        // ticks: "1:00:00" counts 3600 s and "0:50:00" counts 3000 s against IOMapMaxSeconds.
        if (hours * 3600 * zkfront::IOMapTicksPerSecond + ticks >
            zkfront::IOMapMaxSeconds * zkfront::IOMapTicksPerSecond)
            refuse(field, QStringLiteral("out of range"));
    }

private:
    const RelayRecord& record_;
};

} // namespace

QList<DownloadRefusal> checkDownload(const RelayRecord& record, const DownloadGroups& groups)
{
    // Every check of each selected group runs even after a refusal, in the same field order that
    // buildDownloadFrames uses.
    Checker c(record);
    if (groups.settings) {
        c.setting("S_MaxLoadSetting", 1);
        int volts = 0;
        // The parsed number is turned back into text before the list lookup, so the stored
        // spelling only needs to parse to a listed voltage.
        if (c.whole("S_LineVoltage", volts))
            c.listed("S_LineVoltage", indexIn(LineVoltages, QString::number(volts)) >= 0,
                     "not one of 0, 110, 380, 525");
        c.setting("S_ThermalCurveClass", 3);
        c.setting("S_MinLoadSetting", 4);
        c.delay("S_MinLoadTripDelay");
        // The reset delay gets no number check: only an exact text from MinLoadResetDelays passes.
        c.listed("S_MinLoadResetDelay", resetDelayCode(c.text("S_MinLoadResetDelay")) >= 0,
                 "not a reset delay of the list");
        c.setting("S_UnbalTripLevel", 7);
        c.delay("S_UnbalTripDelay");
        c.setting("S_EL_TripLevel", 9);
        c.setting("S_EL_TripDelay", 10);
        c.setting("S_PTC_TripLevel", 11);
        c.delay("S_PTC_TripDelay");
    }
    if (groups.calibration) {
        // The second arguments go to calibrationWrite as its edit, and they do not follow frame
        // order.
        c.calibration("C_RelayModel", 8);
        c.calibration("C_I_RedFactor", 1);
        c.calibration("C_I_WhiteFactor", 2);
        c.calibration("C_I_BlueFactor", 3);
        c.calibration("C_EL_Gradient", 6);
        c.calibration("C_V_Factor", 4);
        c.calibration("C_PTC_Ref", 5);
    }
    if (groups.serial)
        c.calibration("R_SerNo", 9);
    if (groups.counters) {
        // Counter kinds 1 to 3 go with the counters in the order of frames e, f and g.
        c.counter("L_RunHourCntr", 1);
        c.counter("L_TripFaultCntr", 2);
        c.counter("L_StartUpCntr", 3);
    }
    if (groups.ioMap) {
        // The map bits and alarm flags are not checked, because any text codes as a set or a clear
        // bit.
        c.timer("IO_Relay2Timer");
        c.timer("IO_Relay3Timer");
        c.listed("IO_Control_D", indexIn(InServiceOptions, c.text("IO_Control_D")) >= 0,
                 "no in-service option");
        // A text outside its list would go as a cleared bit and still verify.
        c.listed("IO_ExtRelay2", indexIn(ExtRelay2Options, c.text("IO_ExtRelay2")) >= 0,
                 "no extended option of relay 2");
        c.listed("IO_ExtRelay3", indexIn(ExtRelay3Options, c.text("IO_ExtRelay3")) >= 0,
                 "no extended option of relay 3");
    }
    return c.refusals;
}

QString refusalMessage(const QList<DownloadRefusal>& refusals)
{
    QString text =
        QStringLiteral("This record cannot be downloaded. Nothing was sent to the relay.");
    // Each refusal adds one line of the form field = "value": reason under the heading.
    for (const DownloadRefusal& r : refusals)
        text += QStringLiteral("\n%1 = \"%2\": %3").arg(r.field, r.value, r.reason);
    return text;
}

} // namespace records
