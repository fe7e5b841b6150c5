// The actual-value object and the class copies of the shared encoders.
#include "data_object_cases.h"

using namespace zkfront;
using namespace zkfront::test;

namespace {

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

// A default-constructed TzkProsess must hold, for each letter, the zero-filled text listed in
// ProsessFields. With all three phase currents at zero, the trip time is the no-trip sign rather
// than a number.
TEST(Prosess, InitialValues) {
    const TzkProsess p;
    for (const auto& f : ProsessFields)
        EXPECT_EQ(f.get(p), q(f.initial)) << f.letter;
    EXPECT_EQ(p.MaxPhaseCurrent(), "0");
    EXPECT_EQ(p.CalcTripTime("0000"), QString(QChar(0x221E))); // "∞"
    EXPECT_FALSE(p.AlarmWithoutTrip());
}

// Each case holds the letter, an optional prior triplet, the new triplet and the expected text.
// Scaling worked from the table: 'C' multiplies by four (255 gives 1020). 256 wraps to 0 and 300
// to 176, since 300 - 256 = 44 and 44 × 4 = 176. 'A' shows 100 minus the byte (120 gives -20), and
// 'I' multiplies by ten. An ill-formed triplet counts as zero and still replaces the prior value:
// 'A' after "050" then reads 100, and 'Y' after "005" reads 0.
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

// Letter 'C' is decoded first so the snapshot differs from the initial values. Then letters absent
// from ProsessFields, including '\0' and '=', are sent, and every listed field must still match
// the snapshot.
TEST(Prosess, UnknownLetterChangesNothing) {
    TzkProsess p;
    decode(p, 'C', "030");
    const TzkProsess before = p;
    for (char letter : {'B', 'G', 'e', '=', '\0', '@'})
        decode(p, letter, "123");
    for (const auto& f : ProsessFields)
        EXPECT_EQ(f.get(p), f.get(before)) << f.letter;
}

// BitsText writes only bits four to zero, most significant first. 261 is 0x105, whose low five
// bits are 00101. 224 has only bits five to seven set, so it gives all zeros. -1 has every bit set
// in two's complement, so it gives 11111.
TEST(Prosess, BitsTextShowsBitsFourToZero) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{19, "10011"}, {261, "00101"}, {0, "00000"},
                 {31, "11111"}, {224, "00000"}, {-1, "11111"}};
    for (const auto& c : cases)
        EXPECT_EQ(TzkProsess::BitsText(c.value), q(c.text)) << c.value;
}

// Read from the table: bit 0 of 'a' alone is no alarm. Bit 1 of 'a' or bit 0 of 'b' counts as an
// alarm only while no trip bit is set. Cooling needs trip bit 0 of 'L', no bit 0 of 'a', and at
// most 70 % remaining capacity. Used 30 leaves 70 % and passes; used 29 leaves 71 % and fails. 'M'
// bit 6 alone gives neither.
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

// Every expected value is the class times the remaining percentage over 100, rounded half to even.
// Class 10 with 45 % remaining is 4.5, shown as 4. With 55 % remaining it is 5.5, shown as 6. Both
// 104 % current ("026") and 1020 % ("255") follow that rule. Exactly 100 % ("025" × 4) gives the
// infinity sign, and a class of "0000" gives "0".
TEST(Prosess, CalcTripTime) {
    const struct {
        const char* current; // "C" digits; "D" and "E" stay 0
        const char* capUsed;
        const char* curveClass;
        const char* result;
    } cases[] = {
        {"025", "000", "10", "\u221E"}, // 100 % is no overload: "∞"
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

// After scaling by four the phases are 40, 120 and 80. MaxPhaseCurrent returns the largest, taken
// from 'D'. The overload therefore shows in the trip time even though phase 'C' alone is under 100
// %.
TEST(Prosess, MaxPhaseCurrentTakesAnyPhase) {
    TzkProsess p;
    decode(p, 'C', "010");
    decode(p, 'D', "030");
    decode(p, 'E', "020");
    EXPECT_EQ(p.MaxPhaseCurrent(), "120");
    EXPECT_NE(p.CalcTripTime("10"), QString(TzkProsess::NoTripMark));
}

// One row per CurrentAmps call: the percent text, the max-load setting, the model text, and the
// expected English and German output.
struct AmpsCase {
    const char* percent;
    const char* maxLoad;
    const char* model;
    const char* english;
    const char* german;
};

// Every row fits percent × maxLoad × model / 10000. For example, 123 × 90 × 110 / 10000 = 121.77,
// shown as 122.00. Results below 1000 keep two decimals. From 1000 on, the result uses exponent
// form with trailing zeros dropped: 2601 becomes 2.6E3 and 999.5 rounds up to 1E3. Only the
// decimal separator changes with the locale.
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
    for (const auto& c : cases) {
        {
            // The inner braces end the English locale scope before the German one is created
            // below, so the two never overlap.
            ScopedLocale locale(English);
            EXPECT_EQ(TzkProsess::CurrentAmps(q(c.percent), q(c.maxLoad), q(c.model)), q(c.english))
                << c.percent << " " << c.maxLoad << " " << c.model;
        }
        ScopedLocale locale(German);
        EXPECT_EQ(TzkProsess::CurrentAmps(q(c.percent), q(c.maxLoad), q(c.model)), q(c.german))
            << c.percent << " " << c.maxLoad << " " << c.model;
    }
}

// Text longer than four characters gives "0000", and "-20" gives "000-". This follows the same
// pattern as ZeroFill in the conversions tests.
TEST(Prosess, PadTo4) {
    EXPECT_EQ(TzkProsess::PadTo4("5"), "0005");
    EXPECT_EQ(TzkProsess::PadTo4("1020"), "1020");
    EXPECT_EQ(TzkProsess::PadTo4("12345"), "0000");
    EXPECT_EQ(TzkProsess::PadTo4("-20"), "000-");
}

// The class copies of the shared encoders must be the shared encoders (a copy that calls
// itself by its short name would recurse).
TEST(Encoders, ClassCopiesAgreeWithTheSharedOnes) {
    for (const char* text : {"7", "255", "1000", "-3", "abc"}) {
        const QString t = q(text);
        EXPECT_EQ(TzkProsess::PadTo3(t), PadTo3(t));
        EXPECT_EQ(TzkSettings::PadTo3(t), PadTo3(t));
        EXPECT_EQ(TzkCalib::PadTo3(t), PadTo3(t));
        EXPECT_EQ(TzkFaults::PadTo3(t), PadTo3(t));
    }
    // The inputs include 1000, which has four digits, and -5, so the out-of-range outputs must
    // match as well as the normal ones.
    for (int v : {0, 9, 255, 1000, -5}) {
        EXPECT_EQ(TzkSettings::IntTo3ByteStr(v), IntTo3ByteStr(v));
        EXPECT_EQ(TzkDP::IntTo3ByteStr(v), IntTo3ByteStr(v));
    }
}

} // namespace
