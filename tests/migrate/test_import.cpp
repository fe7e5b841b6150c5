// Older relay tables, written with pxlib, imported into a record database: every value arrives
// as it was, the user-entered fields are copied only when the table has them, a failing row
// stores nothing, and ZkFront's record list shows the migrated rows in stamp order.
#include "db/record_list.h"
#include "db/relay_database.h"
#include "logic/migration.h"
#include "logic/source_table.h"
#include "paradox_fixture.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace recmigrate;
using namespace recmigrate::test;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// Pairs a field with the value written into the older table and the text the imported record must
// show. Stored Alpha bytes are in the table's code page 1252, while `text` is UTF-8, so
// "\xD6lraffinerie" must arrive as "Ölraffinerie".
struct Cell {
    const char* field;
    PxValue stored;
    const char* text; // as the record shows it, UTF-8
};

// A relay record as an older table holds it, every one of the 96 fields filled.
std::vector<Cell> fullRelayRow()
{
    std::vector<Cell> cells{
        {"R_SerNo", Alpha{"ZK004711"}, "ZK004711"},
        {"R_Type", Alpha{"012"}, "012"},
        {"R_Desc", Alpha{"Pumpe 3 \xD6lraffinerie"}, "Pumpe 3 Ölraffinerie"},
        {"C_RelayModel", 12.0, "12"},
        {"C_SoftwareRev", 31.0, "31"},
        {"C_I_RedFactor", 1.05, "1.05"},
        {"C_I_WhiteFactor", -0.5, "-0.5"},
        {"C_I_BlueFactor", 0.98, "0.98"},
        {"C_EL_Gradient", 3.0, "3"},
        {"C_V_Factor", 100.25, "100.25"},
        {"C_PTC_Ref", Bcd{"12.50"}, "12.5"},
        {"S_MaxLoadSetting", 110.0, "110"},
        {"S_MinLoadSetting", 35.0, "35"},
        {"S_ThermalCurveClass", 10.0, "10"},
        {"S_EL_TripLevel", 300.0, "300"},
        {"S_EL_TripDelay", 0.5, "0.5"},
        {"S_LineVoltage", 380.0, "380"},
        {"S_PTC_TripLevel", 2800.0, "2800"},
        {"S_PTC_TripDelay", 1.5, "1.5"},
        {"S_UnbalTripLevel", 20.0, "20"},
        {"S_UnbalTripDelay", 2.5, "2.5"},
        {"S_MinLoadTripDelay", 0.1, "0.1"},
        {"S_MinLoadResetDelay", Alpha{"10min"}, "10min"},
        {"L_RunHourCntr", Long{65535}, "65535"},
        {"L_TripFaultCntr", Long{12}, "12"},
        {"L_StartUpCntr", 300.0, "300"},
        {"L_LastFault1",
         Alpha{"\xDC"
               "berlast"},
         "Überlast"},
        {"L_LF1Date", Alpha{"2004/05/01"}, "2004/05/01"},
        {"L_LF1Time", Alpha{"10:15AM"}, "10:15AM"},
        {"L_LastFault2", Alpha{"Erdschlu\xDF"}, "Erdschluß"},
        {"L_LF2Date", Alpha{"2004/04/30"}, "2004/04/30"},
        {"L_LF2Time", Alpha{"11:59PM"}, "11:59PM"},
        {"L_LastFault3", Alpha{"PTC"}, "PTC"},
        {"L_LF3Date", Alpha{"0000/00/00"}, "0000/00/00"},
        {"L_LF3Time", Alpha{"00:00"}, "00:00"},
        {"L_LastFault4", Alpha{"Unbalance"}, "Unbalance"},
        {"L_LF4Date", Alpha{"2003/12/24"}, "2003/12/24"},
        {"L_LF4Time", Alpha{"08:00AM"}, "08:00AM"},
        {"IO_Relay2Timer", Alpha{"0:01:30"}, "0:01:30"},
        {"IO_Relay3Timer", Alpha{"1:00:00"}, "1:00:00"},
        {"IO_Control_D", Alpha{"Relay 2 & 3 and InService"}, "Relay 2 & 3 and InService"},
        {"IO_ExtRelay2", Alpha{"Restart Timer  (Default)"}, "Restart Timer  (Default)"},
        {"IO_ExtRelay3", Alpha{"Trip (Default)"}, "Trip (Default)"},
    };
    // The Booleans, alternately True and False.
    bool on = true;
    // Booleans are not listed by hand. Each positional Boolean field is appended here, alternating
    // True and False so that neighbouring Boolean columns hold different values. Without them, the
    // size check in the first test (every positional field but R_LastUpdate) would fail.
    for (int f = 0; f < records::PositionalFieldCount; ++f) {
        if (records::fieldKind(f) != records::Kind::Boolean)
            continue;
        cells.push_back({records::fields()[size_t(f)].name, Logical{on}, on ? "True" : "False"});
        on = !on;
    }
    return cells;
}

// R_LastUpdate is kept out of the cells because its stored text is not the written time: it is
// checked on its own, by field index 0.
PxRow pxRow(const std::vector<Cell>& cells, const QDateTime& updated)
{
    PxRow row{{"R_LastUpdate", updated}};
    for (const Cell& c : cells)
        row.insert(c.field, c.stored);
    return row;
}

// Uses an ascending query, so records are collected oldest stamp first, whatever order the import
// stored them in.
std::vector<records::RelayRecord> allRecords(records::RelayDatabase& db)
{
    std::vector<records::RelayRecord> out;
    records::RecordQuery oldestFirst;
    oldestFirst.ascending = true;
    db.forEach(oldestFirst, [&](const records::RelayRecord& r) {
        out.push_back(r);
        return true;
    });
    return out;
}

class RecMigrateImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    records::RelayDatabase db{QStringLiteral("import-test")};

    // Each test gets a fresh fixture and temporary directory, so the database file is new and
    // starts empty.
    void SetUp() override { db.open(dir.filePath(QStringLiteral("Relay10.sqlite"))); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(RecMigrateImport, EveryValueOfARowArrivesUnchanged)
{
    const auto cells = fullRelayRow();
    ASSERT_EQ(cells.size(), size_t(records::PositionalFieldCount - 1)); // all but R_LastUpdate
    writeParadoxTable(path("Relay.DB"), relayTableFields(),
                      {pxRow(cells, utc(2004, 5, 6, 14, 22, 5))});
    ASSERT_EQ(importRows(SourceTable(path("Relay.DB")), db), 1);

    const auto stored = allRecords(db);
    ASSERT_EQ(stored.size(), 1u);
    const records::RelayRecord& r = stored[0];
    // The time of day written (14:22:05) does not survive. The stamp keeps the date, and a single
    // record on that date has the offset 00:00:00.000.
    EXPECT_EQ(r.text(0), QStringLiteral("2004-05-06 00:00:00.000"));
    for (const Cell& c : cells)
        EXPECT_EQ(r.text(QString::fromLatin1(c.field)), QString::fromUtf8(c.text)) << c.field;
    // The base relay table has only the positional fields, so every field past them must stay null
    // rather than take a default.
    for (int f = records::PositionalFieldCount; f < records::FieldCount; ++f)
        EXPECT_TRUE(r.values[size_t(f)].isNull()) << records::fieldName(f).toStdString();
}

// relayTableFields(true) adds the user-entered fields. Field index f is filled with "U" followed
// by f + 1, so a value copied into the wrong field shows up by its number.
TEST_F(RecMigrateImport, UserFieldsAreCopiedWhenTheTableHasThem)
{
    PxRow row{{"R_LastUpdate", utc(2004, 5, 6)}, {"R_SerNo", Alpha{"ZK1"}}};
    for (int f = records::PositionalFieldCount; f < records::FieldCount; ++f)
        row.insert(records::fields()[size_t(f)].name, Alpha{"U" + QByteArray::number(f + 1)});
    writeParadoxTable(path("Relay10.DB"), relayTableFields(true), {row});
    ASSERT_EQ(importRows(SourceTable(path("Relay10.DB")), db), 1);

    const auto stored = allRecords(db);
    ASSERT_EQ(stored.size(), 1u);
    for (int f = records::PositionalFieldCount; f < records::FieldCount; ++f)
        EXPECT_EQ(stored[0].text(f), QStringLiteral("U%1").arg(f + 1));
}

// Both rows must arrive, giving the baseline of 2 that every failing case below is checked
// against.
TEST_F(RecMigrateImport, AFailingRowStoresNothing)
{
    // Two records already there, which must stay the only ones.
    writeParadoxTable(path("before.db"), relayTableFields(),
                      {{{"R_LastUpdate", utc(2001, 1, 1)}, {"R_SerNo", Alpha{"OLD1"}}},
                       {{"R_LastUpdate", utc(2001, 1, 2)}, {"R_SerNo", Alpha{"OLD2"}}}});
    ASSERT_EQ(importRows(SourceTable(path("before.db")), db), 2);

    // S_LineVoltage kept as text in this older table: "380V" is no number.
    auto textVoltage = relayTableFields();
    for (auto& f : textVoltage)
        if (f.name == "S_LineVoltage")
            f = {f.name, pxfAlpha, 10};
    // Drops the last field of the relay table, so the import must notice a positional field the
    // table lacks.
    auto noIoOl = relayTableFields();
    noIoOl.pop_back(); // IO_R3_OL

    // Ten rows dated May 1 to 10, so file order and stamp order agree and row i carries serial
    // ZKi. A badRow of 0 matches no row, so the field and value passed with it are never written.
    const auto tenRows = [](int badRow, const char* field, PxValue bad) {
        std::vector<PxRow> rows;
        for (int i = 1; i <= 10; ++i) {
            PxRow row{{"R_LastUpdate", utc(2004, 5, i, 9)},
                      {"R_SerNo", Alpha{"ZK" + QByteArray::number(i)}}};
            if (i == badRow)
                row.insert(field, bad);
            rows.push_back(row);
        }
        return rows;
    };
    const struct {
        const char* name;
        std::vector<PxField> fields;
        std::vector<PxRow> rows;
        int row;
        const char* serial;
        const char* reason;
    } cases[] = {
        {"a value its field cannot take", textVoltage, tenRows(5, "S_LineVoltage", Alpha{"380V"}),
         5, "ZK5", "380V"},
        {"a field missing from the table", noIoOl, tenRows(0, "", 0.0), 1, "ZK1", "IO_R3_OL"},
        // Without a date the row sorts first.
        {"a row without a date", relayTableFields(),
         [&] {
             // Removing the stamp of the fifth row (ZK5) moves it to the front. The expected error
             // therefore names row 1 with serial ZK5, which shows that rows are counted in sorted
             // order from 1.
             auto rows = tenRows(0, "", 0.0);
             rows[4].remove("R_LastUpdate");
             return rows;
         }(),
         1, "ZK5", "R_LastUpdate"},
    };
    // The cases run one after another against the same database. Each must throw ImportError, and
    // the count of 2 is checked after every case, so even a failure on row 5 leaves rows 1 to 4
    // unstored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeParadoxTable(path("Relay.DB"), c.fields, c.rows);
        const SourceTable source(path("Relay.DB"));
        try {
            importRows(source, db);
            ADD_FAILURE() << "the import went through";
        } catch (const ImportError& e) {
            EXPECT_EQ(e.row(), c.row);
            EXPECT_EQ(e.serialNumber(), QLatin1String(c.serial));
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.what();
            // The row number must also appear in the message text, not only in row().
            EXPECT_TRUE(e.message().contains(QStringLiteral("row %1").arg(c.row))) << e.what();
        }
        EXPECT_EQ(db.count(records::RecordQuery{}), 2);
    }
}

TEST_F(RecMigrateImport, ZkFrontsRecordListShowsTheMigratedRowsInStampOrder)
{
    // Written in no order; A and B share a date, C goes on from the offset B reached.
    writeParadoxTable(path("Relay.DB"), relayTableFields(),
                      {{{"R_LastUpdate", utc(2004, 5, 7, 8)}, {"R_SerNo", Alpha{"C"}}},
                       {{"R_LastUpdate", utc(2004, 5, 6, 23)}, {"R_SerNo", Alpha{"B"}}},
                       {{"R_LastUpdate", utc(2004, 5, 6, 7)}, {"R_SerNo", Alpha{"A"}}},
                       {{"R_LastUpdate", utc(2003, 1, 1, 12)}, {"R_SerNo", Alpha{"Z"}}}});
    // The expected stamps follow from the sort: Z is oldest and gets 00:00:00. A, on a new date,
    // gets 00:00:00, and B, on A's date, moves on to 00:00:01. C, on a later date, keeps B's
    // offset of 00:00:01 instead of starting again at zero.
    ASSERT_EQ(importRows(SourceTable(path("Relay.DB")), db), 4);

    records::RecordList list(db);
    // A default RecordQuery lists newest first, so the rows are expected from C down to Z.
    list.setRecordQuery(records::RecordQuery{}); // newest first, as the window opens
    ASSERT_EQ(list.recordCount(), 4);
    // columnOf maps a record field index (0 for the stamp, 1 for the serial number) to the list's
    // column. The list's column order is not assumed.
    const int stamp = records::RecordList::columnOf(0);
    const int serial = records::RecordList::columnOf(1);
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r)
        rows << list.data(list.index(r, serial)).toString() + QLatin1Char(' ') +
                    list.data(list.index(r, stamp)).toString();
    EXPECT_EQ(rows, (QStringList{"C 2004-05-07 00:00:01.000", "B 2004-05-06 00:00:01.000",
                                 "A 2004-05-06 00:00:00.000", "Z 2003-01-01 00:00:00.000"}));
}

} // namespace
