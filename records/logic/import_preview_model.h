// The import wizard's preview grid as a model: cells are cut from the loaded file when the view
// asks for them, so a file of 100,000 lines previews as quickly as a short one.
#pragma once

#include "csv_reader.h"

#include <QAbstractTableModel>

namespace records {

class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the loaded file, replacing what the model showed before.
    void setDocument(CsvDocument document);
    void clear() { setDocument({}); }
    const CsvDocument& document() const { return doc_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Rows are headed by the line of the file they start on.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    CsvDocument doc_;
};

} // namespace records
