// The relay record database: one SQLite file holding table "Relay10" (see fields.h). This is the
// one place that knows the schema, the storage of each kind and the record-list queries; ZkFront
// and RecMigrate both go through it. All SQL is constant text; values are bound parameters.
//
// Storage of the kinds:
//   date-time  TEXT "yyyy-MM-dd HH:mm:ss.zzz" (sorts and compares exactly; indexed)
//   text       TEXT as given
//   number     TEXT: the decimal text it was written with ("0.50" reads back as "0.50"),
//              checked to be a decimal number (no blank or line break) on every write
//   Boolean    INTEGER 0/1; shown and exported as "True"/"False"
// An empty value is stored as NULL and reads back as "".
#pragma once

#include "dialogs.h"
#include "fields.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace records {

class SqliteStatement;

inline constexpr const char* DatabaseFileName = "Relay10.sqlite";
inline constexpr const char* TableName = "Relay10";
// The index on the stamps, which every look-up by date or stamp uses.
inline constexpr const char* StampIndexName = "Relay10_LastUpdate";
inline constexpr int SchemaVersion = 1;
// The stored form of a date-time.
inline constexpr const char* StampFormat = "yyyy-MM-dd HH:mm:ss.zzz";
// How long a read or write waits for another program's lock on the file.
inline constexpr int DefaultBusyTimeoutMs = 10000;
// What the user is told when another program held the write lock past the busy time-out.
inline constexpr const char* AnotherProgramWritingText =
    "Another program is writing to the record database: nothing was stored or changed. Try "
    "again once it has finished.";

// A database failure or a value that its field cannot take. The message is for the user.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The user's text for a failure SQLite reported on the database `file` with `code` (a primary or
// extended result code), `engineText` and `systemError` (the errno of the system call that
// failed, 0 when none did): every failure of the database passes here, so each cause (a full
// disk, a file that cannot be read or written, a lock held by another program) reads the same
// whichever read or write met it, and names the file.
QString failureText(const QString& file, int code, const QString& engineText, int systemError);

// Checks a value for its field and gives its stored form; throws RecordError naming the field
// and the value when the field cannot take it. Accepted:
//   date-time: a QDateTime, or text "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
//              "yyyy-MM-ddTHH:mm:ss[.zzz]", "yyyy-MM-dd"
//   number:    decimal text ("-3", "0.50", "1.04999995231628", "1e-5"), an integer, or a double
//              (stored as its shortest round-trip text)
//   Boolean:   a bool, or "True"/"False" in any letter case
//   text:      any text
// A null QVariant or an empty text gives NULL for every kind.
QVariant toStorage(int field, const QVariant& value);
// The text a stored value shows: "" for NULL, "True"/"False", the stamp text, the number text.
QString displayText(int field, const QVariant& stored);
// Date-time of a stamp text (invalid when it is none).
QDateTime parseStamp(const QString& text);
// The stored form of a date-time: its date and time of day as they read, in StampFormat.
QString stampText(const QDateTime& t);

// One row of the table as stored, with its SQLite rowid.
struct RelayRecord {
    qint64 rowid = -1;
    std::array<QVariant, FieldCount> values; // stored forms
    // The row as stored (see row_digest.h), which a post or delete compares; record() gives it.
    QByteArray digest;

    QString text(int field) const { return displayText(field, values[field]); }
    QString text(const QString& name) const { return text(indexOf(name)); }
    bool boolean(const QString& name) const { return values[indexOf(name)].toInt() != 0; }
    QDateTime stamp() const { return parseStamp(values[0].toString()); }
};

// Which records the list shows, and in which order (the query dialog's choices).
struct RecordQuery {
    enum class Kind { All, SerialNumber, Description, DateRange };
    Kind kind = Kind::All;
    QString pattern;    // SerialNumber: LIKE pattern as typed; Description: text to contain
    QDate date1, date2; // DateRange: both taken at 00:00, both included
    bool ascending = false;

    static RecordQuery all(bool ascending = false)
    {
        RecordQuery q;
        q.ascending = ascending;
        return q;
    }
    static RecordQuery serialNumber(const QString& pattern, bool ascending = false)
    {
        RecordQuery q = all(ascending);
        q.kind = Kind::SerialNumber;
        q.pattern = pattern;
        return q;
    }
    static RecordQuery description(const QString& text, bool ascending = false)
    {
        RecordQuery q = all(ascending);
        q.kind = Kind::Description;
        q.pattern = text;
        return q;
    }
    static RecordQuery dateRange(QDate from, QDate to, bool ascending = false)
    {
        RecordQuery q = all(ascending);
        q.kind = Kind::DateRange;
        q.date1 = from;
        q.date2 = to;
        return q;
    }

    // The statement (constant text) and its bound values, in order.
    QString sql() const;
    QVariantList bindings() const;
    // The condition alone (" WHERE ..." or empty) and the order (" ORDER BY ...").
    QString where() const;
    QString orderBy() const;
};

class RelayDatabase : public QObject {
    Q_OBJECT
public:
    enum class OpenMode {
        CreateIfMissing, // folder, file and table are created when missing
        ExistingOnly     // the file must exist and hold a relay record table
    };

    // Each instance has its own connection; the name must be unique in the process.
    explicit RelayDatabase(const QString& connectionName = QStringLiteral("ZKDir10DB"),
                           QObject* parent = nullptr);
    ~RelayDatabase() override;

    // Opens the file in WAL mode with a busy time-out, so two programs may write it at once.
    // Opening the file already open does nothing. Throws RecordError with the reason.
    void open(const QString& filePath, OpenMode mode = OpenMode::CreateIfMissing);
    // How long every read and write (and the switch of a rollback-journal file to WAL) waits
    // for another program's lock; DefaultBusyTimeoutMs unless set. Applies at once when open.
    void setBusyTimeout(int milliseconds);
    void close();
    bool isOpen() const;
    QString filePath() const { return path_; }
    QSqlDatabase connection() const;

    // Appends one record; values[i] goes to field i (a shorter list leaves the rest empty).
    // Every value is checked first: nothing is stored when one is refused. Returns the rowid.
    qint64 insert(const QVariantList& values);
    // Changes the given fields of one record (field index -> value), checked as insert does.
    // For a writer that found the rowid inside its own transaction (the Overwrite import):
    // nothing else can have changed the row since.
    void update(qint64 rowid, const QList<QPair<int, QVariant>>& changes);
    // Changes the given fields of `read`, a record as record() gave it, checked as insert
    // does, only while its row still holds exactly what was read: the comparison and the write
    // are one statement. False when another program changed or deleted the record meanwhile (a
    // new record may have taken its rowid): nothing is stored, and the record lists re-run.
    bool updateAsRead(const RelayRecord& read, const QList<QPair<int, QVariant>>& changes);
    // Deletes `read` on the same terms; false when nothing was deleted.
    bool removeAsRead(const RelayRecord& read);
    RelayRecord record(qint64 rowid) const;

    // The rowid of the record holding exactly this stamp, the newest one when several do; -1
    // when none does. An indexed look-up.
    qint64 rowidOfStamp(const QDateTime& stamp) const;
    // True when a record holds exactly this stamp (an indexed look-up).
    bool stampExists(const QDateTime& stamp) const;
    // `wanted` moved on by one millisecond while a record holds it. Free only as long as the
    // caller's write transaction lasts (see Transaction).
    QDateTime uniqueStamp(QDateTime wanted) const;
    // Number of records the query lists.
    int count(const RecordQuery& query) const;
    // A forward-only statement of the query, executed: with `columns` empty, the rowid and all
    // fields; otherwise the rowid and the given fields (for lists that read lazily).
    std::unique_ptr<QSqlQuery> select(const RecordQuery& query,
                                      const QList<int>& columns = {}) const;
    // Reads every record the query lists, in its order, without holding them all; `visit`
    // returns false to stop early.
    void forEach(const RecordQuery& query,
                 const std::function<bool(const RelayRecord&)>& visit) const;

    // Writes that belong together: begin, then commit or rollback. The destructor of an
    // uncommitted Transaction rolls back. Beginning takes the file's write lock (waiting up to
    // the busy time-out while another program holds it), so what is read inside the
    // transaction stays true until its commit. While a Transaction lives, posted boxes wait: a
    // box opened by the event loop that an import's progress runs would keep the write lock,
    // and every other program's write would fail, for as long as it stands.
    class Transaction {
    public:
        explicit Transaction(RelayDatabase& db);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        suite::Dialogs::HoldPosted holdBoxes_; // first made, last ended: outlasts the lock
        RelayDatabase& db_;
        bool open_ = true;
    };

signals:
    // Before the connection closes: record lists let go of their statements.
    void aboutToClose();
    // Before a write outside a transaction and before a transaction begins: record lists let go
    // of a statement they read part of. Its read would hold this connection on the file as it
    // was, and once another program has written since, SQLite refuses this connection the write
    // lock at once ("database is locked") instead of waiting for it.
    void aboutToWrite();
    // After every change of the table (insert, update, remove outside a transaction, a
    // committed transaction) and after a rolled-back one: record lists re-run.
    void changed();

private:
    enum class SchemaState {
        Empty,   // the file holds no table or index at all
        Partial, // some, but not the relay table, its index and the schema version together
        Complete
    };
    SchemaState schemaState() const;
    int schemaVersion() const; // the file's PRAGMA user_version
    // Makes what is missing of the schema, as the file holds it under the write lock; a file
    // that holds it all is only read.
    void createSchema();
    void checkSchema();
    void exec(const QString& sql);
    // The user's text for the failure `q` met (see failureText).
    QString failureOf(const QSqlQuery& q) const;
    void switchToWal();
    // Runs `sql` (SET ... or nothing) on `read`'s row while it holds what was read, with
    // `values` bound first; true when it changed the row.
    bool writeAsRead(const QString& sql, const QVariantList& values, const RelayRecord& read);
    void notifyChanged();
    void prepareWrite(); // aboutToWrite, unless a transaction holds the lock already
    // Commits (store) or rolls back the outermost transaction and tells the record lists.
    // Throws RecordError when the commit fails; the transaction is then rolled back.
    void endTransaction(bool store);

    QString name_;
    QString path_;
    int busyTimeoutMs_ = DefaultBusyTimeoutMs;
    // Prepared once per connection, on SQLite itself: an import writes and probes many records.
    std::unique_ptr<SqliteStatement> insertStatement_;
    std::unique_ptr<SqliteStatement> stampStatement_;
    std::unique_ptr<SqliteStatement> updateStatement_;
    QList<int> updateFields_; // the fields updateStatement_ sets, in order
    int transactionDepth_ = 0;
    bool changedInTransaction_ = false;
    bool doomed_ = false; // a nested scope failed: the outer commit must not store the rest
};

} // namespace records
