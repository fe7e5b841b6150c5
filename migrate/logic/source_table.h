// The older relay table: a Paradox table file read with pxlib, its rows in ascending
// `R_LastUpdate` order (rows without a date first, then by date-time; rows of equal date-time
// keep their order in the file).
//
// The file is mapped into memory and its data blocks are walked once at open, so that reading a
// row in any order costs no more than decoding its fields: pxlib's own record reader seeks and
// copies a block for every record, which would make an import of a large table spend most of its
// time there. The header and the block chain are checked before pxlib sees the file
// (paradox_layout.h). pxlib reads the field names and the code page, decodes the values (BCD
// values are decoded here), and reads the records of an encrypted table.
#pragma once

#include "source_rows.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace recmigrate {

class SourceTable final : public SourceRows {
public:
    // Opens the table; throws SourceError when the file is missing, is not a Paradox table, is
    // damaged, or has no `R_LastUpdate` field of a date or time-stamp type.
    explicit SourceTable(const QString& path);
    ~SourceTable() override;
    SourceTable(const SourceTable&) = delete;
    SourceTable& operator=(const SourceTable&) = delete;

    int rowCount() const override;
    std::optional<int> column(const QString& name) const override;
    QVariant value(int row, int column) const override;

    int columnCount() const;
    QStringList fieldNames() const;
    // The value as a grid shows it: "" for an empty value or one that cannot be read, date-times
    // as "yyyy-MM-dd HH:mm:ss" (with ".zzz" when the milliseconds are not 0).
    QString displayText(int row, int column) const;
    // The code page the table's texts are stored in (as its header names it).
    int codePage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace recmigrate
