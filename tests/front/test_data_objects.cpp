/*
 * Tests the relay data objects, which take a command letter with a three-character digit triplet
 * and turn it into display texts or numbers: process values, settings, calibration, clock, address
 * and fault records. Each object's fields sit in a Field table that pairs a letter with its getter
 * and initial text. checkTripletCases builds a fresh object per case, decodes an optional prior
 * triplet and then the tested one, and compares that letter's field. A refused triplet therefore
 * shows up as the prior value, while an accepted one shows its scaled value. The only state shared
 * across tests is Qt's default locale, which ScopedLocale sets for the duration of a scope and
 * restores afterwards.
 */
#include "relay/calib.h"
#include "relay/conversions.h"
#include "relay/dp.h"
#include "relay/faults.h"
#include "relay/prosess.h"
#include "relay/rtc.h"
#include "relay/settings.h"

#include <QLocale>

#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// Sets the default locale for one test and puts the previous one back.
class ScopedLocale {
public:
    // previous_ is a member, so it is default-constructed before this body runs and captures the
    // old default locale before setDefault replaces it.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Scopes nest cleanly only if they close in reverse order, as the inner block in
    // CurrentAmpsThreeSignificantDigits does.
    ~ScopedLocale() { QLocale::setDefault(previous_); }

private:
    // A default-constructed QLocale is a copy of the default locale in effect when it is made.
    QLocale previous_;
};

// English formats decimals with a point and German with a comma; the locale tests compare the same
// value under both.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

QString q(const char* text) {
    return QString::fromUtf8(text);
}

// A triplet case: `prior` (if any) is decoded first, so a dropped value shows as the prior
// one. Digits may hold '\0' or non-digits for ill-formed fields.
struct TripletCase {
    char letter;
    const char* prior; // nullptr: start from the initial value
    // Only the first three bytes are read. "\0\0\0" stands for a triplet of NUL characters, not an
    // empty field.
    const char* digits;
    const char* expected;
};

// The three characters are read without a length check, so every digits string must hold at least
// three characters.
template <typename Object> void decode(Object& o, char letter, const char* d) {
    o.Decode(letter, d[0], d[1], d[2]);
}

// A field of a text object by its letter, with its initial text.
template <typename Object> struct Field {
    char letter;
    // std::function can hold a pointer to a const member function such as &TzkProsess::IRed and
    // calls it on the object it is given.
    std::function<QString(const Object&)> get;
    const char* initial;
};

// Does a linear search; the first entry with a matching letter wins.
template <typename Object>
QString fieldOf(const std::vector<Field<Object>>& fields, const Object& o, char letter) {
    for (const auto& f : fields)
        if (f.letter == letter)
            return f.get(o);
    // A letter missing from the table is a non-fatal failure, and the empty result then also fails
    // the caller's comparison.
    ADD_FAILURE() << "no field " << letter;
    return {};
}

// Decodes `prior` (if any), then `digits`, and checks the letter's field.
template <typename Object>
void checkTripletCases(const std::vector<Field<Object>>& fields, const TripletCase* begin,
                       const TripletCase* end) {
    for (const TripletCase* c = begin; c != end; ++c) {
        // A new object for each case keeps one case's decoded values from leaking into the next.
        Object o;
        if (c->prior)
            decode(o, c->letter, c->prior);
        decode(o, c->letter, c->digits);
        EXPECT_EQ(fieldOf(fields, o, c->letter), q(c->expected))
            << c->letter << " " << (c->prior ? c->prior : "-") << " -> " << c->digits;
    }
}

// ---- TzkProsess ----------------------------------------------------------------------------

const std::vector<Field<TzkProsess>> ProsessFields{
    {'A', &TzkProsess::ThermalCapRemaining, "0000"},
    {'C', &TzkProsess::IRed, "0000"},
    {'D', &TzkProsess::IWhite, "0000"},
    {'E', &TzkProsess::IBlue, "0000"},
    {'F', &TzkProsess::MinLoadSetting, "00"},
    {'H', &TzkProsess::VoltageRaw, "0000"},
    {'I', &TzkProsess::EarthLeakage, "0000"},
    {'L', &TzkProsess::TripFlags1, "00"},
    {'M', &TzkProsess::TripFlags2, "00"},
    {'R', &TzkProsess::Unbalance, "000"},
    {'W', &TzkProsess::PTC3, "0000"},
    {'X', &TzkProsess::PTC2, "0000"},
    {'Y', &TzkProsess::PTC1, "0000"},
    {'a', &TzkProsess::AlarmFlags1, "00"},
    {'b', &TzkProsess::AlarmFlags2, "00"},
    {'c', &TzkProsess::DigitalInputs, "00000"},
    {'l', &TzkProsess::RelayStatus, "00"},
    {'s', &TzkProsess::RelayModel, "000"},
};

// Some fields start as zero texts of fixed widths (four, three, two or five digits). With no
// current decoded, CalcTripTime returns a single mark character instead of a number.
TEST(Prosess, InitialValues) {
    const TzkProsess p;
    for (const auto& f : ProsessFields)
        EXPECT_EQ(f.get(p), q(f.initial)) << f.letter;
    EXPECT_EQ(p.MaxPhaseCurrent(), "0");
    EXPECT_EQ(p.CalcTripTime("0000"), QString(QChar(0x00EC)));
    EXPECT_FALSE(p.AlarmWithoutTrip());
}

// Each case is decoded into a fresh object, and the accepted value is scaled according to its
// letter. 'C'/'D'/'E'/'F' multiply by 4 (255 -> 1020), 'I' by 10 and 'W'/'X'/'Y' by 20. 'A' shows
// 100 minus the byte, so 120 -> -20. Bytes above 255 wrap mod 256 (300 -> 44 -> 176). An
// ill-formed triplet counts as 0 and overwrites the prior value, so 'A' becomes 100 and 'Y'
// becomes 0. 'c' shows its low five bits (19 -> 10011).
TEST(Prosess, DecodeScalesAndAcceptsEveryValue) {
    const TripletCase cases[] = {
        {'A', nullptr, "120", "-20"},   {'A', nullptr, "095", "5"},
        {'A', "050", "0x5", "100"},     {'A', "050", "\0\0\0", "100"},
        {'C', nullptr, "255", "1020"},  {'C', "100", "256", "0"},
        {'C', nullptr, "300", "176"},   {'D', nullptr, "001", "4"},
        {'E', nullptr, "250", "1000"},  {'F', nullptr, "026", "104"},
        {'H', nullptr, "123", "123"},   {'I', nullptr, "025", "250"},
        {'L', nullptr, "128", "128"},   {'M', nullptr, "064", "64"},
        {'R', nullptr, "017", "17"},    {'W', nullptr, "255", "5100"},
        {'X', nullptr, "005", "100"},   {'Y', "005", "a05", "0"},
        {'a', nullptr, "003", "3"},     {'b', nullptr, "255", "255"},
        {'c', nullptr, "019", "10011"}, {'c', "019", "x19", "00000"},
        {'l', nullptr, "015", "15"},    {'s', nullptr, "251", "251"},
        {'s', "025", "\0\0\0", "0"},
    };
    checkTripletCases(ProsessFields, std::begin(cases), std::end(cases));
}

// The copy taken before the unknown letters is the reference; each field must still match it
// afterwards, so no letter outside the table writes anything.
TEST(Prosess, UnknownLetterChangesNothing) {
    TzkProsess p;
    decode(p, 'C', "030");
    const TzkProsess before = p;
    for (char letter : {'B', 'G', 'e', '=', '\0', '@'})
        decode(p, letter, "123");
    for (const auto& f : ProsessFields)
        EXPECT_EQ(f.get(p), f.get(before)) << f.letter;
}

// Only the low five bits are shown, most significant first. For example, 261 = 256 + 5 gives
// 00101, and 224 has its set bits above bit 4, so it gives 00000.
TEST(Prosess, BitsTextShowsBitsFourToZero) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{19, "10011"}, {261, "00101"}, {0, "00000"},
                 {31, "11111"}, {224, "00000"}, {-1, "11111"}};
    for (const auto& c : cases)
        EXPECT_EQ(TzkProsess::BitsText(c.value), q(c.text)) << c.value;
}

// AlarmWithoutTrip holds when some alarm bit other than bit 0 of the first alarm byte is set and
// neither trip byte has a bit set. CoolingCondition holds when bit 0 of the first trip byte is
// set, bit 0 of the first alarm byte is clear, and the remaining capacity is at most 70. For
// example, used 030 leaves 70 and cools, while used 029 leaves 71 and does not.
TEST(Prosess, AlarmAndCoolingConditions) {
    struct Case {
        const char* alarm1;
        const char* alarm2;
        const char* trip1;
        const char* trip2;
        const char* capUsed; // "A": remaining = 100 - used
        bool alarmWithoutTrip;
        bool cooling;
    } cases[] = {
        {"001", "000", "000", "000", "050", false, false}, // in service only is no alarm
        {"002", "000", "000", "000", "050", true, false},
        {"000", "001", "000", "000", "050", true, false},
        {"002", "000", "001", "000", "050", false, true},
        {"002", "000", "000", "064", "050", false, false},
        {"000", "000", "001", "000", "030", false, true},  // 70 % remaining
        {"000", "000", "001", "000", "029", false, false}, // 71 % remaining
        {"001", "000", "001", "000", "090", false, false}, // still in service
        {"000", "000", "002", "000", "090", false, false}, // not an over-current trip
    };
    for (const auto& c : cases) {
        TzkProsess p;
        decode(p, 'a', c.alarm1);
        decode(p, 'b', c.alarm2);
        decode(p, 'L', c.trip1);
        decode(p, 'M', c.trip2);
        decode(p, 'A', c.capUsed);
        EXPECT_EQ(p.AlarmWithoutTrip(), c.alarmWithoutTrip)
            << c.alarm1 << c.alarm2 << c.trip1 << c.trip2;
        EXPECT_EQ(p.CoolingCondition(), c.cooling) << c.alarm1 << c.trip1 << " used " << c.capUsed;
    }
}

// The trip time is the curve class times the remaining capacity over 100, where remaining is 100
// minus 'A'. For example, used 055 leaves 45, and class 10 gives 4.5, which rounds to 4. A current
// of 025 (100 %) is not an overload and gives the no-trip mark.
TEST(Prosess, CalcTripTime) {
    const struct {
        const char* current; // "C" digits; "D" and "E" stay 0
        const char* capUsed;
        const char* curveClass;
        const char* result;
    } cases[] = {
        {"025", "000", "10", "\u00EC"}, // 100 % is no overload
        {"026", "000", "0000", "0"},    // no settings reply yet
        {"026", "055", "10", "4"},      // 4.5 rounds to even
        {"026", "045", "10", "6"},      // 5.5 rounds to even
        {"026", "075", "10", "2"},      // 2.5
        {"026", "065", "10", "4"},      // 3.5
        {"026", "150", "10", "-5"},     // negative remaining capacity
        {"255", "000", "35", "35"},
    };
    for (const auto& c : cases) {
        TzkProsess p;
        decode(p, 'C', c.current);
        decode(p, 'A', c.capUsed);
        EXPECT_EQ(p.CalcTripTime(q(c.curveClass)), q(c.result))
            << c.current << " used " << c.capUsed << " class " << c.curveClass;
    }
}

// The maximum is 'D' at 30 x 4 = 120. Since 'C' alone (40 %) is no overload, a real trip time
// shows that CalcTripTime uses the highest phase.
TEST(Prosess, MaxPhaseCurrentTakesAnyPhase) {
    TzkProsess p;
    decode(p, 'C', "010");
    decode(p, 'D', "030");
    decode(p, 'E', "020");
    EXPECT_EQ(p.MaxPhaseCurrent(), "120");
    EXPECT_NE(p.CalcTripTime("10"), QString(TzkProsess::NoTripMark));
}

struct AmpsCase {
    const char* percent;
    const char* maxLoad;
    const char* model;
    const char* english;
    const char* german;
};

// The amperes are percent x max load x model / 10000, rounded to three significant digits. For
// example, 123 x 90 x 110 / 10000 = 121.77 shows as 122.00. Values below 1000 keep two decimals.
// At 1000 and above the result is in exponent form without trailing zeros: 400 x 100 x 255 / 10000
// = 1020 -> 1.02E3, and 1020 x 100 x 255 / 10000 = 2601 -> 2.6E3.
TEST(Prosess, CurrentAmpsThreeSignificantDigits) {
    const AmpsCase cases[] = {
        {"104", "100", "25", "26.00", "26,00"},
        {"123", "90", "110", "122.00", "122,00"}, // 121.77 to three digits
        {"400", "100", "255", "1.02E3", "1,02E3"},
        {"0000", "0000", "000", "0.00", "0,00"},
        {"104", "100", "0", "0.00", "0,00"},
        {"1020", "100", "255", "2.6E3", "2,6E3"},
        {"100", "100", "100", "100.00", "100,00"},
        {"1000", "100", "100", "1E3", "1E3"},
        {"3998", "100", "25", "1E3", "1E3"}, // 999.5 rounds up to one thousand
        {"4", "10", "25", "0.10", "0,10"},
        {"1", "10", "1", "0.00", "0,00"},
        {"8", "100", "125", "10.00", "10,00"},
        {"1020", "100", "250", "2.55E3", "2,55E3"},
    };
    // The English scope closes before the German one opens, so the German ScopedLocale saves and
    // later restores the test's original default.
    for (const auto& c : cases) {
        {
            ScopedLocale locale(English);
            EXPECT_EQ(TzkProsess::CurrentAmps(q(c.percent), q(c.maxLoad), q(c.model)), q(c.english))
                << c.percent << " " << c.maxLoad << " " << c.model;
        }
        ScopedLocale locale(German);
        EXPECT_EQ(TzkProsess::CurrentAmps(q(c.percent), q(c.maxLoad), q(c.model)), q(c.german))
            << c.percent << " " << c.maxLoad << " " << c.model;
    }
}

// Shorter texts are left-padded with zeros to four characters; any text longer than four becomes
// "0000".
TEST(Prosess, PadTo4) {
    EXPECT_EQ(TzkProsess::PadTo4("5"), "0005");
    EXPECT_EQ(TzkProsess::PadTo4("1020"), "1020");
    EXPECT_EQ(TzkProsess::PadTo4("12345"), "0000");
    EXPECT_EQ(TzkProsess::PadTo4("-20"), "000-");
}

// The class copies of the shared encoders must be the shared encoders (a copy that calls
// itself by its short name would recurse).
TEST(Encoders, ClassCopiesAgreeWithTheSharedOnes) {
    // The inputs include values that do not fit in three digits, a negative number and non-numeric
    // text, so any difference between the copies shows up.
    for (const char* text : {"7", "255", "1000", "-3", "abc"}) {
        const QString t = q(text);
        EXPECT_EQ(TzkProsess::PadTo3(t), PadTo3(t));
        EXPECT_EQ(TzkSettings::PadTo3(t), PadTo3(t));
        EXPECT_EQ(TzkCalib::PadTo3(t), PadTo3(t));
        EXPECT_EQ(TzkFaults::PadTo3(t), PadTo3(t));
    }
    // These integers include values above 255 and a negative one.
    for (int v : {0, 9, 255, 1000, -5}) {
        EXPECT_EQ(TzkSettings::IntTo3ByteStr(v), IntTo3ByteStr(v));
        EXPECT_EQ(TzkDP::IntTo3ByteStr(v), IntTo3ByteStr(v));
    }
}

// ---- TzkSettings ---------------------------------------------------------------------------

const std::vector<Field<TzkSettings>> SettingsFields{
    {'B', &TzkSettings::MaxLoadSetting, "0000"},    {'F', &TzkSettings::MinLoadSetting, "0000"},
    {'G', &TzkSettings::ThermalCurveClass, "0000"}, {'J', &TzkSettings::ELTripLevel, "0000"},
    {'K', &TzkSettings::ELTripDelay, "0000"},       {'N', &TzkSettings::OptionBits1, "0000"},
    {'O', &TzkSettings::OptionBits2, "0000"},       {'.', &TzkSettings::ExtOptionBits, "0000"},
    {'P', &TzkSettings::LineVoltage, "0000"},       {'Q', &TzkSettings::PTCTripDelay, "0000"},
    {'S', &TzkSettings::UnbalTripLevel, "0000"},    {'T', &TzkSettings::UnbalTripDelay, "0000"},
    {'U', &TzkSettings::PTCTripLevel, "0000"},      {'V', &TzkSettings::MinLoadTripDelay, "0000"},
    {'Z', &TzkSettings::MinLoadResetDelay, "0000"},
};

// Every setting starts as "0000", and the line voltage text parses to 0.
TEST(Settings, InitialValues) {
    const TzkSettings s;
    for (const auto& f : SettingsFields)
        EXPECT_EQ(f.get(s), q(f.initial)) << f.letter;
    EXPECT_EQ(s.LineVoltage().toInt(), 0);
}

// An out-of-range or ill-formed triplet leaves the field unchanged. 'B' keeps 50 for 009, 101 and
// x10, but accepts 010 and 100. 'F' is scaled by 4 and refuses 026. 'G' accepts 035 and refuses
// 004 and 036. 'J' is scaled by 10 and accepts from 005. 'U' is scaled by 20 and accepts 005 to
// 255. The option bytes instead overwrite: an ill-formed triplet gives 0, and 300 gives 44. 'P'
// and 'Z' map codes to texts, with 'P' 000 giving 0.
TEST(Settings, DecodeKeepsOldValueOutsideTheRange) {
    // The float-valued delays are formatted with the locale's decimal sign, so English fixes it as
    // a point.
    ScopedLocale locale(English);
    // Integer fields; the option bytes take the byte mod 256.
    const TripletCase cases[] = {
        {'B', "050", "009", "50"},      {'B', nullptr, "010", "10"},
        {'B', "050", "101", "50"},      {'B', "050", "x10", "50"},
        {'B', nullptr, "100", "100"},   {'F', nullptr, "005", "20"},
        {'F', "005", "026", "20"},      {'F', nullptr, "025", "100"},
        {'G', "010", "004", "10"},      {'G', nullptr, "035", "35"},
        {'G', "010", "036", "10"},      {'G', "010", "\0\0\0", "10"},
        {'J', nullptr, "100", "1000"},  {'J', "050", "004", "500"},
        {'J', nullptr, "005", "50"},    {'U', nullptr, "255", "5100"},
        {'U', "255", "256", "5100"},    {'U', nullptr, "005", "100"},
        {'U', "010", "004", "200"},     {'S', nullptr, "005", "5"},
        {'S', "010", "051", "10"},      {'N', "255", "x01", "0"},
        {'O', "255", "\0\0\0", "0"},    {'.', nullptr, "003", "3"},
        {'N', nullptr, "300", "44"},    {'P', "002", "004", "380"},
        {'P', nullptr, "003", "525"},   {'P', "002", "000", "0"},
        {'P', "003", "?00", "0"},       {'P', nullptr, "001", "110"},
        {'Z', "007", "010", "1hr"},     {'Z', nullptr, "007", "1hr"},
        {'Z', "007", "a07", "Manual"},  {'Z', nullptr, "009", "6hr"},
        {'Z', nullptr, "001", "10sec"},
    };
    checkTripletCases(SettingsFields, std::begin(cases), std::end(cases));

    // Delays: the range test and the text are those of the 32-bit float.
    const TripletCase delays[] = {
        {'K', nullptr, "003", "150"},
        {'K', nullptr, "020", "1000"},
        {'K', "003", "001", "150"},
        {'K', "003", "021", "150"},
        {'K', "003", "x03", "150"},
        {'Q', nullptr, "200", "10"},
        {'Q', "030", "201", "1.5"},
        {'Q', "030", "019", "1.5"},
        {'Q', nullptr, "020", "1"},
        {'T', nullptr, "030", "1.5"},
        {'V', nullptr, "150", "7.5"},
        {'V', "030", "\0\0\0", "1.5"},
        {'Q', nullptr, "021", "1.04999995231628"},
        {'T', nullptr, "022", "1.10000002384186"},
    };
    // 'K' is scaled by 50 and accepts 002 to 020. 'Q', 'T' and 'V' are scaled by 0.05 with 020 to
    // 200 accepted, so 030 -> 1.5. For example, 21 x 0.05 held in a 32-bit float is printed as
    // 1.04999995231628.
    checkTripletCases(SettingsFields, std::begin(delays), std::end(delays));
}

// German must change only the decimal sign; ELTripDelay shows 1000 without a group separator.
TEST(Settings, DelayTextsUseTheLocaleSeparator) {
    ScopedLocale locale(German);
    TzkSettings s;
    decode(s, 'Q', "030");
    decode(s, 'T', "021");
    decode(s, 'V', "020");
    decode(s, 'K', "020");
    EXPECT_EQ(s.PTCTripDelay(), "1,5");
    EXPECT_EQ(s.UnbalTripDelay(), "1,04999995231628");
    EXPECT_EQ(s.MinLoadTripDelay(), "1");
    EXPECT_EQ(s.ELTripDelay(), "1000"); // no group separator
}

// Letters that belong to other objects, including 'A', 'C' and 's', leave every setting at its
// initial text.
TEST(Settings, UnknownLetterAndSetter) {
    TzkSettings s;
    for (char letter : {'A', 'C', 's', '@', '\0'})
        decode(s, letter, "010");
    for (const auto& f : SettingsFields)
        EXPECT_EQ(f.get(s), q(f.initial)) << f.letter;
    // The setter stores the text as given, even though 104 would be refused by 'F' decoding.
    s.SetMinLoadSetting("104"); // copied from the actual data, no range test
    EXPECT_EQ(s.MinLoadSetting(), "104");
}

// BitTest parses the text as a decimal number and tests one bit. Non-numeric text, bits outside
// the value ("255" bit 8) and the edge cases -1/31 and 1/-1 all give false.
TEST(Settings, BitTestAndPadTo2) {
    const struct {
        const char* text;
        int bit;
        bool set;
    } bits[] = {{"5", 0, true},    {"5", 1, false},    {"5", 2, true},  {"128", 7, true},
                {"127", 7, false}, {"0000", 0, false}, {"x", 0, false}, {"255", 8, false},
                {"-1", 31, false}, {"1", -1, false}};
    for (const auto& c : bits)
        EXPECT_EQ(TzkSettings::BitTest(q(c.text), c.bit), c.set) << c.text << " bit " << c.bit;

    // PadTo2 follows the same rule as PadTo4: a text longer than two characters becomes "00".
    EXPECT_EQ(TzkSettings::PadTo2("123"), "00");
    EXPECT_EQ(TzkSettings::PadTo2("7"), "07");
    EXPECT_EQ(TzkSettings::PadTo2("99"), "99");
    EXPECT_EQ(TzkSettings::PadTo2("-1"), "0-");
}

// ---- TzkCalib ------------------------------------------------------------------------------

const std::vector<Field<TzkCalib>> CalibFields{
    {'s', &TzkCalib::RelayModel, "0"},  {'t', &TzkCalib::SoftwareRev, "0"},
    {'u', &TzkCalib::IRedFactor, "0"},  {'v', &TzkCalib::IWhiteFactor, "0"},
    {'w', &TzkCalib::IBlueFactor, "0"}, {'x', &TzkCalib::ELGradient, "0"},
    {'y', &TzkCalib::VFactor, "0"},     {'z', &TzkCalib::PTCRef, "0"},
};

// Apart from the decoded fields, the serial number, initial thermal capacity and password start
// from fixed default texts.
TEST(Calib, InitialValues) {
    const TzkCalib c;
    for (const auto& f : CalibFields)
        EXPECT_EQ(f.get(c), q(f.initial)) << f.letter;
    EXPECT_EQ(c.SerialNo(), "0");
    EXPECT_EQ(c.InitThermalCap(), "70");
    EXPECT_EQ(c.CalibPassword(), "dmiv");
}

// Each letter has its own range. 's' goes up to 250, 'z' up to 63, 'u' from 80 to 150, 'x' up to
// 120 and 'y' from 70 to 130. 't' accepts 999. For 's', 't' and 'z', an ill-formed triplet
// overwrites with 0, while 'u' keeps its old value. 300 for 'v' is refused, not reduced to 44.
TEST(Calib, DecodeKeepsOldValueOutsideTheRange) {
    const TripletCase cases[] = {
        {'t', nullptr, "999", "999"}, {'t', "100", "x00", "0"},     {'s', "200", "251", "200"},
        {'s', nullptr, "250", "250"}, {'s', "200", "\0\0\0", "0"},  {'z', "010", "064", "10"},
        {'z', nullptr, "063", "63"},  {'z', "010", "0-1", "0"},     {'u', "100", "079", "100"},
        {'u', nullptr, "080", "80"},  {'u', nullptr, "150", "150"}, {'u', "100", "151", "100"},
        {'u', "100", "x00", "100"},   {'v', "100", "300", "100"}, // no reduction mod 256
        {'w', nullptr, "120", "120"}, {'x', nullptr, "120", "120"}, {'x', "100", "121", "100"},
        {'y', nullptr, "070", "70"},  {'y', nullptr, "130", "130"}, {'y', "100", "069", "100"},
    };
    checkTripletCases(CalibFields, std::begin(cases), std::end(cases));
}

// Both objects decode 's', but only TzkProsess accepts 251. TzkCalib refuses it and keeps 25.
TEST(Calib, ModelNumberDiffersFromTheActualValueObject) {
    TzkProsess p;
    TzkCalib c;
    decode(p, 's', "025");
    decode(c, 's', "025");
    decode(p, 's', "251");
    decode(c, 's', "251");
    EXPECT_EQ(p.RelayModel(), "251");
    EXPECT_EQ(c.RelayModel(), "25");
}

// Only letter '=' with exactly eight characters, none of them NUL, replaces the serial number. A
// NUL anywhere, fewer characters or another letter leaves it as it was.
TEST(Calib, SerialNumberNeedsAllEightCharacters) {
    const struct {
        char letter;
        QByteArray chars;
        const char* expected;
    } cases[] = {
        {'=', QByteArray("00001234"), "00001234"},
        {'=', QByteArray("AB-x 9z!"), "AB-x 9z!"}, // not tested further
        {'=', QByteArray("1234567\0", 8), "11111111"},
        {'=', QByteArray("123\0\0\0\0\0", 8), "11111111"},
        {'=',
         QByteArray("123\0"
                    "5678",
                    8),
         "11111111"},
        {'s', QByteArray("12345678"), "11111111"},
        {'=', QByteArray("1234567"), "11111111"}, // a short view is refused, not read past
    };
    for (const auto& c : cases) {
        TzkCalib o;
        // The known serial "11111111" makes a refused update visible as that value.
        o.DecodeSerial('=', "11111111");
        o.DecodeSerial(c.letter, c.chars);
        EXPECT_EQ(o.SerialNo(), q(c.expected)) << c.letter << " " << c.chars.toHex().data();
    }
}

// PadTo8 left-pads with zeros to eight characters; nine or more characters give "00000000".
TEST(Calib, SettersAndPadTo8) {
    TzkCalib c;
    c.SetInitThermalCap("55");
    c.SetCalibPassword("abcd");
    EXPECT_EQ(c.InitThermalCap(), "55");
    EXPECT_EQ(c.CalibPassword(), "abcd");
    EXPECT_EQ(TzkCalib::PadTo8("12345"), "00012345");
    EXPECT_EQ(TzkCalib::PadTo8("1234"), "00001234");
    EXPECT_EQ(TzkCalib::PadTo8("99999999"), "99999999");
    EXPECT_EQ(TzkCalib::PadTo8("123456789"), "00000000");
}

// ---- TzkRTC and TzkDP ----------------------------------------------------------------------

TEST(RTC, DecodeBcdWithinRange) {
    const struct {
        char letter;
        const char* prior;
        const char* digits;
        int expected;
    } cases[] = {
        {'o', nullptr, "036", 24}, // 0x24: the hour range includes 24
        {'o', "032", "037", 20},   // 0x25
        {'o', "032", "x00", 0},    // ill formed counts as 0, which hours accept
        {'n', nullptr, "069", 45}, {'n', "069", "090", 45}, {'n', "069", "\0\0\0", 0},
        {'p', nullptr, "026", 20}, // 0x1A is read without a nibble check
        {'p', "033", "000", 21},   {'p', "033", "050", 21}, {'p', nullptr, "049", 31},
        {'q', nullptr, "018", 12}, {'q', "018", "019", 12}, {'q', "018", "x18", 12},
        {'r', nullptr, "038", 26}, {'r', "038", "000", 26}, {'r', nullptr, "300", 32},
        {'r', nullptr, "153", 99}, {'r', "038", "154", 26},
    };
    for (const auto& c : cases) {
        TzkRTC rtc;
        if (c.prior)
            decode(rtc, c.letter, c.prior);
        decode(rtc, c.letter, c.digits);
        // Any letter other than 'n', 'o', 'p' and 'q' is read as the year.
        const int value = c.letter == 'n'   ? rtc.Minute()
                          : c.letter == 'o' ? rtc.Hour()
                          : c.letter == 'p' ? rtc.Day()
                          : c.letter == 'q' ? rtc.Month()
                                            : rtc.Year();
        EXPECT_EQ(value, c.expected)
            << c.letter << " " << (c.prior ? c.prior : "-") << " -> " << c.digits;
    }
}

// 'm' and 's' are not clock letters, so all five values stay 0.
TEST(RTC, InitialValuesAndUnknownLetter) {
    TzkRTC rtc;
    decode(rtc, 'm', "018");
    decode(rtc, 's', "018");
    EXPECT_EQ(rtc.Year() + rtc.Month() + rtc.Day() + rtc.Hour() + rtc.Minute(), 0);
    EXPECT_EQ(rtc.RTCPassword(), "572");
    rtc.SetRTCPassword("123");
    EXPECT_EQ(rtc.RTCPassword(), "123");
    // 300 mod 256 is 44 = 0x2C, which gives 2 x 10 + 12 = 32.
    EXPECT_EQ(TzkRTC::BcdDigitsToInt('3', '0', '0'), 32); // byte reduced before decoding
}

// Bit 7 of the byte is the new flag, and the low seven bits are the address. Address 127 is
// refused and keeps 5, which is why 255 gives new, 5. An ill-formed triplet clears both. For
// example, 999 is not reduced: bit 7 is set and 999 & 127 = 103.
TEST(DP, NewFlagAndAddress) {
    const struct {
        const char* digits;
        bool isNew;
        int address;
    } cases[] = {
        {"130", true, 2},  {"255", true, 5},     {"127", false, 5},
        {"005", false, 5}, {"126", false, 126},  {"000", false, 0},
        {"x30", false, 0}, {"\0\0\0", false, 0}, {"999", true, 103}, // no reduction mod 256
    };
    for (const auto& c : cases) {
        TzkDP dp;
        // The baseline is 133 = 128 + 5, so a refused address shows as 5.
        dp.Decode('@', '1', '3', '3'); // new, address 5
        dp.Decode('@', c.digits[0], c.digits[1], c.digits[2]);
        EXPECT_EQ(dp.IsNew(), c.isNew) << c.digits;
        EXPECT_EQ(dp.Address(), c.address) << c.digits;
    }
}

// Only '@' changes the flag and the address. The password starts from a fixed default text that
// the setter replaces.
TEST(DP, OtherLettersAndPassword) {
    TzkDP dp;
    dp.Decode('^', '1', '3', '0');
    dp.Decode('s', '1', '3', '0');
    EXPECT_FALSE(dp.IsNew());
    EXPECT_EQ(dp.Address(), 0);
    EXPECT_EQ(dp.DPPassword(), "572");
    dp.SetDPPassword("999");
    EXPECT_EQ(dp.DPPassword(), "999");
}

// ---- TzkFaults -----------------------------------------------------------------------------

TEST(Faults, CountersCountAnIllFormedHalfAsZero) {
    const struct {
        char letter;
        QByteArray digits;
        const char* runHours;
        const char* tripFaults;
        const char* startUps;
    } cases[] = {
        {'e', "001044", "300", "0", "0"},
        {'e', "x01044", "44", "0", "0"},
        {'e', QByteArray("001\0\0\0", 6), "256", "0", "0"},
        {'f', "255255", "0", "65535", "0"},
        {'g', "999999", "0", "0", "256743"}, // no range test
        {'g', "000", "0", "0", "0"},         // short view: the missing half counts as 0
        {'h', "001044", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        TzkFaults f;
        f.DecodeCounter(c.letter, c.digits);
        EXPECT_EQ(f.RunHours(), q(c.runHours)) << c.letter << c.digits.data();
        EXPECT_EQ(f.TripFaults(), q(c.tripFaults)) << c.letter << c.digits.data();
        EXPECT_EQ(f.StartUps(), q(c.startUps)) << c.letter << c.digits.data();
    }
}

// BcdDigitsToInt takes the value shifted right by four as tens and the low nibble as units. For
// example, 059 = 0x3B gives 41, and 300 = 0x12C gives 18 x 10 + 12 = 192. Ill-formed input gives
// -1.
TEST(Faults, TripletDecoders) {
    EXPECT_EQ(TzkFaults::BcdDigitsToInt('0', '5', '9'), 41);
    EXPECT_EQ(TzkFaults::BcdDigitsToInt('3', '0', '0'), 192); // no reduction mod 256
    EXPECT_EQ(TzkFaults::BcdDigitsToInt('0', 'x', '0'), -1);
    EXPECT_EQ(TzkFaults::DigitsToInt('9', '9', '9'), 999);
    EXPECT_EQ(TzkFaults::DigitsToInt('0', '0', '\0'), -1);
}

// Seven triplets: flags high, flags low, year, month, day, hour, minute.
QByteArray record(const char* hi, const char* lo, const char* year, const char* month,
                  const char* day, const char* hour, const char* minute) {
    // The flag triplets are copied with an explicit length of three, so a NUL inside them
    // survives; the date parts are appended as C strings.
    return QByteArray(hi, 3) + QByteArray(lo, 3) + year + month + day + hour + minute;
}

// Each test starts from a fresh TzkFaults with record 1 already decoded, so it has known values to
// compare against when a later field is refused.
class FaultRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // Record 1: flags 0x0101, 2026-03-21 20:07.
        faults.DecodeFaultRecord('h', record("001", "001", "038", "003", "033", "032", "007"));
    }
    const FaultRecord& r1() const { return faults.Record(1); }
    TzkFaults faults;
};

// A record is not refused as a whole: each field is checked and stored separately. The two flag
// triplets form one field that any ill-formed half refuses.
TEST_F(FaultRecords, EachFieldIsJudgedOnItsOwn) {
    EXPECT_EQ(r1().Flags, 0x101);
    EXPECT_EQ(r1().Year, 26);
    EXPECT_EQ(r1().Month, 3);
    EXPECT_EQ(r1().Day, 21);
    EXPECT_EQ(r1().Hour, 20);
    EXPECT_EQ(r1().Minute, 7);

    // Ill-formed first flag triplet: flags stay although the second is valid; the date,
    // all valid, is taken. Hour 0x24 and minute 0x60 are out of range and stay.
    faults.DecodeFaultRecord('h', record("x00", "004", "153", "000", "049", "036", "096"));
    EXPECT_EQ(r1().Flags, 0x101);
    EXPECT_EQ(r1().Year, 99);
    EXPECT_EQ(r1().Month, 0); // month 0 is accepted
    EXPECT_EQ(r1().Day, 31);
    EXPECT_EQ(r1().Hour, 20);
    EXPECT_EQ(r1().Minute, 7);

    // Ill-formed second flag triplet and out-of-range / ill-formed date bytes.
    faults.DecodeFaultRecord('h', record("000", "0?4", "154", "019", "050", "035", "0x0"));
    EXPECT_EQ(r1().Flags, 0x101);
    EXPECT_EQ(r1().Year, 99);
    EXPECT_EQ(r1().Month, 0);
    EXPECT_EQ(r1().Day, 31);
    EXPECT_EQ(r1().Hour, 23);
    EXPECT_EQ(r1().Minute, 7);
}

// 'h' to 'k' select records 1 to 4, and 064 as the high flag byte gives 64 << 8 = 0x4000. 'l' and
// 'e' change no record, and 'e' passed here does not reach the run-hours counter.
TEST_F(FaultRecords, LettersSelectRecords) {
    faults.DecodeFaultRecord('k', record("064", "000", "000", "001", "001", "000", "000"));
    faults.DecodeFaultRecord('l', record("255", "255", "001", "001", "001", "001", "001"));
    faults.DecodeFaultRecord('e', record("255", "255", "001", "001", "001", "001", "001"));
    EXPECT_EQ(faults.Record(4).Flags, 0x4000);
    EXPECT_EQ(faults.Record(2).Flags, 0);
    EXPECT_EQ(faults.Record(3).Flags, 0);
    EXPECT_EQ(r1().Flags, 0x101);
    EXPECT_EQ(faults.RunHours(), "0");
    // Record numbers outside 1..4 read as an empty record.
    EXPECT_EQ(faults.Record(0).Flags, 0);
    EXPECT_EQ(faults.Record(5).Flags, 0);
    EXPECT_EQ(faults.FaultText(5), "");
    EXPECT_EQ(faults.FaultDate(0), "0000/00/00");
}

// Nine characters give the flag triplets 000 and 002 and the year 039 = 0x27, which is 27. The
// fields with no characters keep their values from SetUp.
TEST_F(FaultRecords, ShortFieldKeepsWhatIsMissing) {
    faults.DecodeFaultRecord('h', QByteArray("000002039"));
    EXPECT_EQ(r1().Flags, 2);
    EXPECT_EQ(r1().Year, 27);
    EXPECT_EQ(r1().Month, 3);
    EXPECT_EQ(r1().Minute, 7);
}

// Bit 12 wins over any other bit; otherwise the lowest set bit names the fault. Bit 15 alone gives
// an empty text.
TEST(Faults, FaultTextPrefersFrozenContactThenLowestBit) {
    const struct {
        int flags;
        const char* text;
    } cases[] = {
        {(1 << 0) | (1 << 12), "Frozen Contact Trip"},
        {(1 << 3) | (1 << 5), "Single Phase Trip"},
        {1 << 15, ""},
        {0, ""},
        {(1 << 13) | (1 << 14), "Earth Fault"},
        {(1 << 14) | (1 << 15), "Short Circuit"},
        {1 << 5, "Earth Leackage Trip"},
    };
    for (const auto& c : cases) {
        TzkFaults f;
        // The flags are split into a high and a low byte, each written as three zero-padded
        // decimal digits, as the relay sends them.
        const QByteArray hi = QByteArray::number(c.flags >> 8).rightJustified(3, '0');
        const QByteArray lo = QByteArray::number(c.flags & 255).rightJustified(3, '0');
        f.DecodeFaultRecord(
            'i', record(hi.constData(), lo.constData(), "000", "000", "000", "000", "000"));
        // ASSERT stops the case if the flags did not survive the round trip, since the text check
        // would then be meaningless.
        ASSERT_EQ(f.Record(2).Flags, c.flags);
        EXPECT_EQ(f.FaultText(2), q(c.text)) << c.flags;
    }
}

// FaultList clears the list, adds the record number, and then adds names in a fixed order: bit 12,
// bit 14, bit 13, then bits 11 down to 0. For example, 080 = 0x50 sets bits 12 and 14, and 001
// sets bit 0.
TEST(Faults, FaultListOrder) {
    TzkFaults f;
    // Record 2 with bits 0, 12 and 14.
    f.DecodeFaultRecord('i', record("080", "001", "000", "000", "000", "000", "000"));
    QStringList lines{"left over"};
    f.FaultList(2, lines);
    EXPECT_EQ(lines,
              QStringList({"2", "Frozen Contact Trip", "Short Circuit", "Over Current Trip"}));

    f.FaultList(3, lines);
    EXPECT_EQ(lines, QStringList({"3"}));

    f.DecodeFaultRecord('k', record("255", "255", "000", "000", "000", "000", "000"));
    f.FaultList(4, lines);
    QStringList all{"4"};
    for (int bit : {12, 14, 13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
        all << FaultNames[bit];
    EXPECT_EQ(lines, all); // bit 15 is never listed
}

// Record 3 and the start-up stamp share the same BCD parsing. A date with day 0 or month 0 prints
// as 0000/00/00, and years are shown as 2000 plus the byte. Times use a 12-hour clock: 019 = 0x13
// is 13, which shows as 01 PM, and hour 0 shows as 12 AM.
TEST(Faults, DatesAndTimes) {
    ScopedLocale locale(English);
    const struct {
        const char* year;
        const char* month;
        const char* day;
        const char* hour;
        const char* minute;
        const char* date;
        const char* time;
    } cases[] = {
        {"007", "003", "000", "019", "005", "0000/00/00", "01:05 PM"},
        {"007", "003", "009", "000", "000", "2007/03/09", "12:00 AM"},
        {"000", "001", "001", "018", "048", "2000/01/01", "12:30 PM"},
        {"153", "018", "049", "017", "089", "2099/12/31", "11:59 AM"},
        {"038", "002", "049", "035", "000", "2026/02/31", "11:00 PM"}, // not a calendar date
        {"038", "000", "021", "001", "000", "0000/00/00", "01:00 AM"},
    };
    for (const auto& c : cases) {
        TzkFaults f;
        f.DecodeFaultRecord('j', record("000", "000", c.year, c.month, c.day, c.hour, c.minute));
        f.DecodeStartUp('~', QByteArray(c.year) + c.month + c.day + c.hour + c.minute);
        EXPECT_EQ(f.FaultDate(3), q(c.date)) << c.year << c.month << c.day;
        EXPECT_EQ(f.FaultTime(3), q(c.time)) << c.hour << c.minute;
        EXPECT_EQ(f.StartUpDate(), q(c.date)) << c.year << c.month << c.day;
        EXPECT_EQ(f.StartUpTime(), q(c.time)) << c.hour << c.minute;
    }
}

// With nothing decoded, the start-up stamp shows the zero date and 12:00 AM. An empty record 2
// still fills the given format with zeros.
TEST(Faults, DateFormatIsAnArgumentAndTimeUsesTheLocaleSeparator) {
    TzkFaults f;
    EXPECT_EQ(f.StartUpDate(), "0000/00/00");
    EXPECT_EQ(f.StartUpTime(), "12:00 AM");
    f.DecodeFaultRecord('h', record("000", "000", "007", "003", "009", "019", "005"));
    EXPECT_EQ(f.FaultDate(1, "dd.MM.yy"), "09.03.07");
    EXPECT_EQ(f.FaultDate(1, "d/M/yyyy 'day'"), "9/3/2007 day");
    EXPECT_EQ(f.FaultDate(2, "dd.MM.yy"), "00.00.00");
    EXPECT_EQ(f.FaultDate(1), "2007/03/09"); // the default is left alone by other formats

    const QLocale finnish(QLocale::Finnish, QLocale::Finland);
    // The time check depends on the Finnish locale data using '.' in its short time format, so the
    // test stops here if it does not.
    ASSERT_TRUE(finnish.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('.')));
    ScopedLocale locale(finnish);
    EXPECT_EQ(f.FaultTime(1), "01.05 PM");
}

// 'x' is accepted as a start-up letter. For example, 020 = 0x14 gives day 14, and 048 = 0x30 gives
// minute 30.
TEST(Faults, StartUpStampIgnoresItsLetter) {
    TzkFaults f;
    f.DecodeStartUp('x', "038003020008048");
    EXPECT_EQ(f.StartUpStamp().Year, 26);
    EXPECT_EQ(f.StartUpStamp().Month, 3);
    EXPECT_EQ(f.StartUpStamp().Day, 14);
    EXPECT_EQ(f.StartUpStamp().Hour, 8);
    EXPECT_EQ(f.StartUpStamp().Minute, 30);
    f.DecodeStartUp('~', "x38003000036\0\0\0");
    EXPECT_EQ(f.StartUpStamp().Year, 26); // ill formed
    EXPECT_EQ(f.StartUpStamp().Month, 3);
    EXPECT_EQ(f.StartUpStamp().Day, 0);  // day 0 is accepted
    EXPECT_EQ(f.StartUpStamp().Hour, 8); // 0x24 is out of range
    EXPECT_EQ(f.StartUpStamp().Minute, 30);
}

// The text's number n is written as the two triplets n / 256 and n % 256. For example, 255999
// gives 999 and 255. 256000 would need 1000 as the high triplet and gives zeros, as do non-numeric
// and empty texts.
TEST(Faults, CounterTo6Digits) {
    const struct {
        const char* text;
        const char* digits;
    } cases[] = {{"300", "001044"},    {"65535", "255255"}, {"0", "000000"},   {"abc", "000000"},
                 {"", "000000"},       {"255", "000255"},   {"256", "001000"}, {"255999", "999255"},
                 {"256000", "000000"}, {" 44 ", "000044"}};
    for (const auto& c : cases)
        EXPECT_EQ(TzkFaults::CounterTo6Digits(q(c.text)), q(c.digits)) << c.text;
}

// Both passwords start from fixed default texts, and each setter replaces only its own.
TEST(Faults, Passwords) {
    TzkFaults f;
    EXPECT_EQ(f.MasterFaultsPassword(), "quorvak");
    EXPECT_EQ(f.FaultsPassword(), "572");
    f.SetMasterFaultsPassword("other");
    f.SetFaultsPassword("111");
    EXPECT_EQ(f.MasterFaultsPassword(), "other");
    EXPECT_EQ(f.FaultsPassword(), "111");
}

} // namespace
