/*
 * Writes an export into a hidden new file beside its target through a raw descriptor, keeps the
 * first system error number, and only commit renames the file over the target. ExportFile gathers
 * small writes into a chunk-sized buffer and passes large ones straight on; recordFailure keeps
 * the first error and turns it into the device's error string. The destructor removes the new file
 * and its companions unless commit got as far as the rename. openCheckedStream gives stdio
 * libraries a FILE whose cookie callbacks write through the same checks and report their first
 * error into the caller's integer.
 */
#include "export_file.h"

#include "export_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {

namespace {

constexpr qsizetype Chunk = 1 << 16;

// Swaps the extension and keeps the folder: "/d/.x.Ab12cD.dbf" with ".aux" gives
// "/d/.x.Ab12cD.aux".
QString withExtension(const QString& path, const QString& extension)
{
    const QFileInfo f(path);
    return f.dir().filePath(f.completeBaseName() + extension);
}

// Writes all of `size` bytes; false with errno set when the system refuses.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked; the loop resumes after them and retries when a
        // signal interrupts it.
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

} // namespace

QString writeFailureReason(int errnum)
{
    // An error number of 0 has no system text worth showing, so a general sentence is given.
    if (errnum == 0)
        return QStringLiteral("The file could not be written.");
    return QString::fromLocal8Bit(std::strerror(errnum));
}

ExportFile::ExportFile(const QString& target, const QString& extension, QStringList companions)
    : target_(target), companions_(std::move(companions))
{
    const QFileInfo t(target);
    // For "/out/list.dbf" with ".dbf" the name is "/out/.list.XXXXXX.dbf"; mkstemps replaces the
    // six Xs, keeping the suffix whose length it is given, and creates the file.
    QByteArray name = QFile::encodeName(t.absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX%2").arg(t.completeBaseName(), extension)));
    fd_ = ::mkstemps(name.data(), int(QFile::encodeName(extension).size()));
    if (fd_ < 0)
        throw ExportError(writeFailureReason(errno));
    temp_ = QFile::decodeName(name);
    buffer_.reserve(Chunk);
    // Opened unbuffered because writeData does its own buffering.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ExportFile::~ExportFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_) {
        QFile::remove(temp_);
        for (const QString& c : companions_)
            QFile::remove(withExtension(temp_, c));
    }
}

void ExportFile::recordFailure(int errnum)
{
    // Only the first error is kept, so the reason reported is the earliest one.
    if (failure_ != 0)
        return;
    // A failure without an error number is kept as EIO, so failure_ never reads 0 after a failure.
    failure_ = errnum != 0 ? errnum : EIO;
    setErrorString(writeFailureReason(failure_));
}

bool ExportFile::writeBuffer()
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

qint64 ExportFile::writeData(const char* data, qint64 size)
{
    if (failure_ != 0)
        return -1;
    // The stream writers hand over whole chunks of their own: those go straight to the file.
    // Small writes (the PDF engine's) are gathered first.
    if (buffer_.isEmpty() && size >= Chunk) {
        // Only an empty buffer lets a large write bypass it; otherwise the buffered bytes would
        // land after the new ones.
        if (!writeAll(fd_, data, size_t(size))) {
            recordFailure(errno);
            return -1;
        }
        return size;
    }
    buffer_.append(data, size);
    // Returning -1 makes QIODevice report the write as failed.
    if (buffer_.size() >= Chunk && !writeBuffer())
        return -1;
    return size;
}

void ExportFile::commit()
{
    // Each step runs even after a failure so the descriptor is always closed; then the first
    // recorded error is thrown.
    writeBuffer();
    if (failure_ == 0 && ::fsync(fd_) != 0 && !syncUnsupported(errno))
        recordFailure(errno);
    if (::close(fd_) != 0)
        recordFailure(errno);
    fd_ = -1;
    QIODevice::close();
    if (failure_ != 0)
        throw ExportError(writeFailureReason(failure_));

    // A new file is private; the export is as readable as any file the user writes.
    ::chmod(QFile::encodeName(temp_).constData(), 0644);
    // rename() replaces the target in one step; QFile::rename would refuse an existing file.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        recordFailure(errno);
        throw ExportError(writeFailureReason(failure_));
    }
    // The new file's name is gone after the rename, so from here the destructor must remove
    // nothing.
    committed_ = true;
    for (const QString& c : companions_) {
        const QString from = withExtension(temp_, c), to = withExtension(target_, c);
        // The companion renames and removals are not checked; their errors are not reported.
        if (QFile::exists(from))
            std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
        else
            QFile::remove(to);
    }
}

// ---- C streams --------------------------------------------------------------------------------

namespace {

// Carries the descriptor and where to report the first error; streamClose deletes it.
struct StreamCookie {
    int fd;
    int* failure;
    void fail(int errnum) const
    {
        if (failure && *failure == 0)
            *failure = errnum != 0 ? errnum : EIO;
    }
};

// Retries reads interrupted by a signal; 0 at end of file and -1 on error pass to stdio.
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
        // errno is kept as the write left it, for the caller of the stdio function.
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
    // The data is made durable before closing; both failures are recorded, the first one kept.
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
    // Mode letters become open flags, e.g. "wb+" gives O_RDWR, O_CREAT and O_TRUNC; "b" changes
    // nothing.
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
    // A created file gets 0666 less the umask.
    const int fd = ::open(path, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (failure && *failure == 0)
            *failure = errno;
        return nullptr;
    }
    auto* cookie = new StreamCookie{fd, failure};
    FILE* stream = ::fopencookie(cookie, mode, {streamRead, streamWrite, streamSeek, streamClose});
    // When fopencookie fails nothing owns the cookie, so the descriptor and cookie are released
    // here with errno kept.
    if (!stream) {
        const int errnum = errno;
        ::close(fd);
        delete cookie;
        errno = errnum;
    }
    return stream;
}

} // namespace records
