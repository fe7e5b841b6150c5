// The file an export writes and how its failures are told. Every export goes to a new file
// beside its target, which takes the target's name only when everything was written, so a
// failed export keeps the earlier file. Every write, flush and close is checked, and a failed
// one is reported with the system's reason ("No space left on device", "File too large"):
// the libraries' own words for it ("Record 311 could not be written", or none at all) do not
// tell the user what to do.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace records {

// The user's words for a write the system refused with `errnum`: the system's own text.
QString writeFailureReason(int errnum);

// A stream writer writes through the device itself (buffered; a refused write fails the device
// with the system's reason as its error string); a library that opens files by name is given
// path().
class ExportFile : public QIODevice {
public:
    // Creates the new file beside `target`, its name ending in `extension` (the dBase library
    // insists on its own); `companions` are the extensions of files a library writes beside it
    // (the dBase character-set note). Throws ExportError when the folder takes no new file.
    ExportFile(const QString& target, const QString& extension, QStringList companions = {});
    // Removes the new file and its companions unless they were committed.
    ~ExportFile() override;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // The new file, for libraries that open it by name.
    const QString& path() const { return temp_; }
    // The first failed write's error number, 0 while none.
    int failure() const { return failure_; }

    // Writes what is buffered, makes it durable, closes the file and gives it the target's name
    // (a companion the target's name with its extension; a target's companion that was not
    // written again goes, as it would describe the wrong file). Throws ExportError with the
    // reason of the first failure.
    void commit();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void recordFailure(int errnum);
    bool writeBuffer();

    QString target_, temp_;
    QStringList companions_;
    int fd_ = -1;
    int failure_ = 0;
    QByteArray buffer_;
    bool committed_ = false;
};

// A C stream for the libraries that write through stdio (pxlib, and shapelib through its file
// hooks): every read, write, seek and close goes straight to the file, and the error number of
// the first failed open, write, flush or close is put in `*failure` (when it is still 0).
// `mode` as for fopen ("wb+"). Returns null with errno set when the file cannot be opened.
FILE* openCheckedStream(const char* path, const char* mode, int* failure);

} // namespace records
