// Every file the suite writes goes through here. A new file is written beside the one it
// replaces and takes its name only when every write, the flush, the sync and the close have
// succeeded, so a failed write keeps the earlier file whole. A failure is told with the system's
// reason ("No space left on device", "File too large"), not a library's own words for it.
//
// What is replaced: a symbolic link is followed, so the file it names is replaced and the link
// stays; a name that stands for something other than a regular file (a folder, a named pipe, a
// device) is refused and left as it is, and so is a file the user may not write (read-only),
// though its folder would let the rename through. The replacement keeps the mode of the file
// it replaces.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include <sys/types.h>

namespace suite {

// A file could not be written; reason() says why, for the user, after the caller has named the
// file.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& reason) : WriteError(reason, reason) {}
    const QString& reason() const { return reason_; }

protected:
    // `text` is what() says; `reason` the cause alone.
    WriteError(const QString& text, const QString& reason)
        : std::runtime_error(text.toStdString()), reason_(reason)
    {
    }

private:
    QString reason_;
};

// The user's words for a write the system refused with `errnum`: the system's own text.
QString systemReason(int errnum);

// What `path` names (links followed) when that is something other than a regular file, in the
// user's words ("a named pipe", "a folder", "a device", "a socket"); empty for a regular file
// or nothing at all. Opening a named pipe waits for its other end, so readers ask first too.
QString notAFile(const QString& path);

// A stream writer writes through the device itself (buffered; a refused write fails the device
// with the system's reason as its error string); a library that opens files by name is given
// path().
class CheckedFile : public QIODevice {
public:
    // Creates the new file beside the file `target` names, its name ending in `extension`
    // (some libraries insist on their own); `companions` are the extensions of files a library
    // writes beside it, which go beside the target with it. Throws WriteError when `target` is
    // not a regular file, the user may not write it, or its folder takes no new file.
    explicit CheckedFile(const QString& target, const QString& extension = {},
                         QStringList companions = {});
    // Removes the new file and its companions unless they were committed.
    ~CheckedFile() override;
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // The new file, for libraries that open it by name.
    const QString& path() const { return temp_; }
    // The file that commit() replaces: the target, or the file its links lead to.
    const QString& target() const { return target_; }
    // The first failed write's error number, 0 while none.
    int failure() const { return failure_; }
    // The mode the written file gets; by default the replaced file's, or for a new file the
    // mode any new file of the user gets.
    void setMode(mode_t mode) { mode_ = mode; }

    // finish(), then replace(). Throws WriteError with the reason of the first failure.
    void commit();
    // Writes what is buffered, makes it durable and closes the file; the target is untouched.
    // Files that belong together are all finished before any replaces its target, so a failed
    // write changes none of them. Throws WriteError with the reason of the first failure.
    void finish();
    // Gives the finished file the target's name (a companion the target's name with its
    // extension; a target's companion that was not written again goes, as it would describe
    // the wrong file). Throws WriteError when the file is not finished or the rename fails.
    void replace();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void recordFailure(int errnum);
    bool writeBuffer();

    QString target_, temp_;
    QStringList companions_;
    mode_t mode_ = 0;
    std::optional<std::pair<uid_t, gid_t>> owner_; // of the file replaced
    int fd_ = -1;
    int failure_ = 0;
    QByteArray buffer_;
    bool committed_ = false;
};

// Replaces the file `target` names with `bytes`, as CheckedFile does, with `mode` when given.
// Throws WriteError.
void writeFile(const QString& target, const QByteArray& bytes,
               std::optional<mode_t> mode = std::nullopt);

// A C stream for the libraries that write through stdio: every read, write, seek and close goes
// straight to the file, and the error number of the first failed open, write, flush or close is
// put in `*failure` (when it is still 0). `mode` as for fopen ("wb+"). Returns null with errno
// set when the file cannot be opened.
FILE* openCheckedStream(const char* path, const char* mode, int* failure);

} // namespace suite
