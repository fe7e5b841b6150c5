/*
 * Turns text into export bytes, as Windows-1252 with "?" for what it cannot hold or as UTF-8, and
 * writes ExportStream's buffer to its device. ExportStream appends through appendEncoded and calls
 * flush once its buffer reaches a chunk; a short write becomes an ExportError.
 */
#include "export_encoding.h"

#include "windows1252.h"

#include <QFileDevice>

namespace records {

namespace {

// Walks the code points of a UTF-16 text; an unpaired surrogate counts as U+FFFD.
template <typename F> void forEachCodePoint(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate followed by a low one makes one code point, so U+D83D U+DE00 gives
        // U+1F600 and the low half is skipped.
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        f(c);
    }
}

} // namespace

bool ansiHolds(QStringView text)
{
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // Below 0x80 is ASCII and 0xA0 to 0xFF are the same bytes in Windows-1252, so only 0x80 to
        // 0x9F and units above 0xFF are looked up; a negative lookup means no byte.
        if (c >= 0x80 && (c < 0xA0 || c > 0xFF) && suite::toWindows1252(c) < 0)
            return false;
    }
    return true;
}

void appendEncoded(QByteArray& out, QStringView text, Charset charset)
{
    // Plain ASCII, nearly every value, is copied as it is.
    const qsizetype n = text.size();
    const QChar* chars = text.data();
    qsizetype ascii = 0;
    // Counts the leading ASCII units; only when the whole text is ASCII does the fast path copy
    // it, one byte per unit.
    while (ascii < n && chars[ascii].unicode() < 0x80)
        ++ascii;
    if (ascii == n) {
        const qsizetype at = out.size();
        out.resize(at + n);
        char* dst = out.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = char(chars[i].unicode());
        return;
    }
    if (charset == Charset::Ansi) {
        // Windows-1252 is looked up per code point, so a surrogate pair is looked up once and
        // gives one byte.
        forEachCodePoint(text, [&](char32_t c) {
            const int b = suite::toWindows1252(c);
            out.append(b < 0 ? '?' : char(b));
        });
        return;
    }
    forEachCodePoint(text, [&](char32_t c) {
        // UTF-8 takes one byte below 0x80, two below 0x800, three below 0x10000, else four; U+00E9
        // becomes 0xC3 0xA9.
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    });
}

QByteArray encoded(QStringView text, Charset charset)
{
    QByteArray out;
    // One byte per UTF-16 unit fits ASCII and Windows-1252 exactly; UTF-8 output may grow past it.
    out.reserve(text.size());
    appendEncoded(out, text, charset);
    return out;
}

void ExportStream::flush()
{
    if (buffer_.isEmpty())
        return;
    const qint64 written = device_.write(buffer_);
    // A partial write counts as a failure too, and the buffer is kept because clear is reached
    // only on success; a device with no error text gets a general sentence.
    if (written != buffer_.size()) {
        const QString reason = device_.errorString();
        throw ExportError(reason.isEmpty() ? QStringLiteral("The file could not be written.")
                                           : reason);
    }
    buffer_.clear();
}

} // namespace records
