// The one writer of every file the suite writes: what it replaces, what it refuses, and what a
// refusal says.
#include "checked_file.h"
#include "common/as_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using suite::CheckedFile;
using suite::WriteError;
using suite::writeFile;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A link is followed: the file it names is replaced and the link stays a link, also when it
// names a file through another link, a relative path, or a file not yet there.
TEST(CheckedFile, ALinkIsFollowedAndStays)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.txt");
    put(real, "old");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("sub")));
    struct Case {
        const char* link;
        const char* to;
        QString file; // what the write must reach
    } cases[] = {
        {"absolute.txt", nullptr, real},
        {"relative.txt", "real.txt", real},
        {"chain.txt", "relative.txt", real},
        {"sub/up.txt", "../real.txt", real},
        {"dangling.txt", "new.txt", dir.filePath("new.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = dir.filePath(c.link);
        const QByteArray to = c.to ? QByteArray(c.to) : QFile::encodeName(real);
        ASSERT_EQ(::symlink(to.constData(), QFile::encodeName(link).constData()), 0);
        const QByteArray text = QByteArray("written through ") + c.link;
        writeFile(link, text);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(contents(c.file), text);
    }
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"absolute.txt", "chain.txt", "dangling.txt",
                                                "new.txt", "real.txt", "relative.txt", "sub"}));
}

// A name that stands for no regular file is refused before anything is written, and says what
// it stands for; the thing itself stays. (No device node here: were the check ever missing,
// the test would replace a device of the machine.)
TEST(CheckedFile, WhatIsNoRegularFileIsRefusedAndStays)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString linkToFifo = dir.filePath("link");
    ASSERT_EQ(::symlink("pipe", QFile::encodeName(linkToFifo).constData()), 0);
    const struct {
        QString target;
        const char* says;
    } cases[] = {
        {fifo, "is a named pipe"},
        {linkToFifo, "is a named pipe"},
        {dir.path(), "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        try {
            writeFile(c.target, "never");
            ADD_FAILURE() << "the write went through";
        } catch (const WriteError& e) {
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.says))) << e.what();
        }
    }
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    EXPECT_TRUE(QFileInfo(linkToFifo).isSymLink());
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"link", "pipe"}));
}

// A file its owner made read-only is refused before anything is written, with the system's
// reason, and kept: the rename that would replace it asks only the folder's permission. The
// writes run as an ordinary user in a child; root writes the file all the same.
TEST(CheckedFile, AReadOnlyFileIsRefusedToItsOwnerAndKept)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    ASSERT_TRUE(suite::test::giveToOrdinaryUser(dir.path()));
    const struct {
        const char* writer;
        std::function<void(const QString&)> write;
    } cases[] = {
        {"writeFile", [](const QString& path) { writeFile(path, "new"); }},
        {"stream",
         [](const QString& path) {
             CheckedFile file(path);
             QTextStream(&file) << "new";
             file.commit();
         }},
    };
    for (const auto& c : cases) {
        const QString folder = dir.filePath(c.writer), path = folder + "/settings.ini";
        // The owner makes the file read-only, then writes it.
        const auto refusedAndKept = [&] {
            QFile old(path);
            if (!QDir().mkpath(folder) || !old.open(QIODevice::WriteOnly) ||
                old.write("owner's") != 7 || !old.setPermissions(QFile::ReadOwner))
                return false;
            old.close();
            try {
                c.write(path);
                std::fprintf(stderr, "the write went through\n");
            } catch (const WriteError& e) {
                std::fprintf(stderr, "reason: %s\n", qPrintable(e.reason()));
            }
            if (contents(path) != "owner's" || modeOf(path) != 0400 ||
                filesIn(folder) != QStringList{"settings.ini"}) {
                std::fprintf(stderr, "the file was not kept: %s\n",
                             qPrintable(filesIn(folder).join(u' ')));
                return false;
            }
            return true;
        };
        EXPECT_EXIT(suite::test::runAsOrdinaryUser(refusedAndKept), ::testing::ExitedWithCode(0),
                    "reason: Permission denied")
            << c.writer;
        if (::geteuid() == 0) {
            EXPECT_NO_THROW(c.write(path)) << c.writer;
            EXPECT_EQ(contents(path), "new") << c.writer;
            EXPECT_EQ(modeOf(path), mode_t(0400)) << c.writer;
        }
    }
}

// Where no new file can be made, the message names the folder and the system's reason.
TEST(CheckedFile, AFolderThatTakesNoNewFileIsNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing");
    try {
        writeFile(missing + "/settings.ini", "x");
        ADD_FAILURE() << "the write went through";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("A new file cannot be made in the folder \"%1\": %2")
                                  .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
}

// The replacement keeps the replaced file's mode; a caller may set one; a new file gets the
// mode of the user's new files.
TEST(CheckedFile, ModeOfTheWrittenFile)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept"), fixed = dir.filePath("fixed"),
                  fresh = dir.filePath("fresh");
    put(kept, "old");
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    writeFile(kept, "new");
    EXPECT_EQ(modeOf(kept), mode_t(0640));
    writeFile(fixed, "new", 0600);
    EXPECT_EQ(modeOf(fixed), mode_t(0600));
    const mode_t mask = ::umask(027);
    writeFile(fresh, "new");
    ::umask(mask);
    EXPECT_EQ(modeOf(fresh), mode_t(0640));
    EXPECT_EQ(contents(kept), "new");
}

// A file not committed leaves nothing behind and the earlier file as it was.
TEST(CheckedFile, WithoutCommitNothingChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    put(path, "earlier");
    {
        CheckedFile file(path);
        file.write("half");
    }
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"a.txt"});
}

} // namespace
