#include "checked_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace suite {

namespace {

constexpr qsizetype Chunk = 1 << 16;

QString withExtension(const QString& path, const QString& extension)
{
    const QFileInfo f(path);
    return f.dir().filePath(f.completeBaseName() + extension);
}

QByteArray fileName(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes all of `size` bytes; false with errno set when the system refuses.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// fsync fails with these where a file system has nothing to make durable: not a failure.
bool syncUnsupported(int errnum)
{
    return errnum == EINVAL || errnum == EROFS;
}

// The file that a write to `path` replaces: `path` itself, or where its symbolic links lead
// (a link to a file not yet there leads to where the file is made).
QString followLinks(const QString& path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(fileName(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(fileName(at).constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return at;
        const QString next = QFile::decodeName(link.left(n));
        // Relative to the link's own folder; ".." is left for the system to resolve, as a
        // folder on the way may be a link itself.
        at = QDir::isAbsolutePath(next) ? next : at.left(at.lastIndexOf(u'/') + 1) + next;
    }
    throw WriteError(systemReason(ELOOP));
}

// What a name that is not a regular file stands for, in the user's words.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

// The mode the user's new files get.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

QString systemReason(int errnum)
{
    if (errnum == 0)
        return QStringLiteral("The file could not be written.");
    return QString::fromLocal8Bit(std::strerror(errnum));
}

QString notAFile(const QString& path)
{
    struct stat st;
    if (::stat(fileName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return kindOf(st.st_mode);
}

CheckedFile::CheckedFile(const QString& target, const QString& extension, QStringList companions)
    : target_(followLinks(target)), companions_(std::move(companions))
{
    struct stat st;
    if (::stat(fileName(target_).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw WriteError(QStringLiteral("It is %1, not a file that can be written over.")
                                 .arg(kindOf(st.st_mode)));
        // The rename that replaces the file asks only the folder's permission: a file the user
        // may not write is refused here. The effective ids decide, so root writes any file.
        if (::faccessat(AT_FDCWD, fileName(target_).constData(), W_OK, AT_EACCESS) != 0)
            throw WriteError(systemReason(errno));
        mode_ = st.st_mode & 07777;
        owner_ = std::pair(st.st_uid, st.st_gid);
    } else {
        mode_ = newFileMode();
    }

    const QFileInfo t(target_);
    QByteArray name = fileName(t.absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX%2").arg(t.completeBaseName(), extension)));
    fd_ = ::mkstemps(name.data(), int(fileName(extension).size()));
    if (fd_ < 0)
        throw WriteError(QStringLiteral("A new file cannot be made in the folder \"%1\": %2")
                             .arg(QDir::toNativeSeparators(t.absolutePath()), systemReason(errno)));
    temp_ = QFile::decodeName(name);
    buffer_.reserve(Chunk);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

CheckedFile::~CheckedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_) {
        QFile::remove(temp_);
        for (const QString& c : companions_)
            QFile::remove(withExtension(temp_, c));
    }
}

void CheckedFile::recordFailure(int errnum)
{
    if (failure_ != 0)
        return;
    failure_ = errnum != 0 ? errnum : EIO;
    setErrorString(systemReason(failure_));
}

bool CheckedFile::writeBuffer()
{
    if (failure_ != 0)
        return false;
    if (!writeAll(fd_, buffer_.constData(), size_t(buffer_.size()))) {
        recordFailure(errno);
        return false;
    }
    buffer_.clear();
    return true;
}

qint64 CheckedFile::writeData(const char* data, qint64 size)
{
    if (failure_ != 0)
        return -1;
    // The stream writers hand over whole chunks of their own: those go straight to the file.
    // Small writes (the PDF engine's) are gathered first.
    if (buffer_.isEmpty() && size >= Chunk) {
        if (!writeAll(fd_, data, size_t(size))) {
            recordFailure(errno);
            return -1;
        }
        return size;
    }
    buffer_.append(data, size);
    if (buffer_.size() >= Chunk && !writeBuffer())
        return -1;
    return size;
}

void CheckedFile::commit()
{
    finish();
    replace();
}

void CheckedFile::finish()
{
    if (fd_ < 0)
        throw WriteError(systemReason(failure_));
    writeBuffer();
    if (failure_ == 0 && ::fchmod(fd_, mode_) != 0)
        recordFailure(errno);
    // The file replaced keeps its owner where the user may give it (root writing a user's file).
    if (owner_ && failure_ == 0)
        (void)!::fchown(fd_, owner_->first, owner_->second);
    if (failure_ == 0 && ::fsync(fd_) != 0 && !syncUnsupported(errno))
        recordFailure(errno);
    if (::close(fd_) != 0)
        recordFailure(errno);
    fd_ = -1;
    QIODevice::close();
    if (failure_ != 0)
        throw WriteError(systemReason(failure_));
}

void CheckedFile::replace()
{
    if (fd_ >= 0 || failure_ != 0)
        throw WriteError(systemReason(failure_));
    // rename() replaces the target in one step; QFile::rename would refuse an existing file.
    if (std::rename(fileName(temp_).constData(), fileName(target_).constData()) != 0) {
        recordFailure(errno);
        throw WriteError(systemReason(failure_));
    }
    committed_ = true;
    for (const QString& c : companions_) {
        const QString from = withExtension(temp_, c), to = withExtension(target_, c);
        if (QFile::exists(from))
            std::rename(fileName(from).constData(), fileName(to).constData());
        else
            QFile::remove(to);
    }
    // The new name is durable once the folder is; the file is written whatever this says.
    const int dir = ::open(fileName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void writeFile(const QString& target, const QByteArray& bytes, std::optional<mode_t> mode)
{
    CheckedFile file(target);
    if (mode)
        file.setMode(*mode);
    file.write(bytes);
    file.commit();
}

// ---- C streams --------------------------------------------------------------------------------

namespace {

struct StreamCookie {
    int fd;
    int* failure;
    void fail(int errnum) const
    {
        if (failure && *failure == 0)
            *failure = errnum != 0 ? errnum : EIO;
    }
};

ssize_t streamRead(void* cookie, char* data, size_t size)
{
    const auto* c = static_cast<StreamCookie*>(cookie);
    ssize_t n;
    do
        n = ::read(c->fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t streamWrite(void* cookie, const char* data, size_t size)
{
    const auto* c = static_cast<StreamCookie*>(cookie);
    if (!writeAll(c->fd, data, size)) {
        const int errnum = errno;
        c->fail(errnum);
        errno = errnum;
        return 0; // what the C library takes as a failed write
    }
    return ssize_t(size);
}

int streamSeek(void* cookie, off64_t* offset, int whence)
{
    const auto* c = static_cast<StreamCookie*>(cookie);
    const off64_t at = ::lseek64(c->fd, *offset, whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int streamClose(void* cookie)
{
    auto* c = static_cast<StreamCookie*>(cookie);
    int result = 0;
    if (::fsync(c->fd) != 0 && !syncUnsupported(errno)) {
        c->fail(errno);
        result = -1;
    }
    if (::close(c->fd) != 0) {
        c->fail(errno);
        result = -1;
    }
    delete c;
    return result;
}

} // namespace

FILE* openCheckedStream(const char* path, const char* mode, int* failure)
{
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = 0;
    switch (mode[0]) {
    case 'r':
        flags = update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    const int fd = ::open(path, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (failure && *failure == 0)
            *failure = errno;
        return nullptr;
    }
    auto* cookie = new StreamCookie{fd, failure};
    FILE* stream = ::fopencookie(cookie, mode, {streamRead, streamWrite, streamSeek, streamClose});
    if (!stream) {
        const int errnum = errno;
        ::close(fd);
        delete cookie;
        errno = errnum;
    }
    return stream;
}

} // namespace suite
