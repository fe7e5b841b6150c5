/*
 * Copies source rows into the relay record database. mapFields finds the source column for each
 * record field by name. appendRows then builds each record: it gives field 1 a fresh stamp that no
 * record in the sink holds yet, copies the other fields, and passes the record to a RecordSink.
 * importRows wraps that loop in one database transaction. Every failure, from the source or the
 * database, becomes an ImportError naming the 1-based row and its R_SerNo.
 */
#include "migration.h"

#include "stamp_offset.h"

#include "db/fields.h"

#include <array>

namespace recmigrate {

using records::FieldCount;
using records::PositionalFieldCount;

namespace {

// Row 0 or less means no row is to blame (a transaction failure), so the message names none.
QString messageFor(int row, const QString& serialNumber, const QString& reason)
{
    if (row <= 0)
        return QStringLiteral("Nothing was imported: %1").arg(reason);
    return QStringLiteral("Nothing was imported. Source row %1 (R_SerNo \"%2\"): %3")
        .arg(row)
        .arg(serialNumber, reason);
}

// Source column of every record field, -1 where the source has none.
struct FieldMap {
    std::array<int, FieldCount> column{};
    QStringList missing; // of fields 1 to 96
};

// Every field gets a column or -1; only fields below PositionalFieldCount count as missing, so
// later fields may be absent and stay null.
FieldMap mapFields(const SourceRows& source)
{
    FieldMap map;
    for (int f = 0; f < FieldCount; ++f) {
        const auto c = source.column(records::fieldName(f));
        map.column[size_t(f)] = c.value_or(-1);
        if (!c && f < PositionalFieldCount)
            map.missing << records::fieldName(f);
    }
    return map;
}

class DatabaseSink final : public RecordSink {
public:
    explicit DatabaseSink(records::RelayDatabase& db) : db_(db) {}
    bool stampExists(const QDateTime& stamp) const override { return db_.stampExists(stamp); }
    void append(const QVariantList& values) override { db_.insert(values); }

private:
    records::RelayDatabase& db_;
};

} // namespace

ImportError::ImportError(int row, const QString& serialNumber, const QString& reason)
    : std::runtime_error(messageFor(row, serialNumber, reason).toStdString()), row_(row),
      serialNumber_(serialNumber), reason_(reason), message_(messageFor(row, serialNumber, reason))
{
}

int appendRows(const SourceRows& source, RecordSink& sink)
{
    const int n = source.rowCount();
    if (n == 0)
        return 0;
    const FieldMap map = mapFields(source);
    // Record field 0, R_LastUpdate, only supplies the date for the new stamp; its own value is not
    // copied.
    const int lastUpdate = map.column[0];
    const int serialNumber = map.column[size_t(records::indexOf(QStringLiteral("R_SerNo")))];
    // R_SerNo names the row in a message; reading it must not hide the message's own reason.
    const auto serialOf = [&](int row) -> QString {
        if (serialNumber < 0)
            return {};
        try {
            return source.value(row, serialNumber).toString();
        } catch (const SourceError&) {
            return {};
        }
    };
    // Missing columns fail the whole import before any row is read, reported against row 1 and its
    // serial number.
    if (!map.missing.isEmpty())
        throw ImportError(1, serialOf(0),
                          QStringLiteral("the source table has no field %1")
                              .arg(map.missing.join(QStringLiteral(", "))));

    const auto taken = [&sink](const QDateTime& t) { return sink.stampExists(t); };
    // One offset serves all rows, so the stamp search for a later row continues from where the
    // earlier ones left it.
    StampOffset offset;
    // The list is reused across rows; every field is rewritten each row (null where the source has
    // no column), so no value leaks from the previous row.
    QVariantList values(FieldCount);
    for (int row = 0; row < n; ++row) {
        try {
            const QDateTime updated = source.value(row, lastUpdate).toDateTime();
            if (!updated.isValid())
                throw ImportError(row + 1, serialOf(row),
                                  QStringLiteral("it has no date in R_LastUpdate"));
            const auto stamp = nextFreeStamp(updated.date(), offset, taken);
            if (!stamp)
                throw ImportError(
                    row + 1, serialOf(row),
                    QStringLiteral("all %1 time stamps of %2 are taken in the destination")
                        .arg(StampOffset::SecondsPerDay)
                        .arg(updated.date().toString(QStringLiteral("yyyy-MM-dd"))));
            values[0] = *stamp;
            for (int f = 1; f < FieldCount; ++f) {
                const int c = map.column[size_t(f)];
                values[f] = c < 0 ? QVariant() : source.value(row, c);
            }
            sink.append(values);
        } catch (const SourceError& e) {
            throw ImportError(row + 1, serialOf(row), e.message());
        } catch (const records::RecordError& e) {
            throw ImportError(row + 1, serialOf(row), e.message());
        }
    }
    return n;
}

int importRows(const SourceRows& source, records::RelayDatabase& db)
{
    // An empty source returns before a transaction is begun.
    if (source.rowCount() == 0)
        return 0;
    try {
        // If appendRows throws, the transaction leaves scope without commit and the ImportError
        // propagates as it is; only RecordError is caught below.
        records::RelayDatabase::Transaction transaction(db);
        DatabaseSink sink(db);
        const int n = appendRows(source, sink);
        transaction.commit();
        return n;
    } catch (const records::RecordError& e) {
        // Beginning or committing the transaction failed; the table is as it was.
        throw ImportError(0, {}, e.message());
    }
}

} // namespace recmigrate
