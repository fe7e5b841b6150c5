// The clock, fieldbus-address and fault objects.
#include "data_object_cases.h"

using namespace zkfront;
using namespace zkfront::test;

namespace {

// ---- TzkRTC and TzkDP ----------------------------------------------------------------------

TEST(RTC, DecodeBcdWithinRange) {
    // Each case holds the letter, an optional prior triplet, the new triplet and the expected
    // field value.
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
    // Each triplet is a decimal byte value, reduced modulo 256 and read as two BCD nibbles: high ×
    // 10 + low. An ill-formed triplet counts as 0. The value is kept only if it lies in range:
    // hour 0..24, minute 0..59, day 1..31, month 1..12, year 0..99. Otherwise the prior value
    // stays. So 0x25 keeps hour 20, 0x5A is 60 and keeps minute 45, 0x1A is day 20, and "300"
    // reduces to 0x2C, giving year 32.
    for (const auto& c : cases) {
        TzkRTC rtc;
        if (c.prior)
            decode(rtc, c.letter, c.prior);
        decode(rtc, c.letter, c.digits);
        // Any letter other than 'n', 'o', 'p' or 'q' reads Year; only 'r' cases reach that branch.
        const int value = c.letter == 'n'   ? rtc.Minute()
                          : c.letter == 'o' ? rtc.Hour()
                          : c.letter == 'p' ? rtc.Day()
                          : c.letter == 'q' ? rtc.Month()
                                            : rtc.Year();
        EXPECT_EQ(value, c.expected)
            << c.letter << " " << (c.prior ? c.prior : "-") << " -> " << c.digits;
    }
}

// 'm' and 's' are not clock letters, so the five fields keep their initial zeros and sum to 0.
TEST(RTC, InitialValuesAndUnknownLetter) {
    TzkRTC rtc;
    decode(rtc, 'm', "018");
    decode(rtc, 's', "018");
    EXPECT_EQ(rtc.Year() + rtc.Month() + rtc.Day() + rtc.Hour() + rtc.Minute(), 0);
    EXPECT_EQ(rtc.RTCPassword(), "572");
    rtc.SetRTCPassword("123");
    EXPECT_EQ(rtc.RTCPassword(), "123");
    // '3','0','0' is 300. Modulo 256 that is 44 (0x2C), which decodes as 2 × 10 + 12 = 32.
    EXPECT_EQ(TzkRTC::BcdDigitsToInt('3', '0', '0'), 32); // byte reduced before decoding
}

// The table implies bit 7 of the triplet value is the new flag and the low seven bits are the
// address. Address 127 is rejected, so 255 keeps address 5 while setting the flag. 999 is 0x3E7:
// bit 7 is set and 999 & 127 = 103. An ill-formed triplet reads as 0.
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
    // Each case starts from new with address 5, so a rejected address shows as 5 rather than the
    // initial 0.
    for (const auto& c : cases) {
        TzkDP dp;
        dp.Decode('@', '1', '3', '3'); // new, address 5
        dp.Decode('@', c.digits[0], c.digits[1], c.digits[2]);
        EXPECT_EQ(dp.IsNew(), c.isNew) << c.digits;
        EXPECT_EQ(dp.Address(), c.address) << c.digits;
    }
}

// TzkDP ignores '^' and 's', so it stays not new at address 0.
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
    // Each counter is six digits, read as two triplets combined as high × 256 + low. "001044" is
    // 256 + 44 = 300. "255255" is 65535, and "999999" is 999 × 256 + 999 = 256743. An ill-formed
    // or missing half counts as 0. 'h' is not a counter letter, so all three counters stay "0".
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

// Unlike TzkRTC, TzkFaults does not reduce the byte. 300 >> 4 is 18, and 18 × 10 + 12 = 192. "059"
// is 0x3B, giving 3 × 10 + 11 = 41. An ill-formed triplet gives -1 from both decoders.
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
    // The two flag triplets are copied as exactly three bytes each. The five date parts are
    // appended as C strings, so each ends at its first nul.
    return QByteArray(hi, 3) + QByteArray(lo, 3) + year + month + day + hour + minute;
}

// 'h' fills record 1. "038", "033" and "032" are 0x26, 0x21 and 0x20, hence year 26, day 21 and
// hour 20.
class FaultRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // Record 1: flags 0x0101, 2026-03-21 20:07.
        faults.DecodeFaultRecord('h', record("001", "001", "038", "003", "033", "032", "007"));
    }
    const FaultRecord& r1() const { return faults.Record(1); }
    TzkFaults faults;
};

// The flags change only when both flag triplets are well formed. Each date field is range-checked
// on its own: year 0x99 is 99, month 0 is taken, and day 0x31 is 31.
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
    // Year 0x9A (100), month 0x13 and day 0x32 are out of range and keep their values, while hour
    // 0x23 (23) is taken. Unlike TzkRTC, the ill-formed minute is not read as 0, so 7 stays.
    EXPECT_EQ(r1().Flags, 0x101);
    EXPECT_EQ(r1().Year, 99);
    EXPECT_EQ(r1().Month, 0);
    EXPECT_EQ(r1().Day, 31);
    EXPECT_EQ(r1().Hour, 23);
    EXPECT_EQ(r1().Minute, 7);
}

// From these tests, 'h', 'i', 'j' and 'k' fill records 1 to 4. 'l' and 'e' change no record, and
// 'e' here does not touch the counters either. "064" in the high byte is 64 << 8 = 0x4000.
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

// Nine bytes cover only the flags and the year. Flags "000","002" give 2, and year 0x27 gives 27.
// Month and minute keep the fixture's values.
TEST_F(FaultRecords, ShortFieldKeepsWhatIsMissing) {
    faults.DecodeFaultRecord('h', QByteArray("000002039"));
    EXPECT_EQ(r1().Flags, 2);
    EXPECT_EQ(r1().Year, 27);
    EXPECT_EQ(r1().Month, 3);
    EXPECT_EQ(r1().Minute, 7);
}

// FaultText returns bit 12's text when bit 12 is set, otherwise the text of the lowest set bit.
// Bit 15 alone gives no text: with bits 14 and 15, the text is bit 14's.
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
        // The int is split into two zero-padded decimal bytes; flags 0x1001 give "016" and "001".
        const QByteArray hi = QByteArray::number(c.flags >> 8).rightJustified(3, '0');
        const QByteArray lo = QByteArray::number(c.flags & 255).rightJustified(3, '0');
        f.DecodeFaultRecord(
            'i', record(hi.constData(), lo.constData(), "000", "000", "000", "000", "000"));
        ASSERT_EQ(f.Record(2).Flags, c.flags);
        EXPECT_EQ(f.FaultText(2), q(c.text)) << c.flags;
    }
}

// High byte 80 is 0x50, which sets bits 12 and 14. FaultList replaces the list's contents and
// starts it with the record number. It then lists bit 12, bit 14, then the remaining set bits from
// 13 down to 0.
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

// Fault record 3 and the start-up stamp take the same five triplets and must format alike. Years
// print as 2000 plus the decoded value. A day or month of 0 prints the all-zero date. Otherwise
// the date is printed without a calendar check, as February 31 shows. Hour 0x13 is 13, shown as 01
// PM, and hour 0 shows as 12 AM.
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

// An empty start-up stamp prints as the zero date and 12:00 AM. FaultDate's second argument is a
// date format; an empty record fills it with zeros ("00.00.00").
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
    // The assertion ties the expected '.' separator to the Finnish locale data on the machine
    // running the test. The AM/PM suffix stays.
    ASSERT_TRUE(finnish.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('.')));
    ScopedLocale locale(finnish);
    EXPECT_EQ(f.FaultTime(1), "01.05 PM");
}

// DecodeStartUp reads the same way for 'x' as for '~'. "020" is 0x14, giving day 14, and "048" is
// 0x30, giving minute 30. In the second call the ill-formed year keeps 26, day 0 is taken, hour
// 0x24 is rejected, and the minute keeps 30.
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

// This reverses the counter decode: the value is split into value / 256 and value % 256, each
// written as three digits. 300 gives "001" "044". 255999 gives 999 and 255999 - 999 × 256 = 255.
// 256000 needs a high part of 1000, which does not fit, so it gives zeros like non-numeric or
// empty text. Surrounding spaces are accepted.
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

// The two passwords are set independently and each keeps its own value.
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
