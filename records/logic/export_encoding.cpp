#include "export_encoding.h"

#include <QFileDevice>

namespace records {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the character set leaves the byte unassigned.
constexpr char16_t High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Walks the code points of a UTF-16 text; an unpaired surrogate counts as U+FFFD.
template <typename F> void forEachCodePoint(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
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

int ansiByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    if (c > 0xFFFF || c == 0)
        return -1;
    for (int i = 0; i < 32; ++i)
        if (High[i] == c)
            return 0x80 + i;
    return -1;
}

bool ansiHolds(QStringView text)
{
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 && (c < 0xA0 || c > 0xFF) && ansiByte(c) < 0)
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
        forEachCodePoint(text, [&](char32_t c) {
            const int b = ansiByte(c);
            out.append(b < 0 ? '?' : char(b));
        });
        return;
    }
    forEachCodePoint(text, [&](char32_t c) {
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
    out.reserve(text.size());
    appendEncoded(out, text, charset);
    return out;
}

void ExportStream::flush()
{
    if (buffer_.isEmpty())
        return;
    const qint64 written = device_.write(buffer_);
    if (written != buffer_.size()) {
        const QString reason = device_.errorString();
        throw ExportError(reason.isEmpty() ? QStringLiteral("The file could not be written.")
                                           : reason);
    }
    buffer_.clear();
}

} // namespace records
