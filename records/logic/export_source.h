// What an export reads: the columns of the record list and its rows, each value already in its
// export text. Writers walk the rows more than once where the format needs sizes first (column
// widths, the row count), so a source must give the same rows each time.
#pragma once

#include "db/fields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace records {

struct ExportColumn {
    QString name;
    Kind kind;
};

// Export texts of the kinds: date-times as "yyyy/MM/dd HH:mm:ss.zzz" (four-digit year, leading
// zeros, "/" and ":"), numbers as the decimal text stored ("." as decimal separator, zeros
// written), Booleans "True"/"False", texts as they are. An empty value is "".
inline constexpr const char* ExportStampFormat = "yyyy/MM/dd HH:mm:ss.zzz";
QString exportStampText(const QDateTime& t);
QDateTime parseExportStamp(const QString& text);
// The value of a number text, or nothing when the text is not a plain decimal number.
std::optional<double> exportNumber(const QString& text);

class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual const QList<ExportColumn>& columns() const = 0;
    virtual int rowCount() const = 0;
    // Every row in order, one export text per column; `visit` returns false to stop.
    virtual void forEachRow(const std::function<bool(const QStringList&)>& visit) const = 0;

    QStringList columnNames() const;
    // The field-name line first when `withNames` is set, then every row; `visit` is told
    // which line holds the names.
    void forEachLine(bool withNames,
                     const std::function<void(const QStringList&, bool names)>& visit) const;
};

// Rows held in memory (tests, benchmarks, small lists).
class TableSource : public ExportSource {
public:
    TableSource(QList<ExportColumn> columns, std::vector<QStringList> rows)
        : columns_(std::move(columns)), rows_(std::move(rows))
    {
    }
    const QList<ExportColumn>& columns() const override { return columns_; }
    int rowCount() const override { return int(rows_.size()); }
    void forEachRow(const std::function<bool(const QStringList&)>& visit) const override
    {
        for (const QStringList& row : rows_)
            if (!visit(row))
                return;
    }

private:
    QList<ExportColumn> columns_;
    std::vector<QStringList> rows_;
};

// The 102 fields of a relay record, in table order.
QList<ExportColumn> recordColumns();

} // namespace records
