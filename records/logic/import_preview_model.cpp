/*
 * Presents a loaded CsvDocument as a flat Qt table model; setDocument swaps the document inside a
 * model reset so attached views drop every index into the old one.
 */
#include "import_preview_model.h"

namespace records {

void ImportPreviewModel::setDocument(CsvDocument document)
{
    beginResetModel();
    doc_ = std::move(document);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : doc_.rowCount();
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : doc_.columnCount();
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return doc_.field(index.row(), index.column());
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only a vertical header for an existing row gets the document's line number; anything else
    // falls back to the base class.
    if (role == Qt::DisplayRole && orientation == Qt::Vertical && section >= 0 &&
        section < doc_.rowCount())
        return doc_.lineNumber(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace records
