// Damaged older relay tables: each is refused with its reason, in time. A damaged header or block
// chain used to make pxlib loop forever at open or read past the record, so every open here runs
// in a child process with a deadline: a hang fails the test instead of the run.
#include "logic/source_table.h"
#include "paradox_fixture.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace recmigrate;
using namespace recmigrate::test;

namespace {

constexpr auto Deadline = std::chrono::seconds(20); // generous: a sound open takes milliseconds

// Opens the table in a child process. Returns the refusal's message, "" when it opened, or
// nullopt when it did not finish within the deadline.
std::optional<QString> openInChild(const QString& path)
{
    int out[2];
    if (pipe(out) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        QByteArray message;
        try {
            SourceTable table(path);
            for (int r = 0; r < table.rowCount(); ++r)
                for (int c = 0; c < table.columnCount(); ++c)
                    table.displayText(r, c);
        } catch (const SourceError& e) {
            message = e.message().toUtf8();
        }
        [[maybe_unused]] auto written = write(out[1], message.constData(), size_t(message.size()));
        _exit(0);
    }
    close(out[1]);
    const auto until = std::chrono::steady_clock::now() + Deadline;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(out[0]);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QByteArray message;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        message.append(buf, n);
    close(out[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child crashed (status %1)").arg(status);
    return QString::fromUtf8(message);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

quint16 le16(const QByteArray& b, int at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

void put16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Where the field types and sizes start in a header of file version 4 or later.
constexpr int FieldInfo = 0x78;

class RecMigrateDamagedTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString base = dir.filePath(QStringLiteral("Relay.DB"));

    // A relay table of `rows` rows, several data blocks of records.
    void writeBase(int rows = 20, const char* password = nullptr)
    {
        std::vector<PxRow> data;
        for (int i = 0; i < rows; ++i)
            data.push_back(
                {{"R_LastUpdate", QDateTime(QDate(2004, 5, 6), QTime(9, i), QTimeZone::utc())},
                 {"R_SerNo", Alpha{"ZK" + QByteArray::number(i)}},
                 {"C_V_Factor", 1.5}});
        writeParadoxTable(base, relayTableFields(), data, 1252, password);
        ASSERT_GE(uchar(readAll(base)[0x39]), 5); // a header with the field info at 0x78
    }
    QString damaged(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeAll(path, bytes);
        return path;
    }
    static int fieldIndex(const char* name)
    {
        const auto fields = relayTableFields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name)
                return int(i);
        ADD_FAILURE() << name;
        return 0;
    }
};

TEST_F(RecMigrateDamagedTable, UndamagedTablesOpenEncryptedOrNot)
{
    writeBase(40);
    EXPECT_EQ(openInChild(base), QString());
    writeBase(40, "relay");
    ASSERT_NE(uchar(readAll(base)[0x5C]), 0) << "the fixture is not encrypted";
    EXPECT_EQ(openInChild(base), QString());
    SourceTable t(base);
    ASSERT_EQ(t.rowCount(), 40);
    EXPECT_EQ(t.value(39, *t.column(QStringLiteral("R_SerNo"))).toString(), QStringLiteral("ZK39"));
}

// Any change to the key bytes turns the table into an encrypted one whose blocks decrypt to
// noise; the key at 0x5C counts because the header's 0x25 marks it as the key's place.
TEST_F(RecMigrateDamagedTable, AChangedEncryptionKeyIsRefusedInTime)
{
    writeBase();
    const QByteArray good = readAll(base);
    for (int offset : {0x25, 0x26, 0x27, 0x28, 0x5C, 0x5D, 0x5E, 0x5F}) {
        for (uchar value : {uchar(0x01), uchar(0xA5)}) {
            QByteArray bytes = good;
            bytes[offset] = char(uchar(bytes[offset]) ^ value);
            const auto result = openInChild(damaged("key.db", bytes));
            ASSERT_TRUE(result.has_value()) << "hangs: offset " << offset << " ^ " << int(value);
            EXPECT_FALSE(result->isEmpty()) << "opened: offset " << offset << " ^ " << int(value);
            EXPECT_FALSE(result->contains(QLatin1String("crashed"))) << result->toStdString();
        }
    }
}

TEST_F(RecMigrateDamagedTable, ALastBlockPointingBackIsALoop)
{
    writeBase(40);
    QByteArray bytes = readAll(base);
    const int headerSize = le16(bytes, 0x02);
    const int blockSize = uchar(bytes[0x05]) * 1024;
    const int first = le16(bytes, 0x0E);
    const int last = le16(bytes, 0x10);
    ASSERT_GE(last, 3) << "the fixture needs several blocks";
    for (int target : {first, last - 1, last}) {
        QByteArray loop = bytes;
        put16(loop, headerSize + (last - 1) * blockSize, target);
        const auto result = openInChild(damaged("loop.db", loop));
        ASSERT_TRUE(result.has_value()) << "hangs: block " << last << " -> " << target;
        EXPECT_TRUE(result->contains(QLatin1String("loop"))) << result->toStdString();
    }
}

TEST_F(RecMigrateDamagedTable, FieldLengthsMustFitTheirTypesAndTheRecord)
{
    writeBase(1);
    const QByteArray good = readAll(base);
    const int recordSize = le16(good, 0);
    const int number = fieldIndex("C_V_Factor");
    const int stamp = fieldIndex("R_LastUpdate");
    const int text = fieldIndex("R_SerNo");
    const int bcd = fieldIndex("C_PTC_Ref");
    const struct {
        const char* name;
        int field;
        int type;   // -1: unchanged
        int length; // as the header declares it
        int recordSize;
        const char* reason;
    } cases[] = {
        // The record size follows, so only the type tells the length is wrong.
        {"number of 4", number, -1, 4, recordSize - 4, "does not fit its type"},
        {"time stamp of 4", stamp, -1, 4, recordSize - 4, "does not fit its type"},
        {"number of 16", number, -1, 16, recordSize + 8, "does not fit its type"},
        {"BCD of 33 decimals", bcd, -1, 33, recordSize, "does not fit its type"},
        {"text of 0", text, -1, 0, recordSize - 40, "does not fit its type"},
        {"unknown type", text, 0x30, 40, recordSize, "does not fit its type"},
        {"record size not the sum", text, -1, 41, recordSize, "not the sum"},
        {"record size zero", text, -1, 40, 0, "not the sum"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = good;
        if (c.type >= 0)
            bytes[FieldInfo + 2 * c.field] = char(c.type);
        bytes[FieldInfo + 2 * c.field + 1] = char(c.length);
        put16(bytes, 0, c.recordSize);
        const auto result = openInChild(damaged("fields.db", bytes));
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_TRUE(result->contains(QLatin1String(c.reason)))
            << c.name << ": " << result->toStdString();
    }
}

TEST_F(RecMigrateDamagedTable, HeaderSizesThatDoNotFitTheFileAreRefused)
{
    writeBase();
    const QByteArray good = readAll(base);
    const struct {
        const char* name;
        int offset;
        int value;
        const char* reason;
    } cases[] = {
        {"block size 5 KiB", 0x05, 5, "block size"},
        {"header beyond the file", 0x02, 0xFFFF, "header size"},
        {"more records than blocks hold", 0x06, 0xFFFF, "more than its"},
        {"first block beyond the file", 0x0E, 0x7FFF, "first data block"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = good;
        if (c.offset == 0x05)
            bytes[c.offset] = char(c.value);
        else
            put16(bytes, c.offset, c.value);
        const auto result = openInChild(damaged("header.db", bytes));
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_TRUE(result->contains(QLatin1String(c.reason)))
            << c.name << ": " << result->toStdString();
    }
}

} // namespace
