// The relay record table: kinds, refusals, schema, queries and the lazy record list.
#include "db/record_list.h"
#include "db/relay_database.h"
#include "print_texts.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace records;

namespace {

// Turns stamp text into the QDateTime that parseStamp gives, so tests can compare stamps and build
// later ones with addSecs.
QDateTime at(const char* text)
{
    return parseStamp(QString::fromLatin1(text));
}

// Every field of a record as it shows, to compare records.
QString allTexts(const RelayRecord& r)
{
    // The rowid comes first, so a different record that took the same rowid, or the same texts
    // under another rowid, never compares equal; '|' separates the fields.
    QStringList texts{QString::number(r.rowid)};
    for (int f = 0; f < FieldCount; ++f)
        texts << r.text(f);
    return texts.join(u'|');
}

// A record with its stamp, serial number and description; other fields empty.
QVariantList rec(const char* stamp, const QString& serNo = {}, const QString& desc = {})
{
    // Index 0 is R_LastUpdate, 1 the serial number and 3 the description. The stamp goes in as
    // text, so every insert passes the same text checks as an import, which lets a test store "not
    // a date" and expect a refusal.
    QVariantList v(FieldCount);
    v[0] = QString::fromLatin1(stamp);
    v[1] = serNo;
    v[3] = desc;
    return v;
}

// Each test gets a fresh temporary folder and opens DataBase/Relay10.sqlite with the default mode.
// That folder does not exist yet, so the open has to make the path and the file.
class Table : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("DataBase/Relay10.sqlite"));
        db.open(file);
    }
    // The callback returns true for each record, so the list holds the serial number of every
    // record forEach visits, in the query's order.
    QStringList serials(const RecordQuery& q)
    {
        QStringList s;
        db.forEach(q, [&](const RelayRecord& r) {
            s << r.text(1);
            return true;
        });
        return s;
    }

    QTemporaryDir dir;
    QString file;
    RelayDatabase db{QStringLiteral("test")};
};

} // namespace

// Field indices are fixed positions: 0 is the stamp, 101 the last field checked here.
TEST(Fields, OrderAndSpellings)
{
    EXPECT_EQ(fieldName(0), "R_LastUpdate");
    EXPECT_EQ(fieldName(23), "S_MinLoadResetDelay");
    EXPECT_EQ(fieldName(61), "IO_R2_0101");
    EXPECT_EQ(fieldName(95), "IO_R3_OL");
    EXPECT_EQ(fieldName(101), "R_AdditionalSubNr");
    // indexOf gives one index for either spelling of these names.
    EXPECT_EQ(indexOf("C_SoftWareRev"), indexOf("C_SoftwareRev"));
    EXPECT_EQ(indexOf("L_LF2time"), indexOf("L_LF2Time"));
    // fieldIndex gives an empty result for an unknown name, where indexOf would be needed for a
    // known one.
    EXPECT_FALSE(fieldIndex("NoSuchField"));
}

// Closing and opening again means every value below is read from the file, not from anything the
// connection kept.
TEST_F(Table, EveryKindReadsBackAsWritten)
{
    // Each field is set to a different kind: number text with a long fraction or a trailing zero,
    // a negative integer, a double, boolean text in two letter cases, a bool, text with two spaces
    // and text outside ASCII.
    QVariantList v = rec("2024-03-05 10:20:30.456", "12345678", "Pump 3");
    v[indexOf("C_I_RedFactor")] = "1.04999995231628";
    v[indexOf("S_PTC_TripDelay")] = "0.50";
    v[indexOf("C_PTC_Ref")] = "-3";
    v[indexOf("S_UnbalTripDelay")] = 2.5;
    v[indexOf("S_AutoManualSwitch")] = "true";
    v[indexOf("S_MinLoadDisable")] = "FALSE";
    v[indexOf("IO_R3_OL")] = true;
    v[indexOf("IO_ExtRelay2")] = "Restart Timer  (Default)";
    v[indexOf("L_LastFault1")] = QStringLiteral("Überlast");
    const qint64 id = db.insert(v);

    // The close and open make the reads that follow come from the stored file.
    db.close();
    db.open(file);
    const RelayRecord r = db.record(id);
    EXPECT_EQ(r.text(0), "2024-03-05 10:20:30.456");
    EXPECT_EQ(r.stamp(), at("2024-03-05 10:20:30.456"));
    // Number text comes back exactly as written. "0.50" keeps its zero, while the double 2.5 reads
    // as "2.5".
    EXPECT_EQ(r.text("C_I_RedFactor"), "1.04999995231628");
    EXPECT_EQ(r.text("S_PTC_TripDelay"), "0.50");
    EXPECT_EQ(r.text("C_PTC_Ref"), "-3");
    EXPECT_EQ(r.text("S_UnbalTripDelay"), "2.5");
    // Boolean text is stored in one spelling: "true" reads as "True" and "FALSE" as "False".
    EXPECT_EQ(r.text("S_AutoManualSwitch"), "True");
    EXPECT_EQ(r.text("S_MinLoadDisable"), "False");
    EXPECT_TRUE(r.boolean("IO_R3_OL"));
    EXPECT_EQ(r.text("IO_ExtRelay2"), "Restart Timer  (Default)");
    EXPECT_EQ(r.text("L_LastFault1"), QStringLiteral("Überlast"));
    // Fields never set read as empty text.
    EXPECT_EQ(r.text("R_ModuleSerialNr"), "");
    EXPECT_EQ(r.text("S_RunStallDisable"), "");
}

TEST_F(Table, RefusedValueStoresNothingAndNamesFieldAndValue)
{
    struct Case {
        const char* field;
        QVariant value;
    };
    // Refusals come from three kinds of check: a number with a comma, trailing letters or two
    // dots; booleans given as "yes" or "1"; and stamps with month 13 or in words.
    const Case cases[] = {{"C_V_Factor", "1,5"},        {"C_V_Factor", "12abc"},
                          {"C_V_Factor", "1.2.3"},      {"S_UnbalDisable", "yes"},
                          {"S_UnbalDisable", "1"},      {"R_LastUpdate", "2024-13-01"},
                          {"R_LastUpdate", "yesterday"}};
    for (const Case& c : cases) {
        QVariantList v = rec("2024-01-01 00:00:00.000");
        v[indexOf(c.field)] = c.value;
        try {
            db.insert(v);
            // Reached only when the insert took the value instead of throwing.
            ADD_FAILURE() << c.field << " took " << c.value.toString().toStdString();
        } catch (const RecordError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.field))) << e.what();
            EXPECT_TRUE(e.message().contains(c.value.toString())) << e.what();
        }
    }
    // Not one refused insert left a row behind.
    EXPECT_EQ(db.count({}), 0);
}

TEST_F(Table, NumberTextHoldsNoWhitespace)
{
    // The record download compares the stored text with the relay's: a blank or a line break
    // in a number would make a record that can never verify.
    const QString refused[] = {"5\n",   "250\r\n", " 5",    "5 ",
                               "\t5",   "5\r",     "1 000", "-\n3",
                               "0.5\n", "\n",      "1e\n5", QStringLiteral("5\u00a0")};
    // One stored record whose field stays empty. Each refused text is then tried both as a new
    // record and as an update of this one.
    const qint64 id = db.insert(rec("2024-01-01 00:00:00.000"));
    const int field = indexOf("S_PTC_TripDelay");
    for (const QString& text : refused) {
        QVariantList v = rec("2024-01-02 00:00:00.000");
        v[field] = text;
        EXPECT_THROW(db.insert(v), RecordError) << text.toStdString();
        EXPECT_THROW(db.update(id, {{field, text}}), RecordError) << text.toStdString();
    }
    // Only the first record exists, and its field is still empty, so neither a refused insert nor
    // a refused update wrote anything.
    EXPECT_EQ(db.count({}), 1);
    EXPECT_EQ(db.record(id).text(field), "");
    // A sign, a leading dot and an exponent are all taken, and each reads back as typed: "+0.50"
    // stays "+0.50".
    for (const char* text : {"5", "-3", "+0.50", ".5", "1e-5", "250"}) {
        db.update(id, {{field, QString::fromLatin1(text)}});
        EXPECT_EQ(db.record(id).text(field), text);
    }
}

TEST_F(Table, SchemaIsVersionedAndOpensAgain)
{
    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec("PRAGMA user_version") && q.next());
    EXPECT_EQ(q.value(0).toInt(), SchemaVersion);
    ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
    EXPECT_EQ(q.value(0).toString(), "wal");
    q.finish();
    db.insert(rec("2024-01-01 00:00:00.000"));
    db.close();
    // ExistingOnly accepts the file this test made, and the record written before the close is
    // still there.
    db.open(file, RelayDatabase::OpenMode::ExistingOnly);
    EXPECT_EQ(db.count({}), 1);
}

// Three refusals in ExistingOnly mode: a missing file, 4096 bytes that are not SQLite at all, and
// a valid SQLite file without the Relay10 table.
TEST_F(Table, ExistingOnlyRefusesWhatIsNoRelayTable)
{
    RelayDatabase other(QStringLiteral("other"));
    EXPECT_THROW(other.open(dir.filePath("missing.sqlite"), RelayDatabase::OpenMode::ExistingOnly),
                 RecordError);
    QFile junk(dir.filePath("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(other.open(junk.fileName(), RelayDatabase::OpenMode::ExistingOnly), RecordError);
    // A refused open leaves the object closed.
    EXPECT_FALSE(other.isOpen());
    // An SQLite file with some other table.
    {
        // Made as a relay database first, then its table is swapped for another. The scope closes
        // it before the refused open.
        RelayDatabase foreign(QStringLiteral("foreign"));
        foreign.open(dir.filePath("foreign.sqlite"));
        QSqlQuery q(foreign.connection());
        ASSERT_TRUE(q.exec("DROP TABLE Relay10"));
        ASSERT_TRUE(q.exec("CREATE TABLE Other (x)"));
    }
    EXPECT_THROW(other.open(dir.filePath("foreign.sqlite"), RelayDatabase::OpenMode::ExistingOnly),
                 RecordError);
}

// Stamps .010 and .011 are taken. From .010 the search steps one millisecond at a time: .011 is
// taken, so .012 comes back. A free stamp such as .000 is returned unchanged.
TEST_F(Table, UniqueStampMovesOnByOneMillisecond)
{
    db.insert(rec("2024-05-06 07:08:09.010"));
    db.insert(rec("2024-05-06 07:08:09.011"));
    EXPECT_TRUE(db.stampExists(at("2024-05-06 07:08:09.010")));
    EXPECT_EQ(db.uniqueStamp(at("2024-05-06 07:08:09.010")), at("2024-05-06 07:08:09.012"));
    EXPECT_EQ(db.uniqueStamp(at("2024-05-06 07:08:09.000")), at("2024-05-06 07:08:09.000"));
}

TEST_F(Table, TransactionIsAllOrNothing)
{
    {
        // Destroyed without commit, so both inserts are rolled back.
        RelayDatabase::Transaction t(db);
        db.insert(rec("2024-01-01 00:00:00.000"));
        db.insert(rec("2024-01-02 00:00:00.000"));
        // no commit
    }
    EXPECT_EQ(db.count({}), 0);
    {
        // The inner transaction fails on a bad stamp before its commit. Its failure spoils the
        // outer one: the outer commit throws, and the outer's own good insert is gone too.
        RelayDatabase::Transaction outer(db);
        db.insert(rec("2024-01-01 00:00:00.000"));
        try {
            RelayDatabase::Transaction inner(db);
            db.insert(rec("not a date"));
            inner.commit();
        } catch (const RecordError&) {
        }
        EXPECT_THROW(outer.commit(), RecordError);
    }
    EXPECT_EQ(db.count({}), 0);
}

TEST_F(Table, QueriesBindTheirTextAndOrder)
{
    // Serials hold a quote and SQL text; all are bound as plain values. Stamps sort 26th, 25th
    // 10:00, 25th 00:00, then 24th 23:59:59.999.
    db.insert(rec("2007-06-25 00:00:00.000", "11110000", "Main PUMP north"));
    db.insert(rec("2007-06-25 10:00:00.000", "1111'22", "fan"));
    db.insert(rec("2007-06-24 23:59:59.999", "22220000", "pump"));
    db.insert(rec("2007-06-26 00:00:00.000", "x' OR '1'='1", "Pumps"));

    // An empty query lists the newest stamp first; all(true) turns that round, so the oldest comes
    // first.
    EXPECT_EQ(serials({}), QStringList({"x' OR '1'='1", "1111'22", "11110000", "22220000"}));
    EXPECT_EQ(serials(RecordQuery::all(true)).first(), "22220000");

    // A description search matches anywhere in the text, in any letter case: "Main PUMP north",
    // "pump" and "Pumps", but not "fan".
    EXPECT_EQ(serials(RecordQuery::description("Pump")),
              QStringList({"x' OR '1'='1", "11110000", "22220000"}));
    // A serial-number search is a LIKE pattern. "%" and "_" are wildcards, so "1111_22" matches
    // "1111'22", while the quote is only a letter.
    EXPECT_EQ(serials(RecordQuery::serialNumber("1111'%")), QStringList({"1111'22"}));
    EXPECT_EQ(serials(RecordQuery::serialNumber("x' OR '1'='1")), QStringList({"x' OR '1'='1"}));
    EXPECT_EQ(db.count(RecordQuery::serialNumber("1111%")), 2);
    EXPECT_EQ(db.count(RecordQuery::serialNumber("1111_22")), 1);

    const QDate day(2007, 6, 25);
    // The end date counts only up to its own midnight. (25th, 25th) finds the record at 00:00 but
    // not the one at 10:00. (25th, 26th) takes in the record at exactly the 26th 00:00, and the
    // 24th 23:59:59.999 stays out.
    EXPECT_EQ(serials(RecordQuery::dateRange(day, day)), QStringList({"11110000"}));
    EXPECT_EQ(serials(RecordQuery::dateRange(day, day.addDays(1))),
              QStringList({"x' OR '1'='1", "1111'22", "11110000"}));
}

TEST_F(Table, SearchIgnoresLetterCaseForEveryLetter)
{
    // Serial i is the index in this list, with stamps one second apart. Some pairs differ only in
    // case; "Uberlast" has no accent, and "Çatı" holds a dotless ı.
    const QString descs[] = {"Überlast", "überlast Motor", "ÜBERLAST",   "Uberlast",
                             "Straße",   "STRASSE",        "Ωmega Pump", "ωMEGA pump",
                             "Çatı",     "ÇATI",           "İstanbul",   "ﬁlter"};
    for (int i = 0; i < int(std::size(descs)); ++i)
        db.insert(rec(qPrintable(stampText(at("2024-01-01 00:00:00.000").addSecs(i))),
                      QString::number(i), descs[i]));
    // Sorted as text and joined with spaces, so results compare without regard to query order.
    const auto found = [&](const RecordQuery& q) {
        QStringList s = serials(q);
        s.sort();
        return s.join(u' ');
    };
    struct Case {
        RecordQuery query;
        const char* serials;
    };
    // "ÜberLast m" finds only "überlast Motor". "Uberlast" is never found by "überlast", as
    // accents are not dropped. "ΩMEGA" finds both Ω and ω.
    const Case cases[] = {
        {RecordQuery::description(QStringLiteral("überlast")), "0 1 2"},
        {RecordQuery::description(QStringLiteral("ÜBERLAST")), "0 1 2"},
        {RecordQuery::description(QStringLiteral("ÜberLast m")), "1"},
        // Full folding: "ß" and "ẞ" are "ss", the ligature "ﬁ" is "fi".
        {RecordQuery::description(QStringLiteral("straße")), "4 5"},
        {RecordQuery::description(QStringLiteral("strasse")), "4 5"},
        {RecordQuery::description(QStringLiteral("STRAẞE")), "4 5"},
        {RecordQuery::description(QStringLiteral("stra__e")), "4 5"}, // "_" is one folded letter
        {RecordQuery::description(QStringLiteral("stra_e")), ""},
        {RecordQuery::description(QStringLiteral("FILTER")), "11"},
        // No language rule: "İ" is "i" with a dot above, not "i".
        {RecordQuery::description(QStringLiteral("istanbul")), ""},
        {RecordQuery::description(QStringLiteral("i\u0307stanbul")), "10"},
        {RecordQuery::description(QStringLiteral("İSTANBUL")), "10"},
        {RecordQuery::description(QStringLiteral("ΩMEGA")), "6 7"},
        {RecordQuery::description(QStringLiteral("çati")), "9"}, // ı is no i
        {RecordQuery::description(QStringLiteral("ÇATI")), "9"},
        {RecordQuery::description(QStringLiteral("çatı")), "8"},
        {RecordQuery::serialNumber(QStringLiteral("_")), "0 1 2 3 4 5 6 7 8 9"},
        {RecordQuery::serialNumber(QStringLiteral("1_")), "10 11"},
    };
    // The pattern is printed on failure, so a failed case can be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(found(c.query).toStdString(), c.serials) << c.query.pattern.toStdString();
}

// Apart from letter case beyond A to Z, LIKE gives what SQLite's own gives: the same rows in the
// same order, wildcards, ESCAPE, NULL and errors.
TEST_F(Table, SearchOtherwiseAsSqlitesOwnLike)
{
    // Descriptions hold wildcards, a backslash and a quote as plain letters, plus an empty text.
    // Stamps repeat every five records, so the stamp order has ties that rowid must settle.
    const char* descs[] = {"Pump 3, Line 2", "pump_x",       "100%", "a_b", "a%b",      "x\\y",
                           "PUMP",           "Fan 'quoted'", "",     "ab",  "Über Pump"};
    for (int i = 0; i < int(std::size(descs)); ++i)
        db.insert(rec(qPrintable(stampText(at("2024-01-01 00:00:00.000").addSecs(i % 5))),
                      QString::number(i), QString::fromUtf8(descs[i])));
    // A record with no description.
    db.insert(rec("2024-01-02 00:00:00.000", "null desc"));
    // A second connection through Qt's plain SQLite driver, on the same file. Its LIKE is SQLite's
    // built-in one, the measure every result is held to.
    QSqlDatabase own = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
    own.setDatabaseName(file);
    ASSERT_TRUE(own.open());
    // Each statement's result as text: its rows, a NULL, or its failure.
    const auto run = [](const QSqlDatabase& c, const char* sql, const QVariantList& values) {
        QSqlQuery q(c);
        q.prepare(QString::fromLatin1(sql));
        for (const QVariant& v : values)
            q.addBindValue(v);
        // Failures compare by SQLite's own message text, so both connections must fail the same
        // way, not just both fail.
        if (!q.exec())
            return QStringLiteral("error ") + q.lastError().databaseText();
        QStringList rows;
        while (q.next())
            rows << (q.isNull(0) ? QStringLiteral("NULL") : q.value(0).toString());
        return rows.join(u',');
    };
    // Each pattern runs three ways: as the record list orders it, with ESCAPE '\', and as NOT
    // LIKE. This covers escapes, a trailing backslash and quotes.
    const char* const patterns[] = {
        "%",     "",      "_",   "%%",   "__",    "P%",  "%p_mp%", "pump",  "%PUMP%",       "100%",
        "%\\%%", "a\\_b", "x\\", "x\\y", "%_",    "_%_", "%a%b%",  "a%%%b", "%' OR '1'='1", "Ü%",
        "%;%",   "%\"%",  "\\",  "%\\",  "%x\\y%"};
    // Longer than SQLite's default limit of 50000 bytes for a LIKE pattern, so both sides must
    // fail alike.
    const QString tooLong(60000, u'%');
    const QVariant null;
    for (const char* p : patterns) {
        const QString pattern = QString::fromUtf8(p);
        for (const char* sql :
             {"SELECT rowid FROM Relay10 WHERE R_Desc LIKE ? ORDER BY R_LastUpdate DESC, rowid "
              "DESC",
              "SELECT rowid FROM Relay10 WHERE R_Desc LIKE ? ESCAPE '\\' ORDER BY rowid",
              "SELECT rowid FROM Relay10 WHERE R_Desc NOT LIKE ? ORDER BY rowid"})
            EXPECT_EQ(run(db.connection(), sql, {pattern}).toStdString(),
                      run(own, sql, {pattern}).toStdString())
                << p << " in " << sql;
    }
    // Written pattern first, then text, then escape. The cases cover NULL on each side, escapes
    // that are NULL, empty or two letters long, numbers, and the over-long pattern.
    const QVariantList scalars[] = {
        {null, "a"},     {"a", null},     {"a%", "a", null}, {"a%", "a", "ab"},
        {"a%", "a", ""}, {"%", "%", "%"}, {"_a", "_a", "_"}, {"%%", "%", "%"},
        {"a", 5},        {5, 5},          {tooLong, "x"},    {"ab", "AB", "b"}};
    for (const QVariantList& v : scalars) {
        const char* sql = v.size() == 3 ? "SELECT ? LIKE ? ESCAPE ?" : "SELECT ? LIKE ?";
        // Swapped because "? LIKE ?" takes the text first and the pattern second.
        QVariantList textFirst{v[1], v[0]};
        if (v.size() == 3)
            textFirst << v[2];
        EXPECT_EQ(run(db.connection(), sql, textFirst).toStdString(),
                  run(own, sql, textFirst).toStdString())
            << v[0].toString().left(10).toStdString() << " " << v[1].toString().toStdString();
    }
    // The handle must be closed and dropped before removeDatabase, or Qt still counts the
    // connection as in use.
    own.close();
    own = {};
    QSqlDatabase::removeDatabase(QStringLiteral("own"));
}

TEST_F(Table, RecordListReadsLazilyAndFollowsTheTable)
{
    {
        // The 1000 inserts go in as one commit. Stamps rise a second apart, so serial "999" is the
        // newest.
        RelayDatabase::Transaction t(db);
        for (int i = 0; i < 1000; ++i) {
            db.insert(rec(qPrintable(stampText(at("2020-01-01 00:00:00.000").addSecs(i))),
                          QString::number(i)));
        }
        t.commit();
    }
    RecordList list(db);
    list.setRecordQuery({});
    EXPECT_EQ(list.recordCount(), 1000);
    // The list knows the full count but has fetched only its first rows.
    EXPECT_LT(list.rowCount(), 1000); // only a first batch is read
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.current().text(1), "999");
    // columnOf maps field 1 to the view column that shows it, and the model returns the same text
    // as current().
    EXPECT_EQ(list.data(list.index(0, RecordList::columnOf(1))).toString(), "999");

    // Row 999 is the last and oldest, serial "0".
    list.setCurrentRow(999);
    EXPECT_EQ(list.currentRow(), 999);
    EXPECT_EQ(list.current().text(1), "0");

    // A new record re-runs the list, which stands on its first record: the newest.
    db.insert(rec("2030-01-01 00:00:00.000", "new"));
    EXPECT_EQ(list.recordCount(), 1001);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.current().text(1), "new");

    // An edit and a delete through the table show at once.
    db.update(list.rowidAt(0), {{indexOf("R_Desc"), QStringLiteral("edited")}});
    EXPECT_EQ(list.current().text("R_Desc"), "edited");
    // Deleting the current record drops the count and leaves row 0 on the next newest, "999".
    EXPECT_TRUE(db.removeAsRead(list.current()));
    EXPECT_EQ(list.recordCount(), 1000);
    EXPECT_EQ(list.current().text(1), "999");

    // Closing the database empties the list and leaves it with no current row.
    db.close();
    EXPECT_FALSE(list.isActive());
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.currentRow(), -1);
}

TEST_F(Table, TwoConnectionsWriteOneFile)
{
    RelayDatabase second(QStringLiteral("second"));
    second.open(file, RelayDatabase::OpenMode::ExistingOnly);
    RecordList list(db);
    list.setRecordQuery({});
    second.insert(rec("2024-01-01 00:00:00.000", "from the other program"));
    db.insert(rec("2023-01-01 00:00:00.000", "ours"));
    // The count covers the second connection's record too. It sorts first because its 2024 stamp
    // is newer than ours.
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.current().text(1), "from the other program");
}

// A post or delete acts only on the record as it was read: what another program did to it
// meanwhile, even a new record that took its rowid, is never overwritten or deleted.
TEST_F(Table, PostAndDeleteActOnlyOnTheRecordAsRead)
{
    RelayDatabase other(QStringLiteral("other"));
    other.open(file, RelayDatabase::OpenMode::ExistingOnly);
    const int module = indexOf("R_ModuleSerialNr");
    enum class Meanwhile { Nothing, Edited, Deleted, Replaced };
    struct Case {
        Meanwhile meanwhile;
        const char* name;
    };
    const Case cases[] = {{Meanwhile::Nothing, "nothing"},
                          {Meanwhile::Edited, "edited"},
                          {Meanwhile::Deleted, "deleted"},
                          {Meanwhile::Replaced, "deleted, its rowid taken"}};
    for (const Case& c : cases) {
        for (const bool post : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (post ? ", post" : ", delete"));
            // "older" must survive every round; the check after each post or delete proves that
            // record was untouched.
            db.insert(rec("2024-01-01 00:00:00.000", "older"));
            const qint64 id = db.insert(rec("2024-01-02 00:00:00.000", "newest", "Pump"));
            const RelayRecord read = db.record(id);
            // Stays -1 when no record of the other program remains. db.record then gives rowid -1,
            // as it does for any missing record.
            qint64 othersId = -1;
            switch (c.meanwhile) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::Edited:
                other.update(id, {{indexOf("R_Desc"), QStringLiteral("Pump 2")}});
                othersId = id;
                break;
            case Meanwhile::Deleted:
                ASSERT_TRUE(other.removeAsRead(other.record(id)));
                break;
            case Meanwhile::Replaced:
                ASSERT_TRUE(other.removeAsRead(other.record(id)));
                othersId = other.insert(rec("2024-01-03 00:00:00.000", "other's", "Fan"));
                // Only true because the deleted record held the largest rowid.
                ASSERT_EQ(othersId, id); // SQLite gives the freed rowid to the next record
                break;
            }
            // Taken before the post or delete, to prove afterwards that the other program's record
            // is exactly as it left it.
            const QString othersBefore = allTexts(db.record(othersId));
            const bool done = post ? db.updateAsRead(read, {{module, QStringLiteral("M-1")}})
                                   : db.removeAsRead(read);
            // Succeeds only when nothing happened meanwhile; an edit, a delete or a reused rowid
            // each make it report false.
            EXPECT_EQ(done, c.meanwhile == Meanwhile::Nothing);
            if (c.meanwhile == Meanwhile::Nothing) {
                EXPECT_EQ(db.record(id).rowid, post ? id : -1);
                EXPECT_EQ(db.record(id).text(module), QLatin1String(post ? "M-1" : ""));
            } else {
                EXPECT_EQ(db.record(othersId).rowid, othersId);
                EXPECT_EQ(db.record(othersId).text(module), QString());
                EXPECT_EQ(allTexts(db.record(othersId)), othersBefore);
            }
            EXPECT_EQ(db.count(RecordQuery::serialNumber("older")), 1);
            // Emptied so every round starts with the same two records.
            QSqlQuery(db.connection()).exec("DELETE FROM Relay10");
        }
    }
}

// A record in which another program stored text that is not valid UTF-8 (the Latin-1 bytes of
// "Müller") reads back changed, yet nobody changed it: a post and a delete act on it, and the
// post leaves those bytes as they are.
TEST_F(Table, PostAndDeleteActOnARecordWhoseTextIsNotUtf8)
{
    const int module = indexOf("R_ModuleSerialNr");
    // hex shows the stored bytes themselves, with no text decoding; "no record" when the rowid is
    // gone.
    auto typeBytes = [&](qint64 id) {
        QSqlQuery q(db.connection());
        q.prepare("SELECT hex(R_Type) FROM Relay10 WHERE rowid = ?");
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("no record");
    };
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "post" : "delete");
        const qint64 id = db.insert(rec("2024-01-02 00:00:00.000", "1", "Pump"));
        QSqlQuery latin1(db.connection());
        // Raw bytes cast to TEXT, written behind RelayDatabase's back.
        latin1.prepare("UPDATE Relay10 SET R_Type = CAST(x'4dfc6c6c6572' AS TEXT) WHERE rowid = ?");
        latin1.addBindValue(id);
        ASSERT_TRUE(latin1.exec());
        const RelayRecord read = db.record(id);
        // The text a reader gets differs from the stored bytes, so the record as read cannot be
        // found again by comparing decoded text.
        ASSERT_NE(read.text("R_Type"), QString::fromUtf8("Müller")); // what a reader sees
        const bool done =
            post ? db.updateAsRead(read, {{module, QStringLiteral("M-1")}}) : db.removeAsRead(read);
        EXPECT_TRUE(done);
        if (post) {
            EXPECT_EQ(db.record(id).text(module), "M-1");
            // The post changed only the module field; R_Type keeps its original bytes rather than
            // being rewritten from decoded text.
            EXPECT_EQ(typeBytes(id), "4DFC6C6C6572");
        } else {
            EXPECT_EQ(db.record(id).rowid, -1);
        }
        QSqlQuery(db.connection()).exec("DELETE FROM Relay10");
    }
}

// Every write that meets another program's write lock past the busy time-out says so in the
// same words.
TEST_F(Table, LockHeldByAnotherProgramIsSaidPlainly)
{
    const qint64 id = db.insert(rec("2024-01-01 00:00:00.000", "1"));
    const RelayRecord read = db.record(id);
    RelayDatabase other(QStringLiteral("other"));
    other.open(file, RelayDatabase::OpenMode::ExistingOnly);
    // An open transaction on the second connection holds the write lock for the whole loop.
    RelayDatabase::Transaction holding(other);
    // A short busy time-out, so each write gives up quickly instead of waiting long.
    db.setBusyTimeout(50);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"insert", [&] { db.insert(rec("2024-01-02 00:00:00.000")); }},
        {"transaction", [&] { RelayDatabase::Transaction t(db); }},
        {"update",
         [&] {
             db.update(id, {{3, QStringLiteral("x")}});
         }},
        {"post",
         [&] {
             db.updateAsRead(read, {{3, QStringLiteral("x")}});
         }},
        {"delete", [&] { db.removeAsRead(read); }}};
    for (const auto& [name, write] : writes) {
        try {
            write();
            ADD_FAILURE() << name << " did not fail";
        } catch (const RecordError& e) {
            // All five writes report the same text, word for word.
            EXPECT_EQ(e.message(), QString(AnotherProgramWritingText)) << name;
        }
    }
    // Once the lock is gone, only the first record exists: none of the refused writes stored
    // anything.
    holding.commit();
    EXPECT_EQ(db.count({}), 1);
}
