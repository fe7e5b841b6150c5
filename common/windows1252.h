// Windows-1252, the code page that the older Windows installations wrote their text files in,
// and the rule by which the suite reads such files: UTF-8 when the bytes are valid UTF-8 (a
// byte-order mark is dropped), otherwise Windows-1252.
#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace suite {

// One byte as a character; the five bytes the code page leaves undefined are read as the
// control characters of the same number.
QChar fromWindows1252(unsigned char byte);
// The byte of `c`, or -1 when the code page has none (the five undefined bytes included).
int toWindows1252(char32_t c);
// UTF-8 when valid, else Windows-1252.
QString decodeUtf8OrWindows1252(QByteArrayView bytes);

} // namespace suite
