/*
 * Opens files by name only when they are regular files. notAFileReason turns the kind of thing a
 * name stands for into a sentence. openLocalFile checks the name, opens a non-blocking descriptor,
 * confirms it with fstat and hands it to the QFile. openOwnFile adds a warning box, shown once per
 * name.
 */
#include "local_file.h"

#include "checked_file.h"
#include "dialogs.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace suite {

namespace {

QString reasonFor(const QString& kind, QIODevice::OpenMode mode)
{
    // ReadWrite includes the WriteOnly bit, so it also gives "written to".
    return QStringLiteral("It is %1, not a file that can be %2.")
        .arg(kind,
             mode & QIODevice::WriteOnly ? QStringLiteral("written to") : QStringLiteral("read"));
}

} // namespace

QString notAFileReason(const QString& path, QIODevice::OpenMode mode)
{
    const QString kind = notAFile(path);
    return kind.isEmpty() ? QString() : reasonFor(kind, mode);
}

QString openLocalFile(QFile& file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    if (QString why = notAFileReason(path, mode); !why.isEmpty())
        return why;
    // Without O_NONBLOCK a pipe swapped in after the check would hold the open; with it, a
    // pipe opens at once and is told apart below.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Only write modes create the file; ReadOnly adds no access flag because O_RDONLY is zero.
    if (mode & QIODevice::WriteOnly)
        flags |= (mode & QIODevice::ReadOnly ? O_RDWR : O_WRONLY) | O_CREAT;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st;
    // fstat checks the descriptor actually opened, so something put in the file's place after the
    // name check is still refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        const QString kind = notAFile(path);
        // When the name no longer reads as something else, the generic kind "no regular file"
        // fills the sentence.
        return reasonFor(kind.isEmpty() ? QStringLiteral("no regular file") : kind, mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

bool openOwnFile(QFile& file, QIODevice::OpenMode mode)
{
    const QString why = openLocalFile(file, mode);
    if (why.isEmpty())
        return true;
    // Only a name that is not a regular file is told; a missing file or a system error just
    // returns false.
    if (const QString path = file.fileName(); !notAFile(path).isEmpty()) {
        static QSet<QString> told;
        if (!told.contains(path)) {
            told.insert(path);
            Dialogs::post(QStringLiteral("The file \"%1\" was not read. %2").arg(path, why),
                          Icon::Warning);
        }
    }
    return false;
}

} // namespace suite
