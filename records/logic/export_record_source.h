// The record list as an export source: every record of the list's query, in its order, read
// from the database as the rows are written (a list of 100,000 records is never held whole).
#pragma once

#include "db/relay_database.h"
#include "export_source.h"

namespace records {

class RecordSource : public ExportSource {
public:
    RecordSource(const RelayDatabase& db, RecordQuery query);

    const QList<ExportColumn>& columns() const override { return columns_; }
    int rowCount() const override;
    void forEachRow(const std::function<bool(const QStringList&)>& visit) const override;

    // The export texts of one stored record.
    static QStringList rowOf(const RelayRecord& record);

private:
    const RelayDatabase& db_;
    RecordQuery query_;
    QList<ExportColumn> columns_;
};

} // namespace records
