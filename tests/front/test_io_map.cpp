// The I/O-map frame: encoding the editor, decoding the relay's report field by field, and the
// timer texts.
#include "logic/io_map.h"

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// Relay 2 timer 125 s, relay 3 timer 60 s, relay 2 on combinations 0, 3 and 9, relay 3 on 1
// and 15, "Relay 2 & 3 and InService", both extended options "None".
IOMapEditor workedExample()
{
    IOMapEditor e;
    e.r2Seconds = 125;
    e.r3Seconds = 60;
    e.r2[0] = e.r2[3] = e.r2[9] = true;
    e.r3[1] = e.r3[15] = true;
    e.inService = 3;
    e.r2Option = 0;
    e.r3Option = 0;
    return e;
}

const QByteArray WorkedFrame = ">009196004176002009128002003";

} // namespace

TEST(IOMapFrame, WorkedExample)
{
    const WriteCommand w = ioMapFrame(workedExample());
    ASSERT_FALSE(w.refused) << w.refusal.toStdString();
    EXPECT_EQ(w.bytes, WorkedFrame);
}

TEST(IOMapFrame, ControlByte)
{
    IOMapEditor e = workedExample();
    // Relay 2 "Trip", relay 3 "Alarm", "Relay_2 and InService", overload and PTC alarms.
    e.r2Option = 2;
    e.r3Option = 2;
    e.inService = 1;
    e.alarms[OverloadAlarm] = e.alarms[PtcAlarm] = true;
    EXPECT_EQ(controlByte(e), 157);
    EXPECT_TRUE(ioMapFrame(e).bytes.endsWith("157"));

    // Both "None": the alarm boxes do not count even when ticked.
    e.r2Option = e.r3Option = 0;
    EXPECT_EQ(controlByte(e), 1);
    // Relay 2 on "Restart Timer  (Default)", relay 3 "None": the hidden alarm boxes count.
    e.r2Option = 1;
    EXPECT_EQ(controlByte(e), 1 + 16 + 128);
}

TEST(IOMapFrame, TimerEnds)
{
    IOMapEditor e = workedExample();
    e.r2Seconds = 3000;
    e.r3Seconds = 0;
    EXPECT_EQ(ioMapFrame(e).bytes.mid(1, 12), "234096000000");
    e.r2Seconds = 12;
    EXPECT_EQ(ioMapFrame(e).bytes.mid(1, 6), "000240");
}

TEST(IOMapFrame, NoInServiceOptionIsRefused)
{
    IOMapEditor e = workedExample();
    e.inService = -1; // before the relay's first map report
    const WriteCommand w = ioMapFrame(e);
    EXPECT_TRUE(w.refused);
    EXPECT_EQ(w.refusal, QString::fromLatin1(IOMapNoInServiceMessage));
    EXPECT_TRUE(w.bytes.isEmpty());
}

TEST(IOMapDecode, WorkedExampleBackIntoTheEditor)
{
    IOMapRecord r;
    setIORecord(r, QByteArrayView(WorkedFrame).sliced(1));
    EXPECT_EQ(r, (IOMapRecord{9, 2, 2, 128, 3, 2500, 1200}));
    EXPECT_DOUBLE_EQ(r.R2Delay(), 125.0);
    EXPECT_EQ(editorFromRecord(r), workedExample());
    EXPECT_EQ(ioMapFrame(editorFromRecord(r)).bytes, WorkedFrame);
}

TEST(IOMapDecode, ExtendedOptionsShowOnlyWithAnEmptyMap)
{
    IOMapRecord r;
    setIORecord(r, "000000000000000000000000157");
    IOMapEditor e = editorFromRecord(r);
    EXPECT_EQ(e.inService, 1);
    EXPECT_EQ(e.r2Option, 2); // "Trip"
    EXPECT_EQ(e.r3Option, 2); // "Alarm"
    EXPECT_EQ(e.alarms, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(controlByte(e), 157);

    // Map empty, bit 2 clear: "Restart Timer  (Default)", never "None".
    setIORecord(r, "000000000000000000000000000");
    EXPECT_EQ(editorFromRecord(r).r2Option, 1);
    EXPECT_EQ(editorFromRecord(r).r3Option, 1);
    // Any map bit set: "None" whatever bits 2 and 3 hold.
    setIORecord(r, "000000000000000001128000015");
    EXPECT_EQ(editorFromRecord(r).r2Option, 0);
    EXPECT_EQ(editorFromRecord(r).r3Option, 0);
}

TEST(IOMapDecode, EachFieldIsTakenOnlyWhenItsDigitsAreValid)
{
    const IOMapRecord before{1, 2, 3, 4, 5, 100, 200};
    const struct {
        const char* digits;
        IOMapRecord expected;
    } cases[] = {
        // Relay 3 map high group starting with 3: that field alone keeps its value.
        {"000010000020011012300014099", {12, 11, 14, 4, 99, 10, 20}},
        // Control byte may start above 2.
        {"000010000020011012013014399", {12, 11, 14, 13, 399 % 256, 10, 20}},
        // A bad digit in d1-d6 keeps relay 2's timer; relay 3's is still taken; and reverse.
        {"00x010000020011012013014099", {12, 11, 14, 13, 99, 100, 20}},
        {"000010000x20011012013014099", {12, 11, 14, 13, 99, 10, 200}},
        // A short report: the missing fields keep their values.
        {"000010000020011", {1, 11, 3, 4, 5, 10, 20}},
        // Timer groups are not reduced mod 256; map groups are.
        {"299299000000000000000000000", {0, 0, 0, 0, 0, 299 * 256 + 299, 0}},
    };
    for (const auto& c : cases) {
        IOMapRecord r = before;
        setIORecord(r, c.digits);
        EXPECT_EQ(r, c.expected) << c.digits;
    }
    // Fields are R2MapLo, R2MapHi, R3MapLo, R3MapHi, IOControl, R2Timer, R3Timer.
}

TEST(IOMapTimers, SliderLabelAndRecordText)
{
    // 250 ticks are 12.5 s: the half goes to the even neighbour.
    EXPECT_EQ(sliderSeconds(250), 12);
    EXPECT_EQ(sliderSeconds(270), 14);
    EXPECT_EQ(sliderSeconds(299 * 256 + 299), IOMapMaxSeconds);
    EXPECT_EQ(timerLabel(125), QStringLiteral("2 min 5 sec "));
    EXPECT_EQ(timerLabel(0), QStringLiteral("0 min 0 sec "));
    EXPECT_EQ(timerText(125).size(), 7);
    EXPECT_TRUE(timerText(125).startsWith(QLatin1Char('0')));
    EXPECT_TRUE(timerText(125).endsWith(QStringLiteral("05")));
    EXPECT_EQ(timerText(3000).mid(2, 2), QStringLiteral("50"));
}
