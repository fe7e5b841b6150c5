// "Save Current Values" as logic: the 96 values from the data objects and the shown controls,
// stored through the table and read back by field name.
#include "logic/save_values.h"

#include "db/record_list.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace records;

namespace {

struct SaveValues : ::testing::Test {
    QTemporaryDir dir;
    RelayDatabase db{QStringLiteral("save_values_test")};
    zkfront::MainState state;
    ShownValues shown;
    // The moment carries 456 ms so that the expected R_LastUpdate text "2024-07-01 10:20:30.456"
    // shows milliseconds survive the round trip through the table.
    const QDateTime now{QDate(2024, 7, 1), QTime(10, 20, 30, 456)};

    void SetUp() override
    {
        // The file lives in the per-test temporary directory, so each test starts with an empty
        // table and sees no other test's records.
        db.open(dir.filePath(QStringLiteral("Relay10.sqlite")));
        state.Calib.Decode('s', '0', '4', '2'); // relay model 42
        state.Calib.Decode('t', '1', '1', '7'); // software revision 117
        state.Calib.Decode('u', '1', '0', '5'); // I-Red 105 %
        state.Settings.Decode('B', '0', '5', '0');
        state.Settings.Decode('N', '1', '2', '9'); // option byte 1: bits 0 and 7
        state.Settings.Decode('O', '0', '0', '2'); // option byte 2: bit 1
        state.Settings.Decode('P', '0', '0', '2');
        state.Settings.Decode('Z', '0', '0', '2');
        state.Faults.DecodeCounter('e', "001044"); // 300 running hours

        shown.serialNo = QStringLiteral("00012345");
        shown.relayType = QStringLiteral("042");
        shown.description = QStringLiteral("Pump 3, north shaft");
        shown.r2Timer = QStringLiteral("0:01:30");
        shown.r3Timer = QStringLiteral("1:00:00");
        // Index 5 is the only ticked R2 box, so only the sixth of the sixteen IO_R2 fields is
        // expected True further down.
        shown.r2Map[5] = true;
        // Only index 15 is ticked for relay 3, which is why the table expects IO_R3_1111 True and
        // IO_R3_0000 False.
        shown.r3Map[15] = true;
        shown.controlD = QStringLiteral("Relay 2 & 3 and InService");
        shown.extRelay2 = QStringLiteral("Restart Timer  (Default)");
        shown.extRelay3 = QStringLiteral("Alarm");
        // PTC and overload are ticked and the other two alarms are left false, matching the
        // expected IO_R3_PTC and IO_R3_OL True and IO_R3_UB and IO_R3_ML False.
        shown.ptcAlarm = true;
        shown.overloadAlarm = true;
    }
    // saveValues builds the value list from state and shown, saveRecord stores it, and db.record
    // reads the result back, so every check goes through the stored table rather than the
    // in-memory list.
    RelayRecord save() { return db.record(saveRecord(db, saveValues(state, shown, now))); }
};

TEST_F(SaveValues, TheNinetySixValuesFromTheFixtureState)
{
    const RelayRecord r = save();
    struct Expect {
        const char* field;
        const char* text;
    };
    // Fields with a fixed expected text are checked against literals; fields whose text comes from
    // the state objects are compared with those objects after the loop.
    static constexpr Expect Expected[] = {
        {"R_LastUpdate", "2024-07-01 10:20:30.456"},
        {"R_SerNo", "00012345"},
        {"R_Type", "042"},
        {"R_Desc", "Pump 3, north shaft"},
        {"C_SoftWareRev", "117"},
        {"C_I_RedFactor", "105"},
        {"C_I_WhiteFactor", "0"},
        {"S_MaxLoadSetting", "50"},
        {"S_LineVoltage", "380"},
        {"S_MinLoadResetDelay", "5min"},
        {"S_AutoManualSwitch", "True"},
        {"S_RunStallDisable", "True"},
        {"S_EL_TripDisable", "False"},
        {"L_RunHourCntr", "300"},
        {"IO_Relay2Timer", "0:01:30"},
        {"IO_Relay3Timer", "1:00:00"},
        {"IO_R3_1111", "True"},
        {"IO_R3_0000", "False"},
        {"IO_Control_D", "Relay 2 & 3 and InService"},
        {"IO_ExtRelay2", "Restart Timer  (Default)"},
        {"IO_ExtRelay3", "Alarm"},
        {"IO_R3_PTC", "True"},
        {"IO_R3_UB", "False"},
        {"IO_R3_ML", "False"},
        {"IO_R3_OL", "True"},
    };
    // The field name goes into the failure message so a mismatch says which field differed.
    for (const Expect& e : Expected)
        EXPECT_EQ(r.text(QLatin1String(e.field)), QLatin1String(e.text)) << e.field;
    EXPECT_EQ(r.text(QStringLiteral("C_RelayModel")), state.Prosess.RelayModel());

    // Option byte 1 = 129: the first and last of its eight fields; byte 2 = 2: the second.
    const int opt1 = indexOf(QStringLiteral("S_AutoManualSwitch"));
    // The sixteen positions after S_AutoManualSwitch are taken as byte 1's eight fields followed
    // by byte 2's eight. With 129 only offsets 0 and 7 are non-zero, and with 2 only offset 8 + 1
    // is.
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(r.values[opt1 + bit].toInt() != 0, bit == 0 || bit == 7) << bit;
        EXPECT_EQ(r.values[opt1 + 8 + bit].toInt() != 0, bit == 1) << bit;
    }
    // cbR2_5 alone ticked: only IO_R2_0101.
    const int r2 = indexOf(QStringLiteral("IO_R2_0000"));
    // The IO_R2 fields are taken as sixteen consecutive positions starting at IO_R2_0000. k = 5 is
    // the ticked box, and the next check confirms by name that this position is IO_R2_0101.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(r.text(r2 + k), k == 5 ? QStringLiteral("True") : QStringLiteral("False"))
            << fieldName(r2 + k).toStdString();
    EXPECT_EQ(r.text(QStringLiteral("IO_R2_0101")), QStringLiteral("True"));
    // The fault records as the fault object gives them; fields 97 to 102 empty.
    EXPECT_EQ(r.text(QStringLiteral("L_LF2Date")), state.Faults.FaultDate(2));
    EXPECT_EQ(r.text(QStringLiteral("L_LF4Time")), state.Faults.FaultTime(4));
    // Every position from PositionalFieldCount up to FieldCount must be null, not merely empty
    // text.
    for (int f = PositionalFieldCount; f < FieldCount; ++f)
        EXPECT_TRUE(r.values[f].isNull()) << fieldName(f).toStdString();
}

TEST_F(SaveValues, TwoSavesAtOneMomentAreTwoRecordsNewestFirst)
{
    shown.description = QStringLiteral("first");
    // Both saves use the same `now`, so the store has to keep the two stamps apart; the test
    // expects the second one to be exactly 1 ms later.
    const RelayRecord first = save();
    shown.description.clear(); // an empty description stores an empty R_Desc
    const RelayRecord second = save();
    EXPECT_EQ(first.stamp().msecsTo(second.stamp()), 1);

    QStringList order;
    // An empty RecordQuery visits every record newest first, so the later save with the cleared
    // description comes first. Returning true keeps the walk going.
    db.forEach(RecordQuery{}, [&](const RelayRecord& r) {
        order << r.text(QStringLiteral("R_Desc"));
        return true;
    });
    EXPECT_EQ(order, (QStringList{QString(), QStringLiteral("first")}));
}

TEST_F(SaveValues, RealValuesWrittenWithADecimalCommaAreStoredWithAPoint)
{
    // The German default makes PTCTripDelay format with a decimal comma. The locale is put back to
    // C before the checks run, so a failing expectation cannot leave it set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    state.Settings.Decode('Q', '0', '2', '1'); // 21 x 0.05 s
    const QString shownDelay = state.Settings.PTCTripDelay();
    const RelayRecord r = save();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(shownDelay, QStringLiteral("1,04999995231628"));
    // The stored text keeps the same digits as the shown text and has only the comma replaced by a
    // point.
    EXPECT_EQ(r.text(QStringLiteral("S_PTC_TripDelay")), QStringLiteral("1.04999995231628"));
}

TEST_F(SaveValues, RefusedRecordStoresNothing)
{
    QVariantList values = saveValues(state, shown, now);
    // The letter O in place of a zero makes the value not a number. saveRecord must throw, and the
    // count of zero shows that no part of the record was written.
    values[indexOf(QStringLiteral("C_I_RedFactor"))] = QStringLiteral("1O5");
    EXPECT_THROW(saveRecord(db, values), RecordError);
    EXPECT_EQ(db.count(RecordQuery{}), 0);
}

} // namespace
