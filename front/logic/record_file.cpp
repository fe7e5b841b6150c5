#include "logic/record_file.h"

#include "checked_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zkfront {

namespace {

// The file being written over, open for reading its tail. Closed when it goes.
class OldFile {
public:
    explicit OldFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0 && errno != ENOENT)
            throw suite::WriteError(suite::systemReason(errno));
    }
    ~OldFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;

    // Copies what follows the first `from` bytes to `out`, a piece at a time.
    void copyTail(qint64 from, suite::CheckedFile& out) const
    {
        if (fd_ < 0 || ::lseek(fd_, off_t(from), SEEK_SET) < 0)
            return;
        QByteArray piece(1 << 16, Qt::Uninitialized);
        while (out.failure() == 0) {
            const ssize_t n = ::read(fd_, piece.data(), size_t(piece.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw suite::WriteError(suite::systemReason(errno));
            if (n == 0)
                return;
            out.write(piece.constData(), n);
        }
    }

private:
    int fd_;
};

} // namespace

std::unique_ptr<suite::CheckedFile> recordOver(const QString& path, const QByteArray& record)
{
    // A fresh installation has no data folder yet; when it cannot be made, the checked writer
    // names the reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Made first: it refuses a name that is no regular file, or a file the user may not write,
    // before anything opens it.
    auto out = std::make_unique<suite::CheckedFile>(path);
    out->setMode(0600);
    const OldFile old(out->target());
    out->write(record);
    old.copyTail(record.size(), *out);
    return out;
}

void writeRecordOver(const QString& path, const QByteArray& record)
{
    recordOver(path, record)->commit();
}

} // namespace zkfront
