// The source grid's model: the rows of the older table in import order, handed to the view a
// batch at a time as it scrolls, so a large table shows at once.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace recmigrate {

class SourceTable;

class SourceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BatchSize = 256;

    explicit SourceModel(QObject* parent = nullptr);

    // Shows `table` (not owned; nullptr empties the grid). Call with nullptr before the table
    // goes.
    void setTable(const SourceTable* table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    const SourceTable* table_ = nullptr;
    QStringList names_;
    int fetched_ = 0;
};

} // namespace recmigrate
