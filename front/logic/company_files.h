// The company profile and footer as the data folder keeps them: "ZKr9.prf" (one 216-byte
// record), "ZKr9.pr2" (the address lines) and "ZKr9.ftr" (one 160-byte record). The record
// layouts are those of existing installations and are kept byte for byte: texts are a length
// byte and single-byte (Latin-1) characters, integers 32-bit little-endian, Booleans one byte.
// Every file is written through the suite's checked writer: a failed write keeps the old file.
#pragma once

#include "checked_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zkfront {

// A font as the records keep it; style is not kept. The colour is the window system's 32-bit
// value: 0x00BBGGRR, or a system colour with the top bit set and its index below.
struct StoredFont {
    QString name;
    qint32 size = 0; // points
    quint32 color = 0;

    bool operator==(const StoredFont&) const = default;
};

struct CompanyProfile {
    QString name;
    StoredFont font;
    QString tel;
    QString fax;
    QString email;
    QString contact;

    bool operator==(const CompanyProfile&) const = default;
};

struct CompanyFooter {
    QString comment;
    StoredFont font;
    // Check and radio buttons, in the order of the record.
    bool comments = false;
    bool commentLeft = false;
    bool commentCenter = false;
    bool commentRight = false;
    bool timeDate = false;
    bool timeDateLeft = false;
    bool timeDateCenter = false;
    bool timeDateRight = false;

    bool operator==(const CompanyFooter&) const = default;
};

struct ProfileRecord {
    static constexpr int Size = 216;
    static constexpr int NameWidth = 40;
    static constexpr int FontNameWidth = 40;
    static constexpr int PhoneWidth = 20;
    static constexpr int MailWidth = 40;
    static QString fileName() { return QStringLiteral("ZKr9.prf"); }
    static QString addressFileName() { return QStringLiteral("ZKr9.pr2"); }
    // An address is a few lines: of a larger file only this much is read.
    static constexpr qint64 AddressReadBytes = 64 * 1024;
    static constexpr int AddressReadLines = 1000;

    // Reads the fields of a record; missing bytes count as zero.
    static CompanyProfile decode(const QByteArray& record);
    // Writes the fields over `record` (made 216 bytes), each text cut to its field's width;
    // the bytes after a text are zeroed, the padding bytes are left as they are.
    static void encode(const CompanyProfile& profile, QByteArray& record);
};

struct FooterRecord {
    static constexpr int Size = 160;
    static constexpr int CommentWidth = 100;
    static constexpr int FontNameWidth = 40;
    static QString fileName() { return QStringLiteral("ZKr9.ftr"); }

    static CompanyFooter decode(const QByteArray& record);
    static void encode(const CompanyFooter& footer, QByteArray& record);
};

namespace companyfiles {

// Full path of `name` in the data folder.
QString path(const QString& name);

enum class RecordRead {
    Missing,    // no such file (or it cannot be read): the buffer is untouched
    OpenFailed, // exists but cannot be opened for reading and writing: buffer untouched
    Short,      // shorter than the buffer: only the bytes it has were read over the buffer
    Read,       // the whole buffer was read
};

// Reads the start of `name` over `buffer`, keeping the bytes a short file does not cover.
RecordRead readRecord(const QString& name, QByteArray& buffer);
// Writes `record` over the start of `name` (a longer file keeps its tail), creating the file
// and the data folder when missing; the file gets mode 0600. Throws suite::WriteError.
void writeRecord(const QString& name, const QByteArray& record);

// A profile save that failed: file() is the file that failed, stored() the files that were
// replaced before it (only when a rename fails after an earlier one went through).
class ProfileWriteError : public suite::WriteError {
public:
    ProfileWriteError(const QString& file, const QString& reason, const QStringList& stored = {})
        : WriteError(reason), file_(file), stored_(stored)
    {
    }
    const QString& file() const { return file_; }
    const QStringList& stored() const { return stored_; }

private:
    QString file_;
    QStringList stored_;
};

// The profile's two files: `record` over the start of ProfileRecord::fileName(), as
// writeRecord does, and the address `lines`, each followed by CR LF, as
// ProfileRecord::addressFileName(). Both are written in full before either replaces its old
// file, so a failed write changes neither. Throws ProfileWriteError.
void writeProfile(const QByteArray& record, const QStringList& lines);

struct AddressLines {
    QStringList lines;
    bool cut = false; // the file holds more than was read
};
// The first lines of `name`, split at CR LF, LF or CR: no more than AddressReadLines lines
// from the first AddressReadBytes bytes. nullopt (with the reason in `error`) when the file
// cannot be read.
std::optional<AddressLines> readLines(const QString& name, QString* error = nullptr);

} // namespace companyfiles

} // namespace zkfront
