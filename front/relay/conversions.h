// Value encodings of the relay line. Each has one implementation here; the data objects
// and the main window expose them under their own names and call these.
#pragma once

#include <QString>

namespace zkfront {

// Zero-fills the decimal value of `text` to `width` characters. A value too wide for the
// field gives all zeros; a negative value or a text that is no number puts its first
// character in the last place ("-20" -> "00-").
QString ZeroFill(const QString& text, int width);

// The three-digit field of a decimal text, and of an integer (the relay's DecimalTriplet).
QString PadTo3(const QString& text);
QString IntTo3ByteStr(int value);

// The BCD byte of the two lowest decimal digits of `value`, as decimal text (45 -> "69").
QString ToBcdText(quint16 value);

// The byte a triplet of digit characters carries, (d1 d2 d3) mod 256; 0 when one is no digit.
inline int TripletByte(char d1, char d2, char d3)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(d1) || !digit(d2) || !digit(d3))
        return 0;
    return ((d1 - '0') * 100 + (d2 - '0') * 10 + (d3 - '0')) % 256;
}

// Stores the plain decimal text of `value` in `field`. The decoders run for every field the
// relay sends, so an unchanged value costs no allocation and no locale lookup.
void SetDecimal(QString& field, int value);

// The framework's refusal of a text that should be a whole number.
inline QString NotAnIntegerMessage(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Integer value of a decimal text the way the relay texts are read: optional sign, digits,
// surrounding blanks allowed; anything else (or a value beyond 32 bits) is no number.
bool ParseInt(const QString& text, int& value);

// The integer a stored value text holds; 0 for a text that is no number.
inline int IntOf(const QString& text)
{
    int value = 0;
    return ParseInt(text, value) ? value : 0;
}

} // namespace zkfront
