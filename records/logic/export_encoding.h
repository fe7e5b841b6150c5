// Text to bytes for the export files: Windows-1252 ("ANSI", what Windows programs of the
// relay shops read by default) or UTF-8, and a buffered byte stream that reports a failed write
// (a full disk, a lost network share) as an ExportError.
#pragma once

#include "export_format.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringView>

namespace records {

// Whether every character of `text` has a Windows-1252 byte.
bool ansiHolds(QStringView text);
// Appends `text` to `out` in `charset`; a character Windows-1252 cannot hold becomes "?".
void appendEncoded(QByteArray& out, QStringView text, Charset charset);
QByteArray encoded(QStringView text, Charset charset);

class ExportStream {
public:
    ExportStream(QIODevice& device, Charset charset) : device_(device), charset_(charset)
    {
        buffer_.reserve(Chunk + 4096);
    }
    ~ExportStream() = default;
    ExportStream(const ExportStream&) = delete;
    ExportStream& operator=(const ExportStream&) = delete;

    Charset charset() const { return charset_; }
    ExportStream& text(QStringView s)
    {
        appendEncoded(buffer_, s, charset_);
        return spill();
    }
    ExportStream& raw(const char* s)
    {
        buffer_.append(s);
        return spill();
    }
    ExportStream& raw(const QByteArray& s)
    {
        buffer_.append(s);
        return spill();
    }
    ExportStream& raw(char c)
    {
        buffer_.append(c);
        return spill();
    }
    QByteArray& buffer() { return buffer_; }
    // Writes what is buffered; throws ExportError when the device refuses it.
    void flush();

private:
    static constexpr qsizetype Chunk = 1 << 16;
    ExportStream& spill()
    {
        if (buffer_.size() >= Chunk)
            flush();
        return *this;
    }

    QIODevice& device_;
    Charset charset_;
    QByteArray buffer_;
};

} // namespace records
