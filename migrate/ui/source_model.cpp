/*
 * Presents a SourceTable as a flat Qt table model whose rows appear lazily. setTable resets the
 * model and exposes at most BatchSize rows. The view's canFetchMore/fetchMore calls then extend
 * fetched_ one batch at a time until the table's row count is reached. Column headings come from
 * the table's field names and row headings count from 1.
 */
#include "source_model.h"

#include "logic/source_table.h"

#include <algorithm>

namespace recmigrate {

SourceModel::SourceModel(QObject* parent) : QAbstractTableModel(parent) {}

void SourceModel::setTable(const SourceTable* table)
{
    beginResetModel();
    table_ = table;
    names_ = table ? table->fieldNames() : QStringList();
    // A table of 600 rows starts with 256 shown; two fetches then add 256 and 88.
    fetched_ = table ? std::min(table->rowCount(), BatchSize) : 0;
    endResetModel();
}

int SourceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fetched_;
}

int SourceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant SourceModel::data(const QModelIndex& index, int role) const
{
    if (!table_ || !index.isValid() || index.row() >= fetched_ || role != Qt::DisplayRole)
        return {};
    return table_->displayText(index.row(), index.column());
}

QVariant SourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return names_.value(section);
}

bool SourceModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && table_ && fetched_ < table_->rowCount();
}

void SourceModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int more = std::min(BatchSize, table_->rowCount() - fetched_);
    // Rows are appended after those already shown, so existing indexes stay valid.
    beginInsertRows({}, fetched_, fetched_ + more - 1);
    fetched_ += more;
    endInsertRows();
}

} // namespace recmigrate
