/*
 * Wraps a raw sqlite3 statement reached through the Qt SQL driver's handle. The constructor
 * prepares it, and bind keeps texts and blobs in per-parameter buffers that SQLite reads without
 * copying. Step runs the statement and turns errors into RecordError, and column reads results
 * back as QVariant. Bind every parameter, step, then call reset before binding for the next run.
 */
#include "sqlite_statement.h"

#include "relay_database.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace records {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* h = nullptr;
    // The driver reports its handle as a QVariant whose type name is "sqlite3*". Any other driver,
    // or a closed connection, leaves h null and throws.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        throw RecordError(QStringLiteral("The relay record database is not open."));
    return h;
}

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql)
    : db_(sqliteHandle(db)), file_(db.databaseName())
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
        fail();
    // There is one buffer per parameter, sized from the prepared SQL, so bind's index must be
    // below the parameter count, or texts_.at throws std::out_of_range.
    texts_.resize(size_t(sqlite3_bind_parameter_count(stmt_)));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

QString SqliteStatement::failure(int code) const
{
    return failureText(file_, code, QString::fromUtf8(sqlite3_errmsg(db_)),
                       sqlite3_system_errno(db_));
}

void SqliteStatement::fail() const
{
    throw RecordError(failure(sqlite3_extended_errcode(db_)));
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // A null QVariant binds NULL whatever its type id.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(stmt_, index + 1);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(stmt_, index + 1, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(stmt_, index + 1, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        QByteArray& blob = texts_.at(size_t(index));
        blob = value.toByteArray();
        // With SQLITE_STATIC, SQLite keeps a pointer into texts_, so the buffer must outlive the
        // run. It is replaced only when this index is bound again.
        rc = sqlite3_bind_blob(stmt_, index + 1, blob.constData(), int(blob.size()), SQLITE_STATIC);
        break;
    }
    default: {
        QByteArray& text = texts_.at(size_t(index));
        text = value.toString().toUtf8();
        rc = sqlite3_bind_text(stmt_, index + 1, text.constData(), int(text.size()), SQLITE_STATIC);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail();
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is taken before the reset, which could change the connection's error state.
    const QString message = failure(rc);
    sqlite3_reset(stmt_);
    throw RecordError(message);
}

void SqliteStatement::reset()
{
    sqlite3_reset(stmt_);
}

qint64 SqliteStatement::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

int SqliteStatement::changes() const
{
    return sqlite3_changes(db_);
}

QVariant SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, index);
    default:
        break;
    }
    // Blobs also come back through sqlite3_column_text, so they are read as UTF-8 text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index));
}

} // namespace records
