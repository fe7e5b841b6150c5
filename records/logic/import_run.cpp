#include "import_run.h"

#include "db/relay_database.h"

#include <QLocale>

namespace records {

namespace {

// The rowid of the stored record holding exactly `stamp`, or -1.
qint64 rowidOfStamp(const RelayDatabase& db, const QDateTime& stamp)
{
    if (!db.stampExists(stamp))
        return -1;
    RecordQuery day;
    day.kind = RecordQuery::Kind::DateRange;
    day.date1 = stamp.date();
    day.date2 = stamp.date().addDays(1);
    qint64 found = -1;
    db.forEach(day, [&](const RelayRecord& r) {
        if (r.stamp() == stamp) {
            found = r.rowid;
            return false;
        }
        return true;
    });
    return found;
}

// The values of one row for fields 1 to 96; throws RecordError for a stamp that is none.
QVariantList rowValues(const QStringList& columns)
{
    QVariantList values;
    values.reserve(PositionalFieldCount);
    for (int k = 0; k < PositionalFieldCount; ++k)
        values.append(columns.value(k));
    const QString stampText = values[0].toString();
    if (!stampText.isEmpty()) {
        const QDateTime stamp = parseImportDateTime(stampText);
        // toStorage refuses the text with the message that names the field and the value.
        values[0] = stamp.isValid() ? QVariant(stamp) : toStorage(0, stampText);
    }
    return values;
}

} // namespace

int importTotal(const CsvDocument& doc, bool headingLine)
{
    return std::max(0, doc.rowCount() - (headingLine ? 1 : 0));
}

int importProgress(int r, int rows)
{
    if (rows < 2)
        return 100;
    const qint64 num = qint64(r) * 100;
    const qint64 den = rows - 1;
    qint64 q = num / den;
    const qint64 twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        ++q;
    return int(q);
}

QDateTime parseImportDateTime(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    // One- or two-digit day, month, hour, minute and second all read.
    static const char* const formats[] = {
        "yyyy/M/d H:m:s.zzz", "yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d h:m:s AP",
        "yyyy/M/d h:m AP",    "yyyy/M/d",       "yyyy-M-d H:m:s.zzz", "yyyy-M-d H:m:s",
        "yyyy-M-d H:m",       "yyyy-M-d"};
    for (const char* f : formats) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (t.isValid())
        return t;
    const QLocale locale = QLocale::system();
    t = locale.toDateTime(text, QLocale::ShortFormat);
    if (t.isValid())
        return t;
    const QDate d = locale.toDate(text, QLocale::ShortFormat);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

ImportOutcome importRecords(RelayDatabase& db, const CsvDocument& doc, const ImportOptions& options,
                            const ImportProgressFn& progress)
{
    ImportOutcome outcome;
    const int first = options.headingLine ? 1 : 0;
    const int rows = doc.rowCount();
    int row = first;
    try {
        RelayDatabase::Transaction transaction(db);
        for (; row < rows; ++row) {
            QVariantList values = rowValues(doc.fields(row));
            const qint64 rowid =
                options.overwrite && values[0].typeId() == QMetaType::QDateTime
                    ? rowidOfStamp(db, values[0].toDateTime())
                    : -1;
            if (rowid >= 0) {
                QList<QPair<int, QVariant>> changes;
                changes.reserve(PositionalFieldCount);
                for (int k = 0; k < PositionalFieldCount; ++k)
                    changes.append({k, values[k]});
                db.update(rowid, changes);
                ++outcome.replaced;
            } else {
                db.insert(values);
                ++outcome.added;
            }
            if (progress)
                progress(row - first + 1, importProgress(row, rows));
        }
        transaction.commit();
    } catch (const RecordError& e) {
        outcome.ok = false;
        outcome.error = row < rows ? QStringLiteral("Line %1: %2").arg(doc.lineNumber(row)).arg(e.message())
                                   : e.message();
        outcome.added = outcome.replaced = 0;
    }
    return outcome;
}

} // namespace records
