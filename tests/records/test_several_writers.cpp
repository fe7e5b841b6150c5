// Several programs writing one record file at once: a write waits for another program's lock,
// saves made at the same moment keep their stamps unique, and a list that is read in part does
// not keep its connection from writing. The other programs are forked
// children with connections of their own.
#include "db/record_list.h"
#include "db/relay_database.h"
#include "logic/save_values.h"
#include "print_texts.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace records;

namespace {

QVariantList recordAt(const QDateTime& stamp, const QString& serNo)
{
    QVariantList v(FieldCount);
    v[0] = stamp;
    v[1] = serNo;
    return v;
}

// Runs `work` in a child process with a connection of its own; the child's exit code is 0 when
// `work` returned true without throwing.
pid_t startWriter(const QString& file, int n, const std::function<bool(RelayDatabase&)>& work)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    bool ok = false;
    try {
        RelayDatabase db(QStringLiteral("writer%1").arg(n));
        db.open(file, RelayDatabase::OpenMode::ExistingOnly);
        ok = work(db);
    } catch (const RecordError& e) {
        fprintf(stderr, "writer %d: %s\n", n, e.what());
    }
    _exit(ok ? 0 : 1);
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class SeveralWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("Relay10.sqlite"));
        RelayDatabase create(QStringLiteral("create"));
        create.open(file);
    }
    QTemporaryDir dir;
    QString file;
};

} // namespace

TEST_F(SeveralWriters, WriteWaitsForAnotherProgramsLockAndThenStores)
{
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7));
    const pid_t holder = startWriter(file, 1, [&](RelayDatabase& db) {
        RelayDatabase::Transaction t(db);
        db.insert(recordAt(stamp, QStringLiteral("holder")));
        const char byte = 'L';
        if (write(locked[1], &byte, 1) != 1)
            return false;
        usleep(1500 * 1000);
        t.commit();
        return true;
    });
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);

    // What a migration or an Overwrite import does: look a stamp up, then write.
    RelayDatabase db(QStringLiteral("waiting"));
    db.open(file, RelayDatabase::OpenMode::ExistingOnly);
    QElapsedTimer waited;
    waited.start();
    {
        RelayDatabase::Transaction t(db);
        const QDateTime free = db.uniqueStamp(stamp);
        db.insert(recordAt(free, QStringLiteral("waiting")));
        t.commit();
    }
    EXPECT_GE(waited.elapsed(), 1000);
    EXPECT_EQ(exitCodeOf(holder), 0);
    EXPECT_EQ(db.count({}), 2);
    // The look-up ran under the lock, after the holder's commit.
    EXPECT_TRUE(db.stampExists(stamp.addMSecs(1)));
    close(locked[0]);
    close(locked[1]);
}

TEST_F(SeveralWriters, OpeningWaitsForNoOtherProgramsLock)
{
    // The holder keeps its write lock until this side has opened the file, or gives up after
    // 20 s: an open that waited for the lock would fail after the 10 s busy time-out.
    int locked[2];
    int opened[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(opened), 0);
    fcntl(opened[0], F_SETFL, O_NONBLOCK); // the holder polls it
    const pid_t holder = startWriter(file, 1, [&](RelayDatabase& db) {
        RelayDatabase::Transaction t(db);
        db.insert(recordAt(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QStringLiteral("holder")));
        char byte = 'L';
        if (write(locked[1], &byte, 1) != 1)
            return false;
        for (int i = 0; i < 200 && read(opened[0], &byte, 1) != 1; ++i)
            usleep(100 * 1000);
        t.commit();
        return true;
    });
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);

    RelayDatabase db(QStringLiteral("opening"));
    EXPECT_NO_THROW(db.open(file)); // as the database window and the save dialog open it
    EXPECT_TRUE(db.isOpen());
    byte = 'O';
    EXPECT_EQ(write(opened[1], &byte, 1), 1);
    EXPECT_EQ(exitCodeOf(holder), 0);
    for (int fd : {locked[0], locked[1], opened[0], opened[1]})
        close(fd);
}

TEST_F(SeveralWriters, RollbackJournalFileWaitsForAnotherProgramsWriteAndOpensInWal)
{
    // A file that another SQLite program made or converted.
    {
        QSqlDatabase convert =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("convert"));
        convert.setDatabaseName(file);
        ASSERT_TRUE(convert.open());
        QSqlQuery q(convert);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next());
        ASSERT_EQ(q.value(0).toString(), QStringLiteral("delete"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("convert"));

    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The other program: a write transaction held for 1.5 s.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(file);
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
        QSqlQuery q(other);
        const bool ok = other.open() && q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                        q.exec(QStringLiteral("INSERT INTO Relay10 (R_SerNo) VALUES ('other')"));
        const char byte = ok ? 'L' : 'F';
        if (write(locked[1], &byte, 1) != 1 || !ok)
            _exit(1);
        usleep(1500 * 1000);
        _exit(q.exec(QStringLiteral("COMMIT")) ? 0 : 2);
    }
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'L');

    RelayDatabase db(QStringLiteral("opening"));
    QElapsedTimer waited;
    waited.start();
    try {
        db.open(file); // as the database window and the save dialog open it
    } catch (const RecordError& e) {
        ADD_FAILURE() << "after " << waited.elapsed() << " ms: " << e.what();
    }
    EXPECT_GE(waited.elapsed(), 1000);
    EXPECT_EQ(exitCodeOf(holder), 0);
    ASSERT_TRUE(db.isOpen());
    QSqlQuery mode(db.connection());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    mode.finish();
    EXPECT_EQ(db.count(RecordQuery::serialNumber(QStringLiteral("other"))), 1);
    close(locked[0]);
    close(locked[1]);
}

TEST_F(SeveralWriters, SavesAtTheSameMomentKeepTheirStampsUnique)
{
    constexpr int Writers = 3;
    constexpr int Saves = 150;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    const QDateTime wanted(QDate(2024, 3, 5), QTime(14, 7));
    pid_t writers[Writers];
    for (int n = 0; n < Writers; ++n) {
        writers[n] = startWriter(file, n, [&](RelayDatabase& db) {
            close(start[1]);
            char byte;
            (void)!read(start[0], &byte, 1); // returns when the parent closes its end: go
            for (int i = 0; i < Saves; ++i)
                saveRecord(db, recordAt(wanted, QStringLiteral("W%1").arg(n)));
            return true;
        });
        ASSERT_GT(writers[n], 0);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : writers)
        EXPECT_EQ(exitCodeOf(pid), 0);

    RelayDatabase db(QStringLiteral("check"));
    db.open(file, RelayDatabase::OpenMode::ExistingOnly);
    QSet<QString> stamps;
    int records = 0;
    db.forEach({}, [&](const RelayRecord& r) {
        stamps.insert(r.text(0));
        ++records;
        return true;
    });
    EXPECT_EQ(records, Writers * Saves);
    EXPECT_EQ(stamps.size(), Writers * Saves);
}

// The first saves of three programs into a file that none has made yet: whichever makes the
// tables, the others open the file as it then is and store their records.
TEST(FirstSaves, IntoAFileNoneHasMadeStoreEverySave)
{
    constexpr int Savers = 3;
    constexpr int Rounds = 150;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess savers[Savers];
    for (QProcess& saver : savers) {
        saver.start(QStringLiteral(SAVER_PROCESS_PATH), {});
        ASSERT_TRUE(saver.waitForStarted()) << qPrintable(saver.errorString());
    }
    QStringList failures;
    for (int round = 0; round < Rounds; ++round) {
        const QString file = dir.filePath(QStringLiteral("%1/Relay10.sqlite").arg(round));
        // Each saver starts a little after the one before, by a step that grows over the
        // rounds: a saver that reads the file while another makes its tables is what goes
        // wrong, and starting all at once has every saver read an empty file.
        for (QProcess& saver : savers) {
            saver.write(file.toUtf8() + '\n');
            ASSERT_TRUE(saver.waitForBytesWritten());
            usleep(useconds_t(round % 50) * 40);
        }
        for (QProcess& saver : savers) {
            while (!saver.canReadLine())
                ASSERT_TRUE(saver.waitForReadyRead(30000)) << "round " << round;
            const QString answer = QString::fromUtf8(saver.readLine()).trimmed();
            if (answer != QLatin1String("stored"))
                failures << QStringLiteral("round %1: %2").arg(round).arg(answer);
        }
    }
    for (QProcess& saver : savers) {
        saver.closeWriteChannel();
        EXPECT_TRUE(saver.waitForFinished());
    }
    EXPECT_TRUE(failures.isEmpty())
        << failures.size() << " of " << Rounds * Savers << " saves failed:\n"
        << qPrintable(failures.join(u'\n'));
    for (int round = 0; round < Rounds; ++round) {
        RelayDatabase db(QStringLiteral("check"));
        db.open(dir.filePath(QStringLiteral("%1/Relay10.sqlite").arg(round)),
                RelayDatabase::OpenMode::ExistingOnly);
        ASSERT_EQ(db.count({}), Savers) << "round " << round;
    }
}

TEST_F(SeveralWriters, OpenListDoesNotStopTheNextWrite)
{
    RelayDatabase db(QStringLiteral("list"));
    db.open(file, RelayDatabase::OpenMode::ExistingOnly);
    {
        RelayDatabase::Transaction t(db);
        for (int i = 0; i < 600; ++i)
            db.insert(recordAt(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i), "x"));
        t.commit();
    }
    RecordList list(db);
    list.setRecordQuery({});
    ASSERT_LT(list.rowCount(), 600); // part read: its statement stays open
    RelayDatabase other(QStringLiteral("other"));
    other.open(file, RelayDatabase::OpenMode::ExistingOnly);
    other.insert(recordAt(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QStringLiteral("other")));
    EXPECT_NO_THROW(saveRecord(db, recordAt(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "ours")));
    EXPECT_EQ(list.recordCount(), 602);
    EXPECT_EQ(list.current().text(1), "ours");

    // A write that fails after the list let go of its statement: the list reads on from where
    // it stopped.
    ASSERT_LT(list.rowCount(), 602);
    emit db.aboutToWrite();
    list.setCurrentRow(601);
    EXPECT_EQ(list.currentRow(), 601);
    EXPECT_EQ(list.current().stamp(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(list.rowidAt(256), list.rowidAt(255) - 1);
}
