// A statement prepared once on the SQLite handle under a Qt SQL connection. Writing a record
// binds 102 values; QSqlQuery makes a placeholder name and a list entry for every value bound,
// which costs more than SQLite's own work on the row when an import writes thousands of records.
// The statement takes part in the connection's transactions like any query on it.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace records {

// The SQLite connection under an open Qt SQL connection; throws RecordError when there is none.
sqlite3* sqliteHandle(const QSqlDatabase& db);

class SqliteStatement {
public:
    // Prepares `sql` (constant text) on the open SQLite connection `db`; throws RecordError.
    SqliteStatement(const QSqlDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds a stored value (see toStorage) to parameter `index` (0-based): NULL, an integer, a
    // double, a blob (QByteArray, as another program may have stored one), or text (any other
    // kind as its text). Every parameter is bound again before each
    // run; a text stays with the statement until its parameter is bound again.
    void bind(int index, const QVariant& value);
    // Runs the statement; true when it gives a row (a SELECT), false when it is done. Throws
    // RecordError when SQLite fails.
    bool step();
    // Makes the statement ready to run again.
    void reset();
    qint64 lastInsertRowid() const;
    // Rows the last run inserted, changed or deleted.
    int changes() const;
    // Column `index` (0-based) of the row `step` gave: NULL, an integer, a double or text.
    QVariant column(int index) const;

private:
    // The user's text for the failure SQLite reported with `code` (see failureText).
    QString failure(int code) const;
    [[noreturn]] void fail() const;

    sqlite3* db_ = nullptr;
    QString file_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<QByteArray> texts_; // the bound texts and blobs, which SQLite reads in place
};

} // namespace records
