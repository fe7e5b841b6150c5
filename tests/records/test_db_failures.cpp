// What the record database says when the disk under it fails: a full disk and a disk that
// cannot be written, met while a file is made, while it changes to WAL, and while records are
// written. A VFS over the system's own fails every write once armed, as such a disk does. And what
// it says when the file's name stands for something other than a file.
#include "common/pipe_release.h"
#include "db/relay_database.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <functional>

using namespace records;

namespace {

// The default VFS for as long as it lives: the system's own, whose writes fail with `code` and
// set errno to `error` while armed.
class FailingWrites {
public:
    FailingWrites()
    {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "failing-writes";
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pNext = nullptr;
        vfs_.xOpen = open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingWrites()
    {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    static void arm(int code, int error)
    {
        code_ = code;
        error_ = error;
    }
    static void disarm() { arm(SQLITE_OK, 0); }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real; // the system's file, in the same allocation after this
    };
    static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = real_->xOpen(real_, name, f->real, flags, outFlags);
        file->pMethods = f->real->pMethods ? &methods_ : nullptr;
        return rc;
    }

    static int write(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset)
    {
        if (code_ != SQLITE_OK) {
            errno = error_;
            return code_;
        }
        return realOf(f)->pMethods->xWrite(realOf(f), data, n, offset);
    }

    static inline sqlite3_vfs* real_ = nullptr;
    static inline int code_ = SQLITE_OK;
    static inline int error_ = 0;
    sqlite3_vfs vfs_{};
    // Every method but xWrite is the system file's own.
    static inline const sqlite3_io_methods methods_{
        3,
        [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); },
        [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
            return realOf(f)->pMethods->xRead(realOf(f), p, n, o);
        },
        write,
        [](sqlite3_file* f, sqlite3_int64 size) {
            return realOf(f)->pMethods->xTruncate(realOf(f), size);
        },
        [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) {
            return realOf(f)->pMethods->xFileSize(realOf(f), size);
        },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
        [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
        [](sqlite3_file* f, int* out) {
            return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
        },
        [](sqlite3_file* f, int op, void* arg) {
            return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
        },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
        [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
            return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, p);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
        },
        [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
        [](sqlite3_file* f, int deleteFlag) {
            return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
        },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return realOf(f)->pMethods->xFetch(realOf(f), o, n, p);
        },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return realOf(f)->pMethods->xUnfetch(realOf(f), o, p);
        }};
};

QVariantList rec(int i)
{
    QVariantList v(FieldCount);
    v[0] = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i);
    v[1] = QStringLiteral("SN%1").arg(i);
    v[3] = QString(200, QLatin1Char('d'));
    return v;
}

// The records the file holds, read once the disk works again.
int storedRecords(const QString& file)
{
    RelayDatabase check(QStringLiteral("check"));
    check.open(file, RelayDatabase::OpenMode::ExistingOnly);
    return check.count({});
}

// A full disk and a disk that fails, each with the words the user must read.
struct Failure {
    const char* name;
    int code;
    int error;
    QString cause;
};

const Failure failures[] = {
    {"full disk", SQLITE_FULL, ENOSPC, QStringLiteral("the disk that holds it is full")},
    {"write error", SQLITE_IOERR_WRITE, EIO, QStringLiteral("cannot be read or written")}};
// A full disk that SQLite reports as an I/O error, with the system's reason.
const Failure fullDiskAsIoError{"full disk as an I/O error", SQLITE_IOERR_WRITE, ENOSPC,
                                QStringLiteral("the disk that holds it is full")};

class DiskFailure : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { FailingWrites::disarm(); }

    // The failure `act` reported while writes failed as `f` says; "" when it reported none.
    static QString reported(const Failure& f, const std::function<void()>& act)
    {
        FailingWrites::arm(f.code, f.error);
        QString message;
        try {
            act();
        } catch (const RecordError& e) {
            message = e.message();
        }
        FailingWrites::disarm();
        return message;
    }
    static void expectNamesFileAndCause(const QString& message, const QString& file,
                                        const Failure& f)
    {
        EXPECT_TRUE(message.contains(file)) << qPrintable(message);
        EXPECT_TRUE(message.contains(f.cause)) << qPrintable(message);
        EXPECT_FALSE(message.contains(QLatin1String("not a relay record database")))
            << qPrintable(message);
    }

    FailingWrites vfs;
    QTemporaryDir dir;
};

} // namespace

TEST_F(DiskFailure, OpeningSaysTheDiskAndStoresNothing)
{
    for (const Failure& f : {failures[0], failures[1], fullDiskAsIoError}) {
        SCOPED_TRACE(f.name);
        // A file made by the open itself, and a file in rollback-journal mode that another
        // SQLite program made, which the open changes to WAL.
        const QString made = dir.filePath(QStringLiteral("%1 new.sqlite").arg(f.name));
        const QString journal = dir.filePath(QStringLiteral("%1 journal.sqlite").arg(f.name));
        {
            RelayDatabase db(QStringLiteral("journal"));
            db.open(journal);
            db.insert(rec(1));
            QSqlQuery q(db.connection());
            ASSERT_TRUE(q.exec("PRAGMA journal_mode=DELETE"));
        }
        for (const QString& file : {made, journal}) {
            RelayDatabase db(QStringLiteral("opening"));
            expectNamesFileAndCause(reported(f, [&] { db.open(file); }), file, f);
            EXPECT_FALSE(db.isOpen());
        }
        EXPECT_EQ(storedRecords(journal), 1);
        RelayDatabase db(QStringLiteral("made"));
        EXPECT_NO_THROW(db.open(made)); // the disk works again: the file is made whole
    }
}

TEST_F(DiskFailure, WritingRecordsSaysTheDiskAndStoresNothing)
{
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        const QString file = dir.filePath(QStringLiteral("%1.sqlite").arg(f.code));
        RelayDatabase db(QStringLiteral("writing"));
        db.open(file);
        db.insert(rec(0));
        // One record on its own, and an import whose disk fills after its first 500 records.
        expectNamesFileAndCause(reported(f, [&] { db.insert(rec(1)); }), file, f);
        FailingWrites::disarm();
        QString message;
        try {
            RelayDatabase::Transaction t(db);
            for (int i = 1; i <= 2000; ++i) {
                if (i == 500)
                    FailingWrites::arm(f.code, f.error);
                db.insert(rec(i));
            }
            t.commit();
        } catch (const RecordError& e) {
            message = e.message();
        }
        FailingWrites::disarm();
        expectNamesFileAndCause(message, file, f);
        EXPECT_EQ(storedRecords(file), 1);
    }
}

// A named pipe in the database file's place is said as what it is, at once, by every opener (a
// save, the database window, RecMigrate's destination), and the pipe stays.
TEST(OpenDatabase, ANamedPipeIsRefusedAtOnceAndStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QLatin1String(DatabaseFileName));
    ASSERT_TRUE(suite::test::makePipe(pipe));
    for (const auto mode :
         {RelayDatabase::OpenMode::CreateIfMissing, RelayDatabase::OpenMode::ExistingOnly}) {
        suite::test::PipeRelease release(pipe, 3);
        RelayDatabase db(QStringLiteral("pipe"));
        QString message;
        try {
            db.open(pipe, mode);
        } catch (const RecordError& e) {
            message = e.message();
        }
        release.stop();
        EXPECT_FALSE(release.released()) << "the open waited for a writer";
        EXPECT_TRUE(message.contains(pipe) && message.contains(QLatin1String("named pipe")))
            << qPrintable(message);
        EXPECT_FALSE(db.isOpen());
        EXPECT_TRUE(suite::test::isPipe(pipe));
    }
}
