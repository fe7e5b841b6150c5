// The older relay table as the import reads it: every Paradox type converted to the record
// table's kinds, the rows in R_LastUpdate order, texts from the table's code page, and the files
// that are no relay table refused.
#include "logic/paradox_values.h"
#include "logic/source_table.h"
#include "paradox_fixture.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace recmigrate;
using namespace recmigrate::test;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

QVariant valueOf(const SourceTable& t, int row, const char* field)
{
    const auto c = t.column(QString::fromLatin1(field));
    EXPECT_TRUE(c.has_value()) << field;
    return c ? t.value(row, *c) : QVariant();
}

// A BCD value of 17 bytes: the sign and scale byte `head`, then `tail` in the lowest places.
Raw bcd(uchar head, const QByteArray& tail)
{
    QByteArray b(17, '\0');
    b[0] = char(head);
    b.replace(17 - tail.size(), tail.size(), tail);
    return Raw{b};
}

// The same value stored negative: every digit as its complement.
Raw negative(QByteArray b)
{
    for (int i = 1; i < b.size(); ++i)
        b[i] = char(~uchar(b[i]));
    return Raw{b};
}

class RecMigrateSource : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(RecMigrateSource, ConvertsEveryFieldTypeOfARelayTable)
{
    PxRow row{
        {"R_LastUpdate", utc(2004, 5, 6, 13, 45, 30, 250)},
        {"R_SerNo", Alpha{"ZK001234"}},
        {"C_V_Factor", 1.05},
        {"C_I_RedFactor", -3.0},
        {"S_LineVoltage", 380.0},
        {"S_PTC_TripDelay", 0.1},
        {"S_UnbalTripDelay", 1e-5},
        {"C_EL_Gradient", 0.0},
        {"C_PTC_Ref", Bcd{"-123.45"}},
        {"L_RunHourCntr", Long{65535}},
        {"L_TripFaultCntr", Long{-12}},
        {"S_AutoManualSwitch", Logical{true}},
        {"S_MinLoadDisable", Logical{false}},
        // "Überlast Phase é" in code page 1252
        {"L_LastFault1", Alpha{"\xDC"
                               "berlast Phase \xE9"}},
    };
    writeParadoxTable(path("relay.db"), relayTableFields(), {row});
    SourceTable t(path("relay.db"));
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.codePage(), 1252);

    const QVariant stamp = valueOf(t, 0, "R_LastUpdate");
    EXPECT_EQ(stamp.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(stamp.toDateTime(), utc(2004, 5, 6, 13, 45, 30, 250));

    const std::pair<const char*, const char*> texts[] = {
        {"R_SerNo", "ZK001234"},
        {"C_V_Factor", "1.05"},
        {"C_I_RedFactor", "-3"},
        {"S_LineVoltage", "380"},
        {"S_PTC_TripDelay", "0.1"},
        {"S_UnbalTripDelay", "0.00001"},
        {"C_EL_Gradient", "0"},
        {"C_PTC_Ref", "-123.45"},
        {"L_RunHourCntr", "65535"},
        {"L_TripFaultCntr", "-12"},
        {"S_AutoManualSwitch", "True"},
        {"S_MinLoadDisable", "False"},
        {"L_LastFault1", "Überlast Phase é"},
    };
    for (const auto& [field, text] : texts) {
        const QVariant v = valueOf(t, 0, field);
        EXPECT_EQ(v.typeId(), QMetaType::QString) << field;
        EXPECT_EQ(v.toString(), QString::fromUtf8(text)) << field;
    }
    // Fields written empty, of every type, read as empty values.
    for (const char* field : {"R_Desc", "C_SoftwareRev", "C_RelayModel", "S_PTC_1_Disable",
                              "L_StartUpCntr", "IO_R3_OL"})
        EXPECT_TRUE(valueOf(t, 0, field).isNull()) << field;
}

TEST_F(RecMigrateSource, NumbersGiveTheShortestTextThatReadsBackTheSame)
{
    const std::pair<double, const char*> cases[] = {
        {1.05, "1.05"},
        {0.1, "0.1"},
        {-0.0, "0"},
        {2.5e-7, "0.00000025"},
        {123456789012.0, "123456789012"},
        {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(numberText(value), QLatin1String(text));
        EXPECT_EQ(numberText(value).toDouble(), value);
    }
}

// BCD values as the original engine writes them: the scale byte may count more decimals than the
// field declares, and the digits beyond the declared ones are stray. Negative values store each
// digit's complement.
TEST_F(RecMigrateSource, BcdValuesReadOnlyTheirDeclaredDecimals)
{
    const struct {
        Raw value;
        const char* text;
    } cases[] = {
        {bcd(0xC2, "\x01\x23"), "1.23"},     // as declared: 2 decimals
        {bcd(0xC4, "\x01\x23\x45"), "1.23"}, // scale 4, 2 stray digits
        {bcd(0xC5, "\x01\x23\x4F"), "0.12"}, // a stray non-digit too
        {bcd(0xC1, "\x12\x34"), "123.4"},    // fewer decimals than declared
        {negative(bcd(0x44, "\x01\x23\x45").bytes), "-1.23"},
    };
    std::vector<PxRow> rows;
    for (const auto& c : cases)
        rows.push_back({{"R_LastUpdate", utc(2004, 5, 6)}, {"C_PTC_Ref", c.value}});
    writeParadoxTable(path("bcd.db"), relayTableFields(), rows); // C_PTC_Ref: 2 decimals
    SourceTable t(path("bcd.db"));
    ASSERT_EQ(t.rowCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(valueOf(t, int(i), "C_PTC_Ref").toString(), QLatin1String(cases[i].text)) << i;

    // A digit that counts must be a digit.
    writeParadoxTable(path("bad.db"), relayTableFields(),
                      {{{"R_LastUpdate", utc(2004, 5, 6)}, {"C_PTC_Ref", bcd(0xC2, "\x1F")}}});
    SourceTable bad(path("bad.db"));
    EXPECT_THROW(valueOf(bad, 0, "C_PTC_Ref"), SourceError);
}

// A table written by another program holds 0.123 in a field of 32 decimals as
// 0.1229999999999999980 followed by nibbles above 9: the places past the digits a double carries
// are not read, while a non-digit among the leading digits still refuses the value.
TEST_F(RecMigrateSource, BcdPlacesPastADoublesDigitsAreNotRead)
{
    // The 32 places as hex digits; the head byte is 0xC0 | scale, bit 0x80 clear when negative.
    const auto places = [](const char* hex) {
        EXPECT_EQ(std::strlen(hex), 32u) << hex;
        return QByteArray::fromHex(hex);
    };
    const QByteArray written = places("1229999999999999980FEDCBAFEDCBA0");
    const struct {
        const char* what;
        Raw value;
        QString text; // empty: refused
    } cases[] = {
        {"0.123 with junk past 19 digits", bcd(0xE0, written), QStringLiteral("0.123")},
        {"the same negative", negative(bcd(0x60, written).bytes), QStringLiteral("-0.123")},
        {"leading zeros do not count", bcd(0xE0, places("000001229999999999999999980FEDCB")),
         QStringLiteral("0.00000123")},
        {"junk past 19 digits of a whole number keeps its magnitude",
         bcd(0xC2, places("1234567890123456789ABCDEFABCDEF0")),
         numberText(QByteArray("123456789012345678900000000000").toDouble())},
        {"a non-digit among the leading digits",
         bcd(0xE0, places("12F99999999999999800000000000000")),
         {}},
        {"a non-digit before the first digit",
         bcd(0xE0, places("0B123000000000000000000000000000")),
         {}},
        {"a non-digit as the 19th digit",
         bcd(0xE0, places("122999999999999999AF000000000000")),
         {}},
    };
    std::vector<PxField> fields = relayTableFields();
    for (PxField& f : fields)
        if (f.name == "C_PTC_Ref")
            f.decimals = 32;
    std::vector<PxRow> rows;
    for (const auto& c : cases)
        rows.push_back({{"R_LastUpdate", utc(2004, 5, 6)}, {"C_PTC_Ref", c.value}});
    writeParadoxTable(path("bcd32.db"), fields, rows);
    SourceTable t(path("bcd32.db"));
    ASSERT_EQ(t.rowCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        if (c.text.isEmpty())
            EXPECT_THROW(valueOf(t, int(i), "C_PTC_Ref"), SourceError) << c.what;
        else
            EXPECT_EQ(valueOf(t, int(i), "C_PTC_Ref").toString(), c.text) << c.what;
    }

    // pxlib reads the example as digits followed by other characters for the junk; C's reading
    // of that text, which stops at the first of them, gives the same number.
    pxdoc_t* doc = PX_new();
    QByteArray stored = bcd(0xE0, written).bytes;
    char* text = nullptr;
    ASSERT_GT(PX_get_data_bcd(doc, reinterpret_cast<uchar*>(stored.data()), 32, &text), 0);
    EXPECT_EQ(numberText(std::strtod(text, nullptr)), QStringLiteral("0.123")) << text;
    doc->free(doc, text);
    PX_delete(doc);
}

TEST_F(RecMigrateSource, FieldNamesMatchRegardlessOfLetterCase)
{
    // An older table spells "C_SoftWareRev" and "L_LF2time".
    writeParadoxTable(
        path("relay.db"),
        relayTableFields(false, {{"c_softwarerev", "C_SoftWareRev"}, {"l_lf2time", "L_LF2time"}}),
        {{{"R_LastUpdate", utc(2004, 5, 6)},
          {"C_SoftWareRev", 17.0},
          {"L_LF2time", Alpha{"10:15AM"}}}});
    SourceTable t(path("relay.db"));
    EXPECT_EQ(valueOf(t, 0, "C_SoftwareRev").toString(), QStringLiteral("17"));
    EXPECT_EQ(valueOf(t, 0, "L_LF2Time").toString(), QStringLiteral("10:15AM"));
    EXPECT_FALSE(t.column(QStringLiteral("R_ModuleSerialNr")).has_value());
}

TEST_F(RecMigrateSource, RowsComeInLastUpdateOrderEmptyFirstTiesInFileOrder)
{
    const std::vector<PxRow> rows{
        {{"R_LastUpdate", utc(2004, 5, 7, 9)}, {"R_SerNo", Alpha{"late"}}},
        {{"R_LastUpdate", utc(2004, 5, 6, 23, 59, 59)}, {"R_SerNo", Alpha{"tie-1"}}},
        {{"R_SerNo", Alpha{"no date"}}},
        {{"R_LastUpdate", utc(2004, 5, 6, 8)}, {"R_SerNo", Alpha{"early"}}},
        {{"R_LastUpdate", utc(2004, 5, 6, 23, 59, 59)}, {"R_SerNo", Alpha{"tie-2"}}},
    };
    writeParadoxTable(path("relay.db"), relayTableFields(), rows);
    SourceTable t(path("relay.db"));
    QStringList order;
    for (int r = 0; r < t.rowCount(); ++r)
        order << valueOf(t, r, "R_SerNo").toString();
    EXPECT_EQ(order, (QStringList{"no date", "early", "tie-1", "tie-2", "late"}));
    EXPECT_TRUE(valueOf(t, 0, "R_LastUpdate").isNull());
}

TEST_F(RecMigrateSource, ADateFieldGivesMidnight)
{
    auto fields = relayTableFields();
    fields[0] = {"R_LastUpdate", pxfDate, 4};
    writeParadoxTable(path("relay.db"), fields, {{{"R_LastUpdate", QDate(1999, 12, 31)}}});
    SourceTable t(path("relay.db"));
    EXPECT_EQ(valueOf(t, 0, "R_LastUpdate").toDateTime(), utc(1999, 12, 31));
}

TEST_F(RecMigrateSource, TextsAreDecodedFromTheTablesCodePage)
{
    const struct {
        int codePage;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {1252,
         "Gr\xF6\xDF"
         "e \x80",
         "Größe €"},
        {850, "K\x81hler \x9C", "Kühler £"},
        {437, "\x82t\x82", "été"},
        {866, "\x8F\xA5\xE0\xA5\xA3\xE0\xA5\xA2", "Перегрев"},
    };
    for (const auto& c : cases) {
        writeParadoxTable(path("cp.db"), relayTableFields(),
                          {{{"R_LastUpdate", utc(2004, 5, 6)}, {"R_Desc", Alpha{c.bytes}}}},
                          c.codePage);
        SourceTable t(path("cp.db"));
        EXPECT_EQ(t.codePage(), c.codePage);
        EXPECT_EQ(valueOf(t, 0, "R_Desc").toString(), QString::fromUtf8(c.text)) << c.codePage;
    }
}

TEST_F(RecMigrateSource, RowsSpreadOverManyDataBlocksAreAllRead)
{
    // Wide records, so that 300 of them fill several data blocks; written newest first.
    const std::vector<PxField> fields{{"R_LastUpdate", pxfTimestamp, 8},
                                      {"R_SerNo", pxfAlpha, 8},
                                      {"R_Desc", pxfAlpha, 255},
                                      {"Filler", pxfAlpha, 255}};
    std::vector<PxRow> rows;
    const int n = 300;
    for (int i = 0; i < n; ++i)
        rows.push_back({{"R_LastUpdate", utc(2004, 1, 1).addSecs(qint64(n - i) * 60)},
                        {"R_SerNo", Alpha{QByteArray::number(n - i)}},
                        {"Filler", Alpha{QByteArray(255, 'x')}}});
    writeParadoxTable(path("wide.db"), fields, rows);
    SourceTable t(path("wide.db"));
    ASSERT_EQ(t.rowCount(), n);
    for (int r = 0; r < n; ++r) {
        ASSERT_EQ(valueOf(t, r, "R_SerNo").toString(), QString::number(r + 1));
        ASSERT_EQ(valueOf(t, r, "Filler").toString(), QString(255, QLatin1Char('x')));
    }
}

TEST_F(RecMigrateSource, RefusesFilesThatAreNoRelayTable)
{
    QFile text(path("notes.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a text file, not a Paradox table.\n");
    text.close();
    QFile empty(path("empty.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    writeParadoxTable(path("nodate.db"), {{"R_SerNo", pxfAlpha, 8}}, {});
    writeParadoxTable(path("textdate.db"), {{"R_LastUpdate", pxfAlpha, 20}}, {});

    for (const char* name : {"missing.db", "notes.db", "empty.db", "nodate.db", "textdate.db"})
        EXPECT_THROW(SourceTable{path(name)}, SourceError) << name;
    EXPECT_THROW(SourceTable{QStringLiteral("Path not found!")}, SourceError);
}

TEST_F(RecMigrateSource, AFieldOfATypeNoRecordHoldsIsReportedByName)
{
    writeParadoxTable(path("blob.db"),
                      {{"R_LastUpdate", pxfTimestamp, 8}, {"R_Desc", pxfBytes, 16}},
                      {{{"R_LastUpdate", utc(2004, 5, 6)}, {"R_Desc", Alpha{"\x01\x02"}}}});
    SourceTable t(path("blob.db"));
    try {
        t.value(0, 1);
        FAIL() << "no error";
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("R_Desc"))) << e.what();
    }
    EXPECT_EQ(t.displayText(0, 1), QString());
    EXPECT_EQ(t.displayText(0, 0), QStringLiteral("2004-05-06 00:00:00"));
}

} // namespace
