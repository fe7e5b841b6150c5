// The record download's frames (scalings, codes, option and control bytes, the I/O-map frame)
// and the check that refuses a record before anything is sent.
#include "logic/download_frames.h"
#include "test_download_fixture.h"

#include <gtest/gtest.h>

using namespace records;
using records::dltest::validRecord;
using records::dltest::validRecordWith;

namespace {

// Every download group is selected, so all frames are built and all checks run.
const DownloadGroups All{true, true, true, true, true};

// Returns the full frame list for the valid record with the given fields overridden. Callers index
// it by the frame's position in the table.
DownloadFrames framesOf(dltest::FieldTexts texts)
{
    return buildDownloadFrames(validRecordWith(texts), All);
}

} // namespace

TEST(DownloadFrames, WholeRecordGivesTheFramesInTableOrder)
{
    const DownloadFrames f = buildDownloadFrames(validRecord(), All);
    // Worked values: "J030" is 300 / 10, "K005" is 250 / 50, "U100" is 2000 / 20, and "V150" is
    // 7.5 × 20. "N133" is 1 + 4 + 128, from AutoManualSwitch, MinLoadAutoReset and
    // RunStallDisable. "O006" is 2 + 4, from PTC_1 and PTC_2. In the map frame, 2500 ticks = 9 ×
    // 256 + 196, and relay 3's bits 1 and 15 give 32770 = 128 × 256 + 2.
    const DownloadFrames expected = {
        "B080", "P003", "G015", "F010", "V150", "Z004", "S025", "T040", "J030", "K005", "U100",
        "Q030", "N133", "O006", "s010", "u101", "v102", "w098", "x110", "y095", "z040", "=00054321",
        "e001044", "f000012", "g015160",
        // 125 s and 60 s, relay 2 on 0, 3 and 9, relay 3 on 1 and 15, in service 3.
        ">009196004176002009128002003"};
    // Checked frame by frame so a failure names the index that differs.
    for (int i = 0; i < DownloadFrameCount; ++i)
        EXPECT_EQ(f[i], expected[i]) << "frame " << i;
}

TEST(DownloadFrames, ScalingsRoundHalvesToEven)
{
    struct Case {
        const char* field;
        const char* value;
        int frame;
        const char* sent;
    };
    // The scalings traced here: F divides by 4, J by 10, K by 50, U by 20, while V, T and Q
    // multiply by 20. An exact half goes to the even neighbour, so 1.025 × 20 = 20.5 gives 20 and
    // 1.075 × 20 = 21.5 gives 22. A voltage outside 0, 110, 380, 525 gives code 0, and a reset
    // delay that is not listed gives code -1, sent as "Z00-".
    const Case cases[] = {
        {"S_MinLoadSetting", "62", 3, "F016"}, // 15.5
        {"S_MinLoadSetting", "22", 3, "F006"}, // 5.5
        {"S_MinLoadSetting", "26", 3, "F006"}, // 6.5
        {"S_MinLoadSetting", "30", 3, "F008"}, // 7.5
        {"S_MinLoadSetting", "100", 3, "F025"},
        {"S_EL_TripLevel", "55", 8, "J006"},
        {"S_EL_TripLevel", "65", 8, "J006"},
        {"S_EL_TripLevel", "1000", 8, "J100"},
        {"S_EL_TripDelay", "125", 9, "K002"}, // 0.02 is no binary fraction: 2.5 exactly
        {"S_EL_TripDelay", "175", 9, "K004"},
        {"S_EL_TripDelay", "1000", 9, "K020"},
        {"S_PTC_TripLevel", "110", 10, "U006"}, // 5.5
        {"S_PTC_TripLevel", "130", 10, "U006"}, // 6.5
        {"S_PTC_TripLevel", "5100", 10, "U255"},
        {"S_MinLoadTripDelay", "1.05", 4, "V021"},
        {"S_MinLoadTripDelay", "1.025", 4, "V020"}, // 20.5
        {"S_MinLoadTripDelay", "1.075", 4, "V022"}, // 21.5
        {"S_MinLoadTripDelay", "1.04999995231628", 4, "V021"},
        {"S_UnbalTripDelay", "10", 7, "T200"},
        {"S_PTC_TripDelay", "1", 11, "Q020"},
        {"S_MaxLoadSetting", "62.5", 0, "B062"}, // a fraction in an integer field
        {"S_MaxLoadSetting", "63.5", 0, "B064"},
        {"C_PTC_Ref", "0", 20, "z000"},
        {"S_LineVoltage", "0", 1, "P000"},
        {"S_LineVoltage", "110", 1, "P001"},
        {"S_LineVoltage", "380", 1, "P002"},
        {"S_LineVoltage", "525", 1, "P003"},
        {"S_LineVoltage", "240", 1, "P000"},
        {"S_MinLoadResetDelay", "2min", 5, "Z00-"},
        {"R_SerNo", "12345", 21, "=00012345"},
        {"L_RunHourCntr", "65535", 22, "e255255"},
        {"L_StartUpCntr", "0", 24, "g000000"},
    };
    // Each case overrides one field and checks only the frame that field feeds.
    for (const Case& c : cases)
        EXPECT_EQ(framesOf({{c.field, c.value}})[c.frame], QLatin1String(c.sent))
            << c.field << " = " << c.value;
}

// scaledRound multiplies the text by num / den and rounds halves to even. It accepts surrounding
// spaces, a bare leading or trailing point, and an exponent. It refuses a comma, a second sign,
// nan, and any value that cannot be held exactly or lands outside int, such as 1e10. For example,
// ".5" × 20 gives 10 and "2.5e1" / 10 = 2.5 gives 2.
TEST(DownloadFrames, DecimalTextsAreReadExactlyOrNotAtAll)
{
    struct Case {
        const char* text;
        long long num, den;
        bool ok;
        int result;
    };
    const Case cases[] = {
        {"0.5", 1, 1, true, 0},
        {"1.5", 1, 1, true, 2},
        {"-2.5", 1, 1, true, -2},
        {" 7 ", 1, 1, true, 7},
        {"1.", 1, 1, true, 1},
        {".5", 20, 1, true, 10},
        {"2.5e1", 1, 10, true, 2},
        {"1e9", 1, 1, true, 1000000000},
        {"1e10", 1, 1, false, 0},
        {"99999999999999999999", 1, 1, false, 0},
        {"123456789012345678901", 1, 1, false, 0},
        {"1e-40", 1, 1, false, 0},
        {"", 1, 1, false, 0},
        {"abc", 1, 1, false, 0},
        {"1.2.3", 1, 1, false, 0},
        {"1,5", 1, 1, false, 0},
        {"nan", 1, 1, false, 0},
        {"--1", 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        // Seeded with a value no case expects, so a success that never writes result would show up
        // as a mismatch.
        int result = -12345;
        EXPECT_EQ(scaledRound(QLatin1String(c.text), c.num, c.den, result), c.ok) << c.text;
        // On failure the result is not checked, so what scaledRound leaves there is not pinned.
        if (c.ok) {
            EXPECT_EQ(result, c.result) << c.text;
        }
    }
}

TEST(DownloadFrames, ResetDelayListInOrder)
{
    // The code is the text's position in MinLoadResetDelays and becomes the frame's last digit, so
    // reordering the list changes what the relay receives.
    for (int i = 0; i < int(MinLoadResetDelays.size()); ++i) {
        EXPECT_EQ(resetDelayCode(QLatin1String(MinLoadResetDelays[i])), i);
        EXPECT_EQ(framesOf({{"S_MinLoadResetDelay", MinLoadResetDelays[i]}})[5],
                  QStringLiteral("Z00%1").arg(i));
    }
    EXPECT_EQ(resetDelayCode(QStringLiteral("manual")), -1); // compared exactly
}

// In each pass one byte1 field is "True" and the others "False", while byte2 gets the opposite.
// For bit 3, byte1 must be 8 and byte2 247, which shows each field owns exactly the bit of its
// array position.
TEST(DownloadFrames, OptionBytesTakeEachFieldAsItsBit)
{
    const char* byte1[] = {"S_AutoManualSwitch",     "S_MinLoadDisable",  "S_MinLoadAutoReset",
                           "S_UV_TripDisable",       "S_FailsafeDisable", "S_UnbalDisable",
                           "S_PhaseRotationDisable", "S_RunStallDisable"};
    const char* byte2[] = {"S_EL_TripDisable",    "S_PTC_1_Disable",      "S_PTC_2_Disable",
                           "S_PTC_3_Disable",     "S_OV_TripDisable",     "S_SinglePhaseDisable",
                           "S_EarthFaultDisable", "S_ShortCircuitDisable"};
    for (int bit = 0; bit < 8; ++bit) {
        RelayRecord r = validRecord();
        for (int i = 0; i < 8; ++i)
            dltest::setFields(r, {{byte1[i], i == bit ? "True" : "False"},
                                  {byte2[i], i == bit ? "False" : "True"}});
        EXPECT_EQ(optionByte1(r), 1 << bit) << byte1[bit];
        EXPECT_EQ(optionByte2(r), 255 - (1 << bit)) << byte2[bit];
    }
}

TEST(DownloadFrames, IOMapTimersMapsAndControlByte)
{
    // 0:00:30 is 600 ticks = 2 x 256 + 88.
    EXPECT_EQ(ioMapFrame(validRecordWith({{"IO_Relay2Timer", "0:00:30"}})).mid(1, 6),
              QStringLiteral("002088"));
    EXPECT_EQ(ioMapFrame(validRecordWith({{"IO_Relay3Timer", "0:00:00"}})).mid(7, 6),
              QStringLiteral("000000"));
    EXPECT_EQ(ioMapFrame(validRecordWith({{"IO_Relay3Timer", "0:50:00"}})).mid(7, 6),
              QStringLiteral("234096"));

    struct Case {
        const char* control;
        const char* ext2;
        const char* ext3;
        const char* ol;
        const char* ptc;
        int byte;
    };
    // Option texts are matched exactly, case and spacing included. Lowercase "trip" and "alarm",
    // and an unknown control text, add nothing, so the last case gives 0.
    const Case cases[] = {
        {"Relay 2 & 3 and InService", "Trip", "Trip (Default)", "True", "False", 135},
        {"Relay_2 and InService", "Trip", "Alarm", "True", "True", 157},
        {"without InService", "None", "None", "False", "False", 0},
        {"Relay_3 and InService", "Restart Timer  (Default)", "None", "False", "True", 18},
        {"something else", "trip", "alarm", "False", "False", 0},
    };
    for (const Case& c : cases) {
        const RelayRecord r = validRecordWith({{"IO_Control_D", c.control},
                                               {"IO_ExtRelay2", c.ext2},
                                               {"IO_ExtRelay3", c.ext3},
                                               {"IO_R3_OL", c.ol},
                                               {"IO_R3_PTC", c.ptc}});
        EXPECT_EQ(ioControlByte(r), c.byte) << c.control << " / " << c.ext2 << " / " << c.ext3;
    }
}

// The first argument is bit 0 and the last is bit 7, so true, false, true, then four falses and a
// final true give 1 + 4 + 128 = 133.
TEST(DownloadFrames, PackIOByteSetsExactlyTheTrueBits)
{
    EXPECT_EQ(PackIOByte(false, false, false, false, false, false, false, false), 0);
    EXPECT_EQ(PackIOByte(true, false, false, false, false, false, false, false), 1);
    EXPECT_EQ(PackIOByte(false, false, false, false, false, false, false, true), 128);
    EXPECT_EQ(PackIOByte(true, false, true, false, false, false, false, true), 133);
    EXPECT_EQ(PackIOByte(true, true, true, true, true, true, true, true), 255);
}

TEST(DownloadFrames, OnlySelectedGroupsAreBuilt)
{
    // Relies on a default DownloadGroups having every group off, so only the counter frames 22–24
    // are built and all other entries stay empty.
    DownloadGroups g;
    g.counters = true;
    const DownloadFrames f = buildDownloadFrames(validRecord(), g);
    for (int i = 0; i < DownloadFrameCount; ++i)
        EXPECT_EQ(f[i].isEmpty(), i < 22 || i > 24) << "frame " << i;
}

TEST(DownloadCheck, ValidRecordPasses)
{
    // An empty refusal list means the record is accepted.
    EXPECT_TRUE(checkDownload(validRecord(), All).isEmpty());
    // The bounds of the ranges themselves are taken.
    const RelayRecord bounds = validRecordWith({{"S_MaxLoadSetting", "100"},
                                                {"S_MinLoadSetting", "20"},
                                                {"S_MinLoadTripDelay", "10"},
                                                {"S_UnbalTripDelay", "1"},
                                                {"S_PTC_TripLevel", "5100"},
                                                {"C_RelayModel", "250"},
                                                {"C_PTC_Ref", "0"},
                                                {"R_SerNo", "99999999"},
                                                {"L_RunHourCntr", "65535"},
                                                {"L_TripFaultCntr", "0"},
                                                {"IO_Relay2Timer", "0:50:00"},
                                                {"IO_Control_D", "without InService"}});
    EXPECT_TRUE(checkDownload(bounds, All).isEmpty());
    // Every extended option of its list is taken.
    for (size_t i = 0; i < ExtRelay2Options.size(); ++i)
        EXPECT_TRUE(checkDownload(validRecordWith({{"IO_ExtRelay2", ExtRelay2Options[i]},
                                                   {"IO_ExtRelay3", ExtRelay3Options[i]}}),
                                  All)
                        .isEmpty())
            << i;
}

TEST(DownloadCheck, EachRefusalNamesItsField)
{
    struct Case {
        const char* field;
        const char* value;
        const char* reason;
    };
    // Each case changes one field of the valid record, so exactly one refusal is expected. It must
    // carry the field name, the raw text as given and the reason. A MinLoadSetting of 104 lies
    // past the upper bound of 100 accepted above, and a timer needs two-digit minutes and seconds
    // and must not exceed 0:50:00.
    const Case cases[] = {
        {"S_MinLoadResetDelay", "2min", "not a reset delay of the list"}, // would go as "Z00-"
        {"S_MaxLoadSetting", "1000", "out of range"},                     // would go as "000"
        {"S_MaxLoadSetting", "62.5", "not a whole number"},
        {"S_MaxLoadSetting", "", "not a whole number"},
        {"S_ThermalCurveClass", "-5", "negative"},
        {"S_MinLoadSetting", "104", "out of range"},
        {"S_LineVoltage", "240", "not one of 0, 110, 380, 525"},
        {"S_MinLoadTripDelay", "0.5", "out of range"},
        {"S_UnbalTripDelay", "10.05", "out of range"},
        {"S_PTC_TripDelay", "", "not a number"},
        {"S_EL_TripDelay", "1050", "out of range"},
        {"C_RelayModel", "20", "out of range"},
        {"C_I_RedFactor", "151", "out of range"},
        {"C_PTC_Ref", "-1", "negative"},
        {"R_SerNo", "A1234567", "not a whole number"},
        {"R_SerNo", "123456789", "out of range"},
        {"L_RunHourCntr", "65536", "out of range"},
        {"L_StartUpCntr", "-1", "negative"},
        {"IO_Control_D", "", "no in-service option"},
        {"IO_Control_D", "Relay 2 and InService", "no in-service option"},
        {"IO_Relay2Timer", "0:0:30", "not a timer h:nn:ss"},
        {"IO_Relay3Timer", "0:0a:30", "not a timer h:nn:ss"},
        {"IO_Relay2Timer", "0:51:00", "out of range"},
        {"IO_Relay2Timer", "1:00:30", "out of range"}, // the hour would not be sent
        // Each would go as a cleared bit and still verify.
        {"IO_ExtRelay2", "Alarm", "no extended option of relay 2"},
        {"IO_ExtRelay2", "Restart Timer (Default)", "no extended option of relay 2"},
        {"IO_ExtRelay2", "trip", "no extended option of relay 2"},
        {"IO_ExtRelay2", "", "no extended option of relay 2"},
        {"IO_ExtRelay3", "Restart Timer  (Default)", "no extended option of relay 3"},
        {"IO_ExtRelay3", "Trip", "no extended option of relay 3"},
    };
    for (const Case& c : cases) {
        const QList<DownloadRefusal> refusals =
            checkDownload(validRecordWith({{c.field, c.value}}), All);
        // ASSERT ends the whole test here, so refusals[0] is never read from an empty list.
        ASSERT_EQ(refusals.size(), 1) << c.field << " = " << c.value;
        EXPECT_EQ(refusals[0].field, QLatin1String(c.field));
        EXPECT_EQ(refusals[0].value, QLatin1String(c.value));
        EXPECT_EQ(refusals[0].reason, QLatin1String(c.reason)) << c.field << " = " << c.value;
    }
}

TEST(DownloadCheck, OnlySelectedGroupsAreCheckedAndAllFaultsListed)
{
    // Each bad field belongs to a different group. With only the I/O map selected, only
    // IO_Control_D is refused; with only calibration selected, only C_RelayModel.
    const RelayRecord bad = validRecordWith({{"S_MaxLoadSetting", "5"},
                                             {"C_RelayModel", "7"},
                                             {"L_TripFaultCntr", "70000"},
                                             {"IO_Control_D", ""}});
    DownloadGroups ioOnly;
    ioOnly.ioMap = true;
    EXPECT_EQ(checkDownload(bad, ioOnly).size(), 1);
    DownloadGroups calibrationOnly;
    calibrationOnly.calibration = true;
    EXPECT_EQ(checkDownload(bad, calibrationOnly).size(), 1);

    const QList<DownloadRefusal> all = checkDownload(bad, All);
    ASSERT_EQ(all.size(), 4);
    // The message lists every refusal as field = "value": reason and says that nothing was sent.
    const QString message = refusalMessage(all);
    EXPECT_TRUE(message.contains(QLatin1String("Nothing was sent")));
    for (const char* line :
         {"S_MaxLoadSetting = \"5\": out of range", "C_RelayModel = \"7\": out of range",
          "L_TripFaultCntr = \"70000\": out of range", "IO_Control_D = \"\": no in-service option"})
        EXPECT_TRUE(message.contains(QLatin1String(line))) << line;
}
