// Text files written by hand or by older installations: UTF-8 when the bytes are valid UTF-8 (a
// byte-order mark is dropped), otherwise Windows-1252, the code page those installations wrote.
// The relay records' CSV import reads its files by the same rule.
#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace pollsim {

QString decodeText(QByteArrayView bytes);

// One Windows-1252 byte as a character; the five bytes the code page leaves undefined are read
// as the control characters of the same number.
QChar fromWindows1252(unsigned char byte);
// The Windows-1252 byte of `ch`, or -1 when the code page has none.
int toWindows1252(QChar ch);

} // namespace pollsim
