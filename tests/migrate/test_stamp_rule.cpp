// The stamps an import gives its rows: the offset that is not reset between rows, the skipping
// of stamps the destination holds, the carry into the hours, the wrap after 23:59:59, and the
// refusal of a date whose every stamp is taken.
#include "db/relay_database.h"
#include "logic/migration.h"
#include "logic/stamp_offset.h"
#include "memory_source.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace recmigrate;
using namespace recmigrate::test;

namespace {

const QDate May6(2004, 5, 6);
const QDate May7(2004, 5, 7);

std::vector<QDate> repeat(const QDate& d, int n)
{
    return std::vector<QDate>(size_t(n), d);
}
std::vector<QDate> operator+(std::vector<QDate> a, const std::vector<QDate>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct StampCase {
    const char* name;
    std::vector<QDate> before; // imported first, as an import of its own
    std::vector<QDate> rows;   // the import under test
    // Stamps of rows of the import under test: row index (negative: from the end) -> stamp.
    std::vector<std::pair<int, const char*>> stamps;
};

// A destination in memory: the stamps it holds, in the order they were appended.
struct MemorySink final : RecordSink {
    std::unordered_set<qint64> held;
    QStringList appended;
    bool stampExists(const QDateTime& t) const override
    {
        return held.count(t.toMSecsSinceEpoch()) != 0;
    }
    void append(const QVariantList& values) override
    {
        const QDateTime t = values[0].toDateTime();
        held.insert(t.toMSecsSinceEpoch());
        appended << t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
};

MemorySource sourceOf(const std::vector<QDate>& dates)
{
    MemorySource source;
    for (const QDate& d : dates)
        source.addRow(d, QStringLiteral("ZK%1").arg(source.rowCount()));
    return source;
}

// Stamps of the last n records appended to the database, in the order they were appended.
QStringList lastAppended(records::RelayDatabase& db, int n)
{
    std::vector<std::pair<qint64, QString>> byRowid;
    db.forEach(records::RecordQuery{}, [&](const records::RelayRecord& r) {
        byRowid.emplace_back(r.rowid, r.text(0).left(19));
        return true;
    });
    std::sort(byRowid.begin(), byRowid.end());
    QStringList out;
    for (size_t i = byRowid.size() - size_t(n); i < byRowid.size(); ++i)
        out << byRowid[i].second;
    return out;
}

void expectStamps(const StampCase& c, const QStringList& got)
{
    ASSERT_EQ(got.size(), qsizetype(c.rows.size()));
    for (const auto& [index, stamp] : c.stamps) {
        const int i = index < 0 ? int(got.size()) + index : index;
        EXPECT_EQ(got.value(i), QLatin1String(stamp)) << "row " << i;
    }
    EXPECT_EQ(QSet<QString>(got.begin(), got.end()).size(), got.size()) << "a stamp twice";
}

TEST(RecMigrateStampRule, Cases)
{
    // 100,000 rows over ten years, about 27 a day: the offset grows by about that much every
    // day, carries into the hours, and wraps once after some nine years (the last stamp was
    // counted apart from this code).
    std::vector<QDate> tenYears;
    const QDate first(1995, 1, 1);
    const qint64 days = first.daysTo(first.addYears(10));
    for (qint64 i = 0; i < 100000; ++i)
        tenYears.push_back(first.addDays(i * days / 100000));

    const StampCase cases[] = {
        {"three rows of one date into an empty destination",
         {},
         repeat(May6, 3),
         {{0, "2004-05-06 00:00:00"}, {1, "2004-05-06 00:00:01"}, {2, "2004-05-06 00:00:02"}}},
        {"the same three rows again skip the stamps held",
         repeat(May6, 3),
         repeat(May6, 3),
         {{0, "2004-05-06 00:00:03"}, {1, "2004-05-06 00:00:04"}, {2, "2004-05-06 00:00:05"}}},
        {"a later date goes on from the offset reached",
         {},
         repeat(May6, 2) + repeat(May7, 1),
         {{0, "2004-05-06 00:00:00"}, {1, "2004-05-06 00:00:01"}, {2, "2004-05-07 00:00:01"}}},
        {"the sixty-first row of a date gets 0:01:00",
         {},
         repeat(May6, 61),
         {{59, "2004-05-06 00:00:59"}, {60, "2004-05-06 00:01:00"}}},
        {"minutes carry into the hours",
         {},
         repeat(May6, 3601),
         {{3599, "2004-05-06 00:59:59"}, {3600, "2004-05-06 01:00:00"}}},
        {"after 23:59:59 the offset wraps to 0:00:00",
         {},
         repeat(May6, 86400) + repeat(May7, 2),
         {{86399, "2004-05-06 23:59:59"},
          {86400, "2004-05-07 23:59:59"},
          {86401, "2004-05-07 00:00:00"}}},
        {"ten years of rows migrate whole",
         {},
         tenYears,
         {{0, "1995-01-01 00:00:00"}, {-1, "2004-12-31 02:45:47"}}},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        if (!c.before.empty())
            appendRows(sourceOf(c.before), sink);
        sink.appended.clear();
        ASSERT_EQ(appendRows(sourceOf(c.rows), sink), int(c.rows.size()));
        expectStamps(c, sink.appended);

        // The record database gives the same stamps; the large cases stay in memory, as the
        // database's own speed is the benchmark's business.
        if (c.before.size() + c.rows.size() > 100)
            continue;
        QTemporaryDir dir;
        records::RelayDatabase db(QStringLiteral("stamp-case"));
        db.open(dir.filePath(QStringLiteral("Relay10.sqlite")));
        if (!c.before.empty())
            importRows(sourceOf(c.before), db);
        ASSERT_EQ(importRows(sourceOf(c.rows), db), int(c.rows.size()));
        expectStamps(c, lastAppended(db, int(c.rows.size())));
    }
}

TEST(RecMigrateStampRule, AFullDateStopsTheImportAtThatRow)
{
    MemorySink sink;
    appendRows(sourceOf(repeat(May6, 86400)), sink);
    try {
        appendRows(sourceOf(repeat(May7, 2) + repeat(May6, 1)), sink);
        FAIL() << "the import of a full date went through";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.row(), 3);
        EXPECT_EQ(e.serialNumber(), QStringLiteral("ZK2"));
        EXPECT_TRUE(e.message().contains(QLatin1String("2004-05-06"))) << e.what();
    }
}

TEST(RecMigrateStampRule, OffsetCountsLikeAClock)
{
    StampOffset o;
    for (int i = 0; i < 59; ++i)
        o.advance();
    EXPECT_EQ(o.time(), QTime(0, 0, 59));
    o.advance();
    EXPECT_EQ(o.time(), QTime(0, 1, 0));
    for (int i = 0; i < 3540; ++i)
        o.advance();
    EXPECT_EQ(o.time(), QTime(1, 0, 0));
    EXPECT_EQ(o.hours(), 1);
    for (int i = 0; i < 82799; ++i)
        o.advance();
    EXPECT_EQ(o.time(), QTime(23, 59, 59));
    o.advance();
    EXPECT_EQ(o.time(), QTime(0, 0, 0));

    // A full date hands out nothing and leaves the offset where it was.
    o.advance();
    const auto stamp = nextFreeStamp(May6, o, [](const QDateTime&) { return true; });
    EXPECT_FALSE(stamp.has_value());
    EXPECT_EQ(o.time(), QTime(0, 0, 1));
}

} // namespace
