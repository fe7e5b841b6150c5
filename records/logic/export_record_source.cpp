#include "export_record_source.h"

namespace records {

RecordSource::RecordSource(const RelayDatabase& db, RecordQuery query)
    : db_(db), query_(std::move(query)), columns_(recordColumns())
{
}

int RecordSource::rowCount() const
{
    return db_.count(query_);
}

QStringList RecordSource::rowOf(const RelayRecord& record)
{
    QStringList row;
    row.reserve(FieldCount);
    for (int f = 0; f < FieldCount; ++f) {
        if (fieldKind(f) == Kind::DateTime) {
            const QString stored = record.text(f);
            const QDateTime t = parseStamp(stored);
            row << (t.isValid() ? exportStampText(t) : stored);
        } else {
            row << record.text(f);
        }
    }
    return row;
}

void RecordSource::forEachRow(const std::function<bool(const QStringList&)>& visit) const
{
    db_.forEach(query_, [&](const RelayRecord& record) { return visit(rowOf(record)); });
}

} // namespace records
