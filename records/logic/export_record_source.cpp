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
            QString stored = record.text(f);
            // The stored form differs from the export form only in its date separators; a
            // well-formed stamp is changed in place (parsing and formatting every stamp would
            // cost more than the rest of the row).
            if (stored.size() == 23 && stored[4] == u'-' && stored[7] == u'-' &&
                stored[10] == u' ' && stored[13] == u':' && stored[19] == u'.') {
                stored[4] = u'/';
                stored[7] = u'/';
                row << stored;
            } else {
                const QDateTime t = parseStamp(stored);
                row << (t.isValid() ? exportStampText(t) : stored);
            }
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
