/*
 * Serves the records a RecordQuery matches as a table model, reading them from RelayDatabase
 * through a cursor in batches of 256 and keeping per row only the rowid and four fields; a whole
 * record is read only when another column is asked for, and only the last one read is cached.
 * Views pull further batches through canFetchMore and fetchMore, and setCurrentRow fetches as far
 * as the row it is asked for. The database's signals steer it: changed re-runs an active list,
 * aboutToClose empties it, and aboutToWrite lets go of the open cursor while marking that the
 * remaining rows must be read afresh. Column 0 is the rowid and column n shows field n-1.
 */
#include "record_list.h"

#include <algorithm>

namespace records {

namespace {
constexpr int BatchSize = 256;
// The fields the list keeps for every row fetched (the grid's columns and the type).
constexpr int StampField = 0, SerNoField = 1, TypeField = 2, DescField = 3;
} // namespace

RecordList::RecordList(RelayDatabase& db, QObject* parent) : QAbstractTableModel(parent), db_(db)
{
    connect(&db_, &RelayDatabase::changed, this, [this] {
        if (active_)
            reRun();
    });
    connect(&db_, &RelayDatabase::aboutToClose, this, &RecordList::closeList);
    connect(&db_, &RelayDatabase::aboutToWrite, this, [this] {
        // The write's change re-runs the list; should it fail, the rows not yet read are read
        // afresh from where the list stopped.
        if (cursor_) {
            // more_ set with no cursor tells readBatch to reopen the query and skip the rows
            // already held.
            cursor_.reset();
            more_ = true;
        }
    });
}

void RecordList::setRecordQuery(const RecordQuery& query)
{
    query_ = query;
    // Emptied first so a failing run leaves no rows from the old query; run's RecordError reaches
    // the caller.
    closeList();
    if (db_.isOpen())
        run();
}

void RecordList::reRun()
{
    if (!db_.isOpen())
        return;
    try {
        run();
    } catch (const RecordError&) {
        // The list stays closed; whoever changed the table reports its own failure.
    }
}

void RecordList::run()
{
    // On failure the reset still completes with the list emptied and current row -1 announced
    // before the error is passed on.
    beginResetModel();
    forget();
    try {
        count_ = db_.count(query_);
        openCursor();
        // Set only once the count and cursor succeeded; from here on a database change re-runs the
        // list.
        active_ = true;
        rows_ = readBatch();
    } catch (...) {
        forget();
        endResetModel();
        emit currentRowChanged(current_);
        throw;
    }
    current_ = rows_.empty() ? -1 : 0;
    endResetModel();
    emit currentRowChanged(current_);
}

void RecordList::openCursor()
{
    cursor_ = db_.select(query_, {StampField, SerNoField, TypeField, DescField});
}

void RecordList::closeList()
{
    beginResetModel();
    forget();
    endResetModel();
    emit currentRowChanged(current_);
}

void RecordList::forget()
{
    cursor_.reset();
    more_ = false;
    rows_.clear();
    cached_ = {};
    active_ = false;
    count_ = 0;
    current_ = -1;
}

std::vector<RecordList::Row> RecordList::readBatch()
{
    std::vector<Row> batch;
    if (!cursor_ && more_) {
        more_ = false;
        try {
            openCursor();
            // A reopened query starts at its first row, so with 512 rows held, 512 steps move past
            // them before reading resumes.
            for (size_t skip = 0; skip < rows_.size() && cursor_->next(); ++skip) {
            }
        } catch (const RecordError&) {
            // more_ is already false, so a failed reopen ends the list with the rows it has.
            cursor_.reset(); // the list ends where it stopped
        }
    }
    if (!cursor_)
        return batch;
    while (int(batch.size()) < BatchSize && cursor_->next()) {
        batch.push_back({cursor_->value(0).toLongLong(), cursor_->value(1).toString(),
                         cursor_->value(2).toString(), cursor_->value(3).toString(),
                         cursor_->value(4).toString()});
    }
    // A short batch means the cursor hit the end; a full one keeps it, and the next read may then
    // come back empty and release it.
    if (int(batch.size()) < BatchSize)
        cursor_.reset(); // all rows read: let go of the statement
    return batch;
}

int RecordList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RecordList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FieldCount + 1;
}

bool RecordList::canFetchMore(const QModelIndex& parent) const
{
    // More can come while a cursor is open or a reopen is pending.
    return !parent.isValid() && (cursor_ != nullptr || more_);
}

void RecordList::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    std::vector<Row> batch = readBatch();
    if (batch.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()),
                 std::make_move_iterator(batch.end()));
    endInsertRows();
}

void RecordList::setCurrentRow(int row)
{
    if (count_ == 0 && rows_.empty())
        return;
    // Clamped against the match count, not the rows held, so a row beyond them is fetched: with
    // count 1000 and 256 held, row 700 fetches until 768 are held.
    row = std::clamp(row, 0, std::max(count_, int(rows_.size())) - 1);
    while (row >= int(rows_.size()) && canFetchMore())
        fetchMore();
    // If fewer rows arrived than the count promised, the last one held is taken.
    row = std::min(row, int(rows_.size()) - 1);
    if (row == current_)
        return;
    current_ = row;
    emit currentRowChanged(current_);
}

qint64 RecordList::rowidAt(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[row].rowid : -1;
}

RelayRecord RecordList::at(int row) const
{
    const qint64 rowid = rowidAt(row);
    if (rowid < 0)
        return {};
    // A grid asking for many columns of the same row reads that record once.
    if (cached_.rowid != rowid)
        cached_ = db_.record(rowid);
    return cached_;
}

QVariant RecordList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& r = rows_[index.row()];
    // The four fields kept per row are answered without reading the whole record.
    switch (index.column()) {
    case 0: return r.rowid;
    case columnOf(StampField): return r.stamp;
    case columnOf(SerNoField): return r.serNo;
    case columnOf(TypeField): return r.type;
    case columnOf(DescField): return r.desc;
    default: break;
    }
    const int field = index.column() - 1;
    if (field < 0 || field >= FieldCount)
        return {};
    return at(index.row()).text(field);
}

QVariant RecordList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0, the rowid column, keeps the default header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section > 0 &&
        section <= FieldCount)
        return fieldName(section - 1);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace records
