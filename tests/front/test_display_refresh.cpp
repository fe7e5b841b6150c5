/*
 * Tests refreshDisplay, which reads a MainState's data objects at a given time and returns a
 * DisplayRefresh. A DisplayRefresh holds an optional text per control name, the LED states in a
 * fixed order, and the fault grid rows. The fixture owns the MainState and feeds it integers
 * through IntTo3ByteStr triplets, in the same form the relay replies. Each test runs in the C
 * locale unless it switches to another. The last test drives the same refresh through
 * TComps::Timer5Timer, with suite::Clock fixed to a known time.
 */
#include "clock.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "logic/display_refresh.h"
#include "relay/conversions.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>

using namespace zkfront;

namespace zkfront {
// gtest finds PrintTo by argument-dependent lookup, so it must be in FaultGridRow's namespace for
// failed row comparisons to print readable fields.
void PrintTo(const FaultGridRow& r, std::ostream* os)
{
    *os << '{' << qPrintable(r.group) << " | " << qPrintable(r.fault) << " | " << qPrintable(r.date)
        << " | " << qPrintable(r.time) << '}';
}
} // namespace zkfront

namespace {

// Every refresh is computed at this fixed tick time unless a test passes another.
const QDateTime Now(QDate(2024, 3, 15), QTime(14, 7, 9));

// Runs each test in the C locale unless it sets another; restores the default after.
struct DisplayRefreshTest : ::testing::Test {
    MainState s;
    DisplayRefreshTest() { QLocale::setDefault(QLocale::c()); }
    // The destructor sets the system locale, so a test that changes the default does not affect
    // the next one.
    ~DisplayRefreshTest() override { QLocale::setDefault(QLocale::system()); }

    // Byte fields as the relay sends them: the value as three digits.
    void prosess(char letter, int byte)
    {
        const QByteArray d = IntTo3ByteStr(byte).toLatin1();
        s.Prosess.Decode(letter, d[0], d[1], d[2]);
    }
    void settings(char letter, int byte)
    {
        const QByteArray d = IntTo3ByteStr(byte).toLatin1();
        s.Settings.Decode(letter, d[0], d[1], d[2]);
    }
    void rtc(char letter, int bcd)
    {
        const QByteArray d = IntTo3ByteStr(bcd).toLatin1();
        s.RTC.Decode(letter, d[0], d[1], d[2]);
    }
    // Each call builds a new DisplayRefresh from s alone, so helpers that call it again see the
    // latest decoded data.
    DisplayRefresh refresh(const QDateTime& at = Now) const { return refreshDisplay(s, at); }
    QString text(const char* control) const
    {
        // An unset text means the control is not written, which "<unset>" keeps distinct from any
        // real text.
        return refresh().text(QLatin1StringView(control)).value_or(QStringLiteral("<unset>"));
    }
    // The LEDs that are lit, in refresh order.
    QStringList lit() const
    {
        QStringList on;
        for (const ShownLed& led : refresh().leds)
            if (led.on)
                on << QString(led.control);
        return on;
    }
};

// Until a model number is decoded, the currents show as four-digit percentages. Once a model and a
// max load are known, they show in amperes.
TEST_F(DisplayRefreshTest, PhaseCurrentsInPercentUntilTheModelIsKnownThenInAmperes)
{
    prosess('C', 10); // 40 %
    prosess('D', 26); // 104 %
    prosess('E', 0);
    DisplayRefresh r = refresh();
    EXPECT_EQ(r.text(u"ActualRP1"), "0040");
    EXPECT_EQ(r.text(u"ActualRP2"), "0104");
    EXPECT_EQ(r.text(u"ActualRP3"), "0000");
    for (auto unit : {u"lbIred", u"lbIwhite", u"lbIblue"})
        EXPECT_EQ(r.text(unit), "%");

    settings('B', 100); // max load 100 %
    prosess('s', 25);   // model 25
    r = refresh();
    EXPECT_EQ(r.text(u"ActualRP2"), "26.00"); // 104 % x 100 % x 25 / 10000
    EXPECT_EQ(r.text(u"ActualRP3"), "0.00");
    for (auto unit : {u"lbIred", u"lbIwhite", u"lbIblue"})
        EXPECT_EQ(r.text(unit), "A");
    EXPECT_EQ(r.text(u"ActualRS6"), "025");
}

// The phase voltage is the raw byte x 3.125 and the line voltage is 1.75 times that. For example,
// raw 255 gives 796.875, which shows as 796.9, and 1394.53, which shows as 1395.
TEST_F(DisplayRefreshTest, VoltagesHaveFourSignificantDigitsAndTheUsersDecimalSign)
{
    const struct {
        int raw;
        const char* phase;
        const char* line;
    } cases[] = {{0, "0", "0"},
                 {1, "3.125", "5.469"},
                 {100, "312.5", "546.9"},
                 {255, "796.9", "1395"}}; // 1000 and more: no decimals
    for (const auto& c : cases) {
        prosess('H', c.raw);
        EXPECT_EQ(text("ActualRP4"), c.phase) << c.raw;
        EXPECT_EQ(text("ActualRP5"), c.line) << c.raw;
    }
    // Switching the default mid-test is undone by the fixture's destructor.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    prosess('H', 1);
    EXPECT_EQ(text("ActualRP4"), "3,125");
    EXPECT_EQ(text("ActualRP5"), "5,469");
}

// Each reset delay code gives a value and a unit text. Code 0 shows "M" with a blank unit.
TEST_F(DisplayRefreshTest, ResetDelayTextsAndAnUnknownTextLeavesTheDisplay)
{
    // Before any settings reply the delay is no known text: neither control is written.
    EXPECT_FALSE(refresh().text(u"ActualRS4"));
    EXPECT_FALSE(refresh().text(u"lMLRDelay"));
    const struct {
        int code;
        const char* value;
        const char* unit;
    } cases[] = {{0, "M", " "},    {1, "10", "sec"},  {2, "5", "min"},  {6, "45", "min"},
                 {7, "1", "hour"}, {8, "3", "hours"}, {9, "6", "hours"}};
    for (const auto& c : cases) {
        settings('Z', c.code);
        EXPECT_EQ(text("ActualRS4"), c.value) << c.code;
        EXPECT_EQ(text("lMLRDelay"), c.unit) << c.code;
    }
}

TEST_F(DisplayRefreshTest, ClockYearSevenOnBothPages)
{
    // The clock bytes are BCD, so the helper is given hex values. 0x14 = 20 is sent as the triplet
    // "020".
    rtc('r', 0x07);
    rtc('q', 0x03);
    rtc('p', 0x09);
    rtc('o', 0x14);
    rtc('n', 0x05);
    const DisplayRefresh r = refresh();
    EXPECT_EQ(r.text(u"RTClockYY"), "07");
    EXPECT_EQ(r.text(u"RTClockMM"), "03");
    EXPECT_EQ(r.text(u"RTClockDD"), "09");
    EXPECT_EQ(r.text(u"RTClockHH"), "14");
    EXPECT_EQ(r.text(u"RTClockNN"), "05");
    EXPECT_EQ(r.text(u"ssRTCYear"), "2007");
    EXPECT_EQ(r.text(u"ssRTCMonth"), "03");
    EXPECT_EQ(r.text(u"ssRTCMin"), "05");
}

// Of the 32 flag bits, 30 have their own LED, and four more LEDs are written on every tick. Bit 7
// of 'b' and of 'M' has no LED.
TEST_F(DisplayRefreshTest, EachFlagBitLightsItsOwnLed)
{
    // By flag byte and bit; "" where the bit has no LED.
    const char* expected[4][8] = {
        {"ledAlarmIS", "ledAlarmOC", "ledAlarmRS", "ledAlarmUb", "ledAlarmSP", "ledAlarmUC",
         "ledAlarmEL", "ledAlarmUV"},
        {"ledAlarmRTD1", "ledAlarmRTD2", "ledAlarmRTD3", "ledAlarmOV", "ledAlarmFC", "ledAlarmEF",
         "ledAlarmSC", ""},
        {"LedTripOC", "LedTripRS", "LedTripUb", "LedTripSP", "LedTripUC", "LedTripEL", "LedTripPR",
         "LedTripUV"},
        {"LedTripOV", "LedTripRTD1", "LedTripRTD2", "LedTripRTD3", "LedTripFC", "LedTripEF",
         "LedTripSC", ""},
    };
    const char letters[4] = {'a', 'b', 'L', 'M'};
    EXPECT_EQ(refresh().leds.size(), 30u + 4u); // every LED is written on every tick
    for (int byte = 0; byte < 4; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            prosess(letters[byte], 1 << bit);
            const QStringList want =
                *expected[byte][bit] ? QStringList{expected[byte][bit]} : QStringList{};
            EXPECT_EQ(lit(), want) << "byte " << byte << " bit " << bit;
        }
        // Clearing each byte before moving to the next one keeps exactly one bit set at a time.
        prosess(letters[byte], 0);
    }
    prosess('a', 3);
    EXPECT_EQ(lit(), (QStringList{"ledAlarmIS", "ledAlarmOC"}));
    prosess('a', 0);
    prosess('M', 128);
    EXPECT_TRUE(lit().isEmpty());
}

// With no fault, the grid holds one "None" row stamped with the tick's date and time, including
// seconds, so a tick two seconds later shows a different time.
TEST_F(DisplayRefreshTest, NoFaultGivesOneNoneRowWithTheTimeOfTheTick)
{
    DisplayRefresh r = refresh();
    EXPECT_EQ(r.gridRowCount, 2);
    ASSERT_EQ(r.grid.size(), 1u);
    EXPECT_EQ(r.grid[0], (FaultGridRow{"0", "None", "2024/03/15", "02:07:09 PM"}));
    r = refresh(Now.addSecs(2));
    EXPECT_EQ(r.grid[0].time, "02:07:11 PM");
    // The date's form does not depend on what was shown before or on the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(refresh().grid[0].date, "2024/03/15");
}

// Record 1 has flags 0x0003 and the BCD date 0x24/03/0x15 0x14:07. Its faults fill rows in the
// same bit order as FaultList, so bit 1 comes before bit 0. The records follow each other, and an
// empty row ends the grid.
TEST_F(DisplayRefreshTest, FaultsInRecordsOneAndThreeFillRowsByGroupAndLeaveTheLastBlank)
{
    // Record 1: run stall and over current (bits 1, 0) on 2024-03-15 14:07 (BCD bytes as decimal
    // triplets).
    s.Faults.DecodeFaultRecord('h', "000003036003021020007");
    // Record 3: over voltage (bit 8) on 2023-12-01 09:30.
    s.Faults.DecodeFaultRecord('j', "001000035018001009048");
    const DisplayRefresh r = refresh();
    EXPECT_EQ(r.gridRowCount, 5);
    ASSERT_EQ(r.grid.size(), 4u);
    EXPECT_EQ(r.grid[0], (FaultGridRow{"1", "Run Stall Trip", "2024/03/15", "02:07 PM"}));
    EXPECT_EQ(r.grid[1], (FaultGridRow{"1", "Over Current Trip", "2024/03/15", "02:07 PM"}));
    EXPECT_EQ(r.grid[2], (FaultGridRow{"3", "Over Voltage Trip", "2023/12/01", "09:30 AM"}));
    EXPECT_EQ(r.grid[3], FaultGridRow{});
}

// The start-up triplets are BCD for 2024/03/15 08:30. Relay status 5 sets bits 0 and 2, which
// lights the first and third relay LEDs.
TEST_F(DisplayRefreshTest, CountersStartUpAddressAndOutputRelays)
{
    s.Faults.DecodeCounter('e', "001044");
    s.Faults.DecodeCounter('f', "000007");
    s.Faults.DecodeCounter('g', "000150");
    s.Faults.DecodeStartUp('~', "036003021008048");
    s.DP.Decode('@', '1', '3', '0'); // new, address 2
    prosess('l', 5);
    const DisplayRefresh r = refresh();
    EXPECT_EQ(r.text(u"lfaults1"), "300");
    EXPECT_EQ(r.text(u"ActualRP12"), "300");
    EXPECT_EQ(r.text(u"lfaults2"), "7");
    EXPECT_EQ(r.text(u"lfaults3"), "150");
    EXPECT_EQ(r.text(u"lbStUpDate"), "2024/03/15");
    EXPECT_EQ(r.text(u"lbStUpTime"), "08:30 AM");
    EXPECT_EQ(r.text(u"ActualDPA2"), "2");
    EXPECT_EQ(r.text(u"ActualDPA1"), "New");
    EXPECT_EQ(lit(), (QStringList{"ledRelayStat1", "ledRelayStat3"}));
    // 127 is a refused address, so only the new flag changes.
    s.DP.Decode('@', '1', '2', '7'); // old, address kept
    EXPECT_EQ(text("ActualDPA1"), "Old");
}

// Three-digit fields are zero-padded only below 1000; longer values such as 1020 are shown whole
// rather than cut off.
TEST_F(DisplayRefreshTest, ThreeDigitFieldsShowTheRealValue)
{
    // Before any reply: the objects' initial texts, zero-filled.
    DisplayRefresh r = refresh();
    EXPECT_EQ(r.text(u"ActualTRP1"), "000");
    EXPECT_EQ(r.text(u"ActualTRP2"), "000");
    EXPECT_EQ(r.text(u"ActualTRP3"), QString(TzkProsess::NoTripMark));
    EXPECT_EQ(r.text(u"ActualRS3"), "000");
    EXPECT_EQ(r.text(u"ActualRP11"), "00000");

    prosess('C', 255); // 1020 %: a stalled motor must not read as "000"
    prosess('A', 120); // 20 % more used than there is: -20
    prosess('F', 255); // min load 1020 %
    prosess('c', 1);
    settings('G', 10);
    r = refresh();
    EXPECT_EQ(r.text(u"ActualTRP2"), "1020");
    EXPECT_EQ(r.text(u"ActualTRP1"), "-20");
    EXPECT_EQ(r.text(u"ActualRS3"), "1020");
    // Used 120 leaves -20 % remaining, and class 10 x -0.2 gives -2.
    EXPECT_EQ(r.text(u"ActualTRP3"), "-2"); // class 10 x -0.2
    EXPECT_EQ(r.text(u"ActualRS2"), "10");
    EXPECT_EQ(r.text(u"ActualRP11"), "00001");

    prosess('C', 10);
    prosess('A', 30);
    EXPECT_EQ(text("ActualTRP2"), "040");
    EXPECT_EQ(text("ActualTRP1"), "070");
    EXPECT_EQ(PadTo3Shown("7"), "007");
    EXPECT_EQ(PadTo3Shown("999"), "999");
    EXPECT_EQ(PadTo3Shown("1000"), "1000");
}

TEST_F(DisplayRefreshTest, Timer5TimerRefreshesFromTheObjectsAndTellsTheWindow)
{
    // All timers are stopped so that only the direct Timer5Timer calls refresh the display. The
    // clock is fixed so that the tick time is Now.
    TComps comps(s);
    for (QTimer* t :
         {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5, comps.Timer6})
        t->stop();
    suite::Clock::set(Now);
    QSignalSpy spy(&comps, &TComps::displayRefreshed);
    s.Faults.DecodeFaultRecord('h', "000003036003021020007");
    comps.Timer5Timer();
    // One call emits displayRefreshed once and stores the fault list, with each record's number
    // before its fault names.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(comps.FaultLines,
              (QStringList{"1", "Run Stall Trip", "Over Current Trip", "2", "3", "4"}));
    EXPECT_EQ(comps.Display.gridRowCount, 4);
    prosess('C', 10);
    comps.Timer5Timer();
    EXPECT_EQ(comps.Display.text(u"ActualRP1"), "0040");
    // Clearing the fixed time returns the clock to real time for later tests.
    suite::Clock::set(std::nullopt);
}

} // namespace
