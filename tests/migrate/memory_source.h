// Source rows held in memory, for imports whose size would make a Paradox fixture slow to write
// (pxlib's writer takes milliseconds a record). Columns are the record fields 1 to 96, or 1 to
// 102 with the user-entered fields; a value not set is empty.
#pragma once

#include "db/fields.h"
#include "logic/source_rows.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <vector>

namespace recmigrate::test {

class MemorySource final : public SourceRows {
public:
    explicit MemorySource(bool userFields = false)
        : columns_(userFields ? records::FieldCount : records::PositionalFieldCount)
    {
    }

    // A row dated `date` (at noon, a time of day the stamp drops) with serial number `serial`.
    std::vector<QVariant>& addRow(const QDate& date, const QString& serial = {})
    {
        rows_.emplace_back(size_t(columns_));
        auto& row = rows_.back();
        if (date.isValid())
            row[0] = QDateTime(date, QTime(12, 0), QTimeZone::utc());
        row[1] = serial;
        return row;
    }

    int rowCount() const override { return int(rows_.size()); }
    std::optional<int> column(const QString& name) const override
    {
        const auto i = records::fieldIndex(name);
        if (!i || *i >= columns_)
            return std::nullopt;
        return *i;
    }
    QVariant value(int row, int column) const override
    {
        return rows_.at(size_t(row)).at(size_t(column));
    }

private:
    int columns_;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace recmigrate::test
