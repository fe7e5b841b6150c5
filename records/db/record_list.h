// The record list (`Query1`): a live list of relay records on a RecordQuery, read lazily (rows
// are fetched in batches as a view scrolls, so a table of 100,000 records opens without loading
// them all), with a current record. It re-runs whenever its database reports a change and then
// stands on its first record.
//
// Columns: column 0 is the row's rowid; column f + 1 is field f (fields.h). Display texts are
// the fields' display texts ("True"/"False", number texts as stored, the stamp text). The list
// keeps only the rowid and the grid's fields (stamp, serial number, type, description) of the
// rows fetched; other fields are read by rowid when asked for, so memory stays small even when
// every row has been fetched.
#pragma once

#include "relay_database.h"

#include <QAbstractTableModel>
#include <QSqlQuery>

#include <memory>
#include <vector>

namespace records {

class RecordList : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordList(RelayDatabase& db, QObject* parent = nullptr);

    static constexpr int columnOf(int field) { return field + 1; }

    // Sets the query and runs it when the database is open. Throws RecordError when it fails
    // (the list is then closed: empty, not active).
    void setRecordQuery(const RecordQuery& query);
    const RecordQuery& recordQuery() const { return query_; }
    RelayDatabase& database() const { return db_; }
    // Runs the query again (or for the first time); the current record becomes the first.
    // Does nothing while the database is closed.
    void reRun();
    // Empties the list (as when the database closes).
    void closeList();
    bool isActive() const { return active_; }

    // Number of records the query lists (all of them, not only those fetched so far).
    int recordCount() const { return count_; }
    // 0-based current row; -1 when the list is empty or closed.
    int currentRow() const { return current_; }
    // Makes `row` current, fetching rows up to it; out of range is clamped.
    void setCurrentRow(int row);
    RelayRecord current() const { return at(current_); }
    RelayRecord at(int row) const;
    qint64 rowidAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    void currentRowChanged(int row);

private:
    struct Row {
        qint64 rowid;
        QString stamp, serNo, type, desc;
    };
    void run();
    void openCursor(); // the query with the columns the list keeps
    void forget();     // back to a closed, empty list
    std::vector<Row> readBatch();

    RelayDatabase& db_;
    RecordQuery query_;
    std::unique_ptr<QSqlQuery> cursor_; // forward-only, positioned after the last row fetched
    bool more_ = false;                 // the cursor was let go of before the list's last row
    std::vector<Row> rows_;
    mutable RelayRecord cached_; // the last record read by rowid
    bool active_ = false;
    int count_ = 0;
    int current_ = -1;
};

} // namespace records
