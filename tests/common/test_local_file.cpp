// The one open of every file the suite reads or appends to: what is no regular file is refused
// at once with the reason, and a file the program reads by itself is told once and read as
// missing.
#include "common/pipe_release.h"
#include "local_file.h"
#include "scripted_dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using suite::openLocalFile;
using suite::openOwnFile;

namespace {

// Used for the pipe, /dev/null and regular-file cases alike: it opens for writing at the end
// without truncating.
constexpr auto Append = QIODevice::WriteOnly | QIODevice::Append;

TEST(LocalFile, WhatIsNoRegularFileIsRefusedAtOnceAndStays)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    ASSERT_TRUE(suite::test::makePipe(pipe));
    const QString link = dir.filePath("link");
    // The relative target "pipe" resolves in the link's own folder, so this case checks that the
    // open follows the link and refuses its target.
    ASSERT_EQ(::symlink("pipe", QFile::encodeName(link).constData()), 0);
    const struct {
        QString path;
        QIODevice::OpenMode mode;
        const char* reason;
    } cases[] = {
        {pipe, QIODevice::ReadOnly, "It is a named pipe, not a file that can be read."},
        {pipe, QIODevice::ReadWrite, "It is a named pipe, not a file that can be written to."},
        {pipe, Append, "It is a named pipe, not a file that can be written to."},
        {link, QIODevice::ReadOnly, "It is a named pipe, not a file that can be read."},
        {dir.path(), QIODevice::ReadOnly, "It is a folder, not a file that can be read."},
        {QStringLiteral("/dev/null"), Append, "It is a device, not a file that can be written to."},
    };
    for (const auto& c : cases) {
        // Labels each failure with the path and the numeric mode flags, since several cases share
        // a path.
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(int(c.mode)));
        // Lets a wrongly waiting open go, so that the test tells instead of hanging.
        suite::test::PipeRelease release(pipe, 3,
                                         c.mode & QIODevice::ReadOnly
                                             ? suite::test::PipeRelease::Waiting::Reader
                                             : suite::test::PipeRelease::Waiting::Writer);
        QFile f(c.path);
        EXPECT_EQ(openLocalFile(f, c.mode).toStdString(), c.reason);
        EXPECT_FALSE(f.isOpen());
        // If the release had to free the open, the open blocked on the pipe's other end instead of
        // refusing at once.
        EXPECT_FALSE(release.released()) << "the open waited for the other end";
    }
    // After all the refused opens, the pipe still exists as a pipe.
    EXPECT_TRUE(suite::test::isPipe(pipe));
}

TEST(LocalFile, ARegularFileOpensInEveryMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    {
        QFile f(path);
        // A read-only open of an absent file fails with the system's reason text and does not
        // create the file.
        EXPECT_EQ(openLocalFile(f).toStdString(), "No such file or directory");
        EXPECT_EQ(openLocalFile(f, Append | QIODevice::Text), ""); // made
        EXPECT_EQ(f.write("one\n"), 4);
    }
    {
        QFile f(path);
        ASSERT_EQ(openLocalFile(f, Append), "");
        // Four bytes show that the append open kept the first write instead of truncating.
        EXPECT_EQ(f.size(), 4);
        f.write("two\n");
    }
    {
        QFile f(path);
        ASSERT_EQ(openLocalFile(f, QIODevice::ReadWrite), "");
        // A ReadWrite open starts at offset 0, so the first line comes back, not the end of the
        // file.
        EXPECT_EQ(f.read(4), "one\n");
    }
    QFile f(path);
    ASSERT_EQ(openLocalFile(f), "");
    EXPECT_EQ(f.readAll(), "one\ntwo\n");
}

TEST(LocalFile, AProgramsOwnFileThatIsNoFileIsToldOnceAndReadAsMissing)
{
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    const QString pipe = dir.filePath("ZKr9.psw");
    ASSERT_TRUE(suite::test::makePipe(pipe));
    // Two failed opens of the same pipe, yet only one message is expected below.
    for (int i = 0; i < 2; ++i) {
        QFile f(pipe);
        EXPECT_FALSE(openOwnFile(f));
    }
    QFile missing(dir.filePath("ZKr9.prf"));
    // A missing file is also read as absent, but it adds no message.
    EXPECT_FALSE(openOwnFile(missing));
    // Delivers any message that reaches the dialogs through the event loop before they are
    // checked.
    QCoreApplication::processEvents();
    // Joining all messages and comparing to one text proves there was exactly one.
    EXPECT_EQ(dialogs.messages.join(u'\n').toStdString(),
              QStringLiteral("The file \"%1\" was not read. It is a named pipe, not a file that "
                             "can be read.")
                  .arg(pipe)
                  .toStdString());
}

} // namespace
