#include "relay_database.h"

#include "local_file.h"
#include "row_digest.h"
#include "sqlite_statement.h"
#include "unicode_like.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <sqlite3.h>

namespace records {

namespace {

const char* columnType(Kind kind)
{
    // Numbers are TEXT on purpose: a NUMERIC column would turn "0.50" into 0.5.
    return kind == Kind::Boolean ? "INTEGER" : "TEXT";
}

QString quoted(int field)
{
    return QLatin1Char('"') + fieldName(field) + QLatin1Char('"');
}

QString columnList()
{
    QStringList names;
    for (int f = 0; f < FieldCount; ++f)
        names << quoted(f);
    return names.join(QLatin1String(", "));
}

bool isBusy(const QSqlError& e)
{
    return (e.nativeErrorCode().toInt() & 0xFF) == SQLITE_BUSY;
}

// The digest of a row as stored (see row_digest.h).
QString rowDigest()
{
    return QLatin1String(RowDigestFunction) + QLatin1Char('(') + columnList() + QLatin1Char(')');
}

} // namespace

// --- RecordQuery ----------------------------------------------------------------------------

QString RecordQuery::where() const
{
    switch (kind) {
    case Kind::All:
        break;
    case Kind::SerialNumber:
        return QStringLiteral(" WHERE R_SerNo LIKE ?");
    case Kind::Description:
        return QStringLiteral(" WHERE R_Desc LIKE ?");
    case Kind::DateRange:
        return QStringLiteral(" WHERE R_LastUpdate BETWEEN ? AND ?");
    }
    return {};
}

QString RecordQuery::orderBy() const
{
    // The rowid breaks ties between equal stamps, so the order is the same on every run.
    return ascending ? QStringLiteral(" ORDER BY R_LastUpdate, rowid")
                     : QStringLiteral(" ORDER BY R_LastUpdate DESC, rowid DESC");
}

QString RecordQuery::sql() const
{
    return QStringLiteral("SELECT rowid, %1 FROM %2").arg(columnList(), QLatin1String(TableName)) +
           where() + orderBy();
}

QVariantList RecordQuery::bindings() const
{
    switch (kind) {
    case Kind::All:
        break;
    case Kind::SerialNumber:
        return {pattern};
    case Kind::Description:
        return {QLatin1Char('%') + pattern + QLatin1Char('%')};
    case Kind::DateRange:
        return {stampText(date1.startOfDay()), stampText(date2.startOfDay())};
    }
    return {};
}

// --- RelayDatabase ---------------------------------------------------------------------------

RelayDatabase::RelayDatabase(const QString& connectionName, QObject* parent)
    : QObject(parent), name_(connectionName)
{
}

RelayDatabase::~RelayDatabase()
{
    close();
}

QSqlDatabase RelayDatabase::connection() const
{
    return QSqlDatabase::database(name_, false);
}

bool RelayDatabase::isOpen() const
{
    return QSqlDatabase::contains(name_) && connection().isOpen();
}

void RelayDatabase::open(const QString& filePath, OpenMode mode)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    if (isOpen()) {
        if (path == path_)
            return;
        close();
    }
    // A named pipe, a folder or a device is said as what it is, not as a missing file or an
    // engine's "disk I/O error".
    if (const QString why = suite::notAFileReason(path, QIODevice::ReadWrite); !why.isEmpty())
        throw RecordError(
            QStringLiteral("The record database \"%1\" cannot be opened. %2").arg(path, why));
    const QFileInfo info(path);
    if (mode == OpenMode::ExistingOnly && !info.isFile())
        throw RecordError(QStringLiteral("The database file %1 does not exist.").arg(path));
    if (mode == OpenMode::CreateIfMissing && !QDir().mkpath(info.absolutePath()))
        throw RecordError(
            QStringLiteral("Unable to create the database folder %1.").arg(info.absolutePath()));

    {
        QSqlDatabase db = QSqlDatabase::contains(name_)
                              ? QSqlDatabase::database(name_, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // Another program may be writing the same file: wait for its lock rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
        if (!db.open())
            throw RecordError(failureText(path, db.lastError().nativeErrorCode().toInt(),
                                          db.lastError().databaseText(), 0));
    }
    path_ = path;
    try {
        registerUnicodeLike(sqliteHandle(connection()));
        registerRowDigest(sqliteHandle(connection()));
        // A file that holds the whole schema is only read: opening it waits for no other
        // program's write lock. Any other is looked at again under the write lock, as another
        // program may be making the tables at this moment.
        if (mode == OpenMode::CreateIfMissing)
            createSchema();
        else if (schemaState() == SchemaState::Empty)
            throw RecordError(failureText(path, SQLITE_NOTADB, {}, 0));
        checkSchema();
        switchToWal();
    } catch (...) {
        close();
        throw;
    }
}

void RelayDatabase::switchToWal()
{
    // A file in rollback-journal mode (made by another SQLite program) changes to WAL only
    // while no other connection holds a lock on it, and SQLite fails that switch at once
    // instead of calling the busy handler: another program's write is waited out here, as
    // long as any other write waits for it. A file in WAL mode already needs no lock.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery wal(connection());
        if (wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return;
        if (!isBusy(wal.lastError()) || waited.elapsed() >= busyTimeoutMs_)
            throw RecordError(failureOf(wal));
        wal.finish();
        QThread::msleep(20);
    }
}

void RelayDatabase::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = milliseconds;
    if (isOpen())
        sqlite3_busy_timeout(sqliteHandle(connection()), milliseconds);
}

void RelayDatabase::close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    emit aboutToClose();
    insertStatement_.reset();
    stampStatement_.reset();
    updateStatement_.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    transactionDepth_ = 0;
}

QString RelayDatabase::failureOf(const QSqlQuery& q) const
{
    const QSqlError e = q.lastError();
    return failureText(path_, e.nativeErrorCode().toInt(), e.databaseText(),
                       isOpen() ? sqlite3_system_errno(sqliteHandle(connection())) : 0);
}

void RelayDatabase::exec(const QString& sql)
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw RecordError(failureOf(q));
}

RelayDatabase::SchemaState RelayDatabase::schemaState() const
{
    // One statement, so one look at the file: the tables, the index and the version as they
    // stood together.
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master), (SELECT count(*) "
                               "FROM sqlite_master WHERE (type = 'table' AND name = '%1') OR "
                               "(type = 'index' AND name = '%2')), (SELECT user_version FROM "
                               "pragma_user_version)")
                    .arg(QLatin1String(TableName), QLatin1String(StampIndexName))) ||
        !q.next())
        throw RecordError(failureOf(q));
    const int objects = q.value(0).toInt();
    const bool complete = q.value(1).toInt() == 2 && q.value(2).toInt() != 0;
    q.finish();
    if (complete)
        return SchemaState::Complete;
    return objects == 0 ? SchemaState::Empty : SchemaState::Partial;
}

int RelayDatabase::schemaVersion() const
{
    QSqlQuery version(connection());
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        throw RecordError(failureOf(version));
    return version.value(0).toInt();
}

void RelayDatabase::createSchema()
{
    if (schemaState() == SchemaState::Complete)
        return;
    QStringList columns;
    for (int f = 0; f < FieldCount; ++f)
        columns << quoted(f) + QLatin1Char(' ') + QLatin1String(columnType(fieldKind(f)));
    // Decided again under the write lock: another program may have made the tables since.
    Transaction t(*this);
    if (schemaState() != SchemaState::Complete) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                 .arg(QLatin1String(TableName), columns.join(QLatin1String(", "))));
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (R_LastUpdate)")
                 .arg(QLatin1String(StampIndexName), QLatin1String(TableName)));
        if (schemaVersion() == 0)
            exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    }
    t.commit();
    changedInTransaction_ = false;
}

void RelayDatabase::checkSchema()
{
    if (schemaVersion() > SchemaVersion)
        throw RecordError(
            QStringLiteral("%1 was made by a newer version of the program.").arg(path_));
    QSqlQuery info(connection());
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(TableName))))
        throw RecordError(failureOf(info));
    int seen = 0;
    while (info.next()) {
        if (fieldIndex(info.value(1).toString()))
            ++seen;
    }
    if (seen != FieldCount)
        throw RecordError(QStringLiteral("%1 does not hold a relay record table (%2).")
                              .arg(path_, QLatin1String(TableName)));
}

qint64 RelayDatabase::insert(const QVariantList& values)
{
    if (values.size() > FieldCount)
        throw RecordError(QStringLiteral("A relay record has %1 fields, not %2.")
                              .arg(FieldCount)
                              .arg(values.size()));
    QVariantList stored;
    stored.reserve(FieldCount);
    for (int f = 0; f < FieldCount; ++f)
        stored << (f < values.size() ? toStorage(f, values[f]) : QVariant());
    prepareWrite();

    if (!insertStatement_) {
        QStringList marks;
        for (int f = 0; f < FieldCount; ++f)
            marks << QStringLiteral("?");
        insertStatement_ = std::make_unique<SqliteStatement>(
            connection(),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(TableName), columnList(), marks.join(QLatin1Char(','))));
    }
    for (int f = 0; f < FieldCount; ++f)
        insertStatement_->bind(f, stored[f]);
    insertStatement_->step();
    const qint64 rowid = insertStatement_->lastInsertRowid();
    insertStatement_->reset();
    notifyChanged();
    return rowid;
}

void RelayDatabase::update(qint64 rowid, const QList<QPair<int, QVariant>>& changes)
{
    if (changes.isEmpty())
        return;
    QList<int> fields;
    QVariantList stored;
    for (const auto& [field, value] : changes) {
        fields << field;
        stored << toStorage(field, value);
    }
    prepareWrite();
    // An Overwrite import changes the same fields of record after record: the statement for
    // the last set of fields is kept.
    if (!updateStatement_ || updateFields_ != fields) {
        QStringList sets;
        for (int field : fields)
            sets << quoted(field) + QStringLiteral(" = ?");
        updateStatement_ = std::make_unique<SqliteStatement>(
            connection(), QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                              .arg(QLatin1String(TableName), sets.join(QLatin1String(", "))));
        updateFields_ = fields;
    }
    for (int i = 0; i < stored.size(); ++i)
        updateStatement_->bind(i, stored[i]);
    updateStatement_->bind(int(stored.size()), rowid);
    updateStatement_->step();
    updateStatement_->reset();
    notifyChanged();
}

bool RelayDatabase::updateAsRead(const RelayRecord& read,
                                 const QList<QPair<int, QVariant>>& changes)
{
    if (changes.isEmpty())
        return true;
    QStringList sets;
    QVariantList stored;
    for (const auto& [field, value] : changes) {
        sets << quoted(field) + QStringLiteral(" = ?");
        stored << toStorage(field, value);
    }
    return writeAsRead(QStringLiteral("UPDATE %1 SET %2")
                           .arg(QLatin1String(TableName), sets.join(QLatin1String(", "))),
                       stored, read);
}

bool RelayDatabase::removeAsRead(const RelayRecord& read)
{
    return writeAsRead(QStringLiteral("DELETE FROM %1").arg(QLatin1String(TableName)), {}, read);
}

bool RelayDatabase::writeAsRead(const QString& sql, const QVariantList& values,
                                const RelayRecord& read)
{
    if (read.rowid < 0)
        return false;
    prepareWrite();
    // Posts and deletes are one at a time: the statement is made for each.
    // The row as stored, not as read: text that is not valid UTF-8 reads back changed.
    SqliteStatement q(connection(), sql + QStringLiteral(" WHERE rowid = ? AND ") + rowDigest() +
                                        QStringLiteral(" = ?"));
    int i = 0;
    for (const QVariant& v : values)
        q.bind(i++, v);
    q.bind(i++, read.rowid);
    q.bind(i, read.digest);
    q.step();
    const bool changedRow = q.changes() == 1;
    // A refusal means that another program changed the table: the lists show it afresh.
    notifyChanged();
    return changedRow;
}

RelayRecord RelayDatabase::record(qint64 rowid) const
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid, %1, %2 FROM %3 WHERE rowid = ?")
                  .arg(columnList(), rowDigest(), QLatin1String(TableName)));
    q.addBindValue(rowid);
    if (!q.exec())
        throw RecordError(failureOf(q));
    RelayRecord r;
    if (q.next()) {
        r.rowid = q.value(0).toLongLong();
        for (int f = 0; f < FieldCount; ++f)
            r.values[f] = q.value(f + 1);
        r.digest = q.value(FieldCount + 1).toByteArray();
    }
    return r;
}

qint64 RelayDatabase::rowidOfStamp(const QDateTime& stamp) const
{
    auto* self = const_cast<RelayDatabase*>(this);
    // Equal stamps stand in the index in rowid order: the newest is read first.
    if (!stampStatement_)
        self->stampStatement_ = std::make_unique<SqliteStatement>(
            connection(),
            QStringLiteral(
                "SELECT rowid FROM %1 WHERE R_LastUpdate = ? ORDER BY rowid DESC LIMIT 1")
                .arg(QLatin1String(TableName)));
    stampStatement_->bind(0, stampText(stamp));
    const qint64 rowid = stampStatement_->step() ? stampStatement_->column(0).toLongLong() : -1;
    stampStatement_->reset();
    return rowid;
}

bool RelayDatabase::stampExists(const QDateTime& stamp) const
{
    return rowidOfStamp(stamp) >= 0;
}

QDateTime RelayDatabase::uniqueStamp(QDateTime wanted) const
{
    while (stampExists(wanted))
        wanted = wanted.addMSecs(1);
    return wanted;
}

int RelayDatabase::count(const RecordQuery& query) const
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(TableName)) +
              query.where());
    for (const QVariant& v : query.bindings())
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        throw RecordError(failureOf(q));
    return q.value(0).toInt();
}

std::unique_ptr<QSqlQuery> RelayDatabase::select(const RecordQuery& query,
                                                 const QList<int>& columns) const
{
    auto q = std::make_unique<QSqlQuery>(connection());
    q->setForwardOnly(true);
    QString sql = query.sql();
    if (!columns.isEmpty()) {
        QStringList names;
        for (int f : columns)
            names << quoted(f);
        sql = QStringLiteral("SELECT rowid, %1 FROM %2")
                  .arg(names.join(QLatin1String(", ")), QLatin1String(TableName)) +
              query.where() + query.orderBy();
    }
    if (!q->prepare(sql))
        throw RecordError(failureOf(*q));
    for (const QVariant& v : query.bindings())
        q->addBindValue(v);
    if (!q->exec())
        throw RecordError(failureOf(*q));
    return q;
}

void RelayDatabase::forEach(const RecordQuery& query,
                            const std::function<bool(const RelayRecord&)>& visit) const
{
    // Read on SQLite itself: an export reads every field of every record, and a QVariant per
    // value through the Qt SQL layer costs more than SQLite's own work.
    SqliteStatement q(connection(), query.sql());
    const QVariantList bindings = query.bindings();
    for (int i = 0; i < bindings.size(); ++i)
        q.bind(i, bindings[i]);
    RelayRecord r;
    while (q.step()) {
        r.rowid = q.column(0).toLongLong();
        for (int f = 0; f < FieldCount; ++f)
            r.values[f] = q.column(f + 1);
        if (!visit(r))
            break;
    }
}

void RelayDatabase::prepareWrite()
{
    if (transactionDepth_ == 0)
        emit aboutToWrite();
}

void RelayDatabase::notifyChanged()
{
    if (transactionDepth_ > 0)
        changedInTransaction_ = true;
    else
        emit changed();
}

// --- Transaction -----------------------------------------------------------------------------

RelayDatabase::Transaction::Transaction(RelayDatabase& db) : db_(db)
{
    db_.prepareWrite();
    if (db_.transactionDepth_++ == 0) {
        db_.changedInTransaction_ = false;
        db_.doomed_ = false;
        // The write lock is taken here, not at the first write: SQLite waits out another
        // writer's lock (the busy time-out) only while this connection has read nothing yet,
        // and a free-stamp look-up followed by its insert is atomic only under the lock.
        QSqlQuery begin(db_.connection());
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            --db_.transactionDepth_;
            throw RecordError(db_.failureOf(begin));
        }
    }
}

void RelayDatabase::endTransaction(bool store)
{
    QSqlQuery end(connection());
    if (store && end.exec(QStringLiteral("COMMIT"))) {
        if (changedInTransaction_)
            emit changed();
        return;
    }
    const QString why = store ? failureOf(end) : QString();
    if (isOpen())
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
    emit changed();
    if (store)
        throw RecordError(why);
}

void RelayDatabase::Transaction::commit()
{
    if (!open_)
        return;
    open_ = false;
    if (--db_.transactionDepth_ > 0)
        return;
    if (db_.doomed_) {
        db_.endTransaction(false);
        throw RecordError(QStringLiteral("Nothing was stored: a part of the change failed."));
    }
    db_.endTransaction(true);
}

RelayDatabase::Transaction::~Transaction()
{
    if (!open_)
        return;
    // A nested scope that fails takes the whole transaction down with it.
    if (--db_.transactionDepth_ > 0) {
        db_.doomed_ = true;
        return;
    }
    db_.endTransaction(false);
}

} // namespace records
