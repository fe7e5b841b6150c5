/*
 * Maps single bytes to characters in Windows-1252 and back, and decodes file bytes as UTF-8 when
 * they decode without error, otherwise byte by byte through fromWindows1252. Bytes below 0x80 and
 * from 0xA0 up map to the same code point; only 0x80 to 0x9F go through the table.
 */
#include "windows1252.h"

#include <QStringDecoder>

#include <array>

namespace suite {

namespace {

// The bytes 0x80 to 0x9F; the rest of the upper half is Latin-1. The five undefined bytes
// carry their own number.
constexpr std::array<char16_t, 32> High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool undefinedByte(int byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

} // namespace

QChar fromWindows1252(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? QChar(High[byte - 0x80]) : QChar(byte);
}

int toWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // A linear search over the 32 entries; entries for undefined bytes are skipped, so their code
    // points give -1 rather than a byte.
    for (size_t i = 0; i < High.size(); ++i)
        if (High[i] == c && !undefinedByte(int(0x80 + i)))
            return int(0x80 + i);
    return -1;
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // The fallback makes exactly one character per byte, overwriting whatever the failed UTF-8
    // decode produced.
    text.resize(bytes.size());
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = fromWindows1252(static_cast<unsigned char>(b));
    return text;
}

} // namespace suite
