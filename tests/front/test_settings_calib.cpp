// The settings and calibration objects.
#include "data_object_cases.h"

using namespace zkfront;
using namespace zkfront::test;

namespace {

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

// Builds an untouched object and compares each table field with its initial text, streaming the
// letter so that a failure names the field.
TEST(Settings, InitialValues) {
    const TzkSettings s;
    for (const auto& f : SettingsFields)
        EXPECT_EQ(f.get(s), q(f.initial)) << f.letter;
    // The initial "0000" must also read as the integer 0, not only match as text.
    EXPECT_EQ(s.LineVoltage().toInt(), 0);
}

// Each row gives the letter, bytes decoded first (nullptr for none), bytes decoded next and the
// expected text, so a row with earlier bytes shows what an out-of-range or unreadable byte leaves
// behind. From the rows: B holds 10..100, F shows four times 5..25 (025 gives 100), J shows ten
// times 5..100, U shows twenty times 5..255, S holds 5..50, and G refuses 004 and 036.
TEST(Settings, DecodeKeepsOldValueOutsideTheRange) {
    // The English locale fixes the decimal point in the delay texts checked below.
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
    // The option letters N, O and . never keep the old value: an unreadable byte gives 0 and 300
    // gives 44, which is 300 minus 256. P is a list: 1 gives 110, 2 gives 380, 3 gives 525, 0
    // gives 0, and 004 keeps 380.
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
    // Q, T and V show the byte divided by 20 (030 gives 1.5), while K shows fifty times the byte
    // (003 gives 150) and keeps its value for 001 and 021. Because 21/20 goes through a 32-bit
    // float, it prints as 1.04999995231628 rather than 1.05.
    checkTripletCases(SettingsFields, std::begin(delays), std::end(delays));
}

// The German locale swaps the point for a comma and keeps the digits; whole values stay without a
// fraction.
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

// Letters outside the table, including the calibration letter 's' and NUL, leave every settings
// field at its initial text.
TEST(Settings, UnknownLetterAndSetter) {
    TzkSettings s;
    for (char letter : {'A', 'C', 's', '@', '\0'})
        decode(s, letter, "010");
    for (const auto& f : SettingsFields)
        EXPECT_EQ(f.get(s), q(f.initial)) << f.letter;
    // The setter stores 104, above the 100 that decoding F can produce.
    s.SetMinLoadSetting("104"); // copied from the actual data, no range test
    EXPECT_EQ(s.MinLoadSetting(), "104");
}

// BitTest reads the text as an integer and tests one bit; unreadable text, "-1" at bit 31 and a
// bit index of -1 all give false.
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

    // More than two characters give "00"; a single digit gains a leading zero.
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

// Serial number, initial thermal capacity and password are outside the letter table and start at
// their own fixed texts.
TEST(Calib, InitialValues) {
    const TzkCalib c;
    for (const auto& f : CalibFields)
        EXPECT_EQ(f.get(c), q(f.initial)) << f.letter;
    EXPECT_EQ(c.SerialNo(), "0");
    EXPECT_EQ(c.InitThermalCap(), "70");
    EXPECT_EQ(c.CalibPassword(), "dmiv");
}

// From the rows: s holds up to 250, z 0..63, u 80..150, x up to 120 and y 70..130. An unreadable
// byte gives 0 for t, s and z but keeps the old value for u, and v keeps 100 over 300 instead of
// wrapping it.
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

// The same letter and bytes go to both objects: the actual-value object takes 251, but the
// calibration object keeps 25 because 251 is above its limit of 250.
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

// Only letter '=' with exactly eight bytes, none of them NUL, replaces the serial; every other
// case must leave the "11111111" set first.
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
        // A fresh object for each case keeps a refusal from inheriting an earlier case's serial.
        TzkCalib o;
        o.DecodeSerial('=', "11111111");
        o.DecodeSerial(c.letter, c.chars);
        EXPECT_EQ(o.SerialNo(), q(c.expected)) << c.letter << " " << c.chars.toHex().data();
    }
}

TEST(Calib, SettersAndPadTo8) {
    TzkCalib c;
    c.SetInitThermalCap("55");
    c.SetCalibPassword("abcd");
    EXPECT_EQ(c.InitThermalCap(), "55");
    EXPECT_EQ(c.CalibPassword(), "abcd");
    // PadTo8 left-pads with zeros to eight digits; nine digits give "00000000".
    EXPECT_EQ(TzkCalib::PadTo8("12345"), "00012345");
    EXPECT_EQ(TzkCalib::PadTo8("1234"), "00001234");
    EXPECT_EQ(TzkCalib::PadTo8("99999999"), "99999999");
    EXPECT_EQ(TzkCalib::PadTo8("123456789"), "00000000");
}

} // namespace
