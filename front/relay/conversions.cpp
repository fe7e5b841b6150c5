/*
 * Implements the shared encodings: the decimal text of a value, whole-number parsing, zero-filled
 * fixed-width fields and BCD text.
 */
#include "conversions.h"

#include <QLatin1StringView>

#include <charconv>

namespace zkfront {

void SetDecimal(QString& field, int value)
{
    // Twelve characters hold any 32-bit int in decimal, sign included; -2147483648 takes eleven.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const qsizetype n = end - digits;
    if (field.size() == n) {
        const QChar* old = field.constData();
        qsizetype i = 0;
        while (i < n && old[i].unicode() == char16_t(digits[i]))
            ++i;
        if (i == n)
            return;
    }
    field = QLatin1StringView(digits, n);
}

bool ParseInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

QString ZeroFill(const QString& text, int width)
{
    QString result(width, QLatin1Char('0'));
    int n = 0;
    const bool isNumber = ParseInt(text, n);
    // A number is re-spelt by QString::number, so " 007 " is treated as "7". Examples: "45" at
    // width 3 gives "045", "1234" at width 3 stays "000", and "abc" gives "00a".
    const QString s = isNumber ? QString::number(n) : text;
    if (s.isEmpty())
        return result;
    if (!isNumber || n < 0)
        result[width - 1] = s[0];
    else if (s.size() <= width)
        result.replace(width - s.size(), s.size(), s);
    return result;
}

QString PadTo3(const QString& text)
{
    return ZeroFill(text, 3);
}

QString IntTo3ByteStr(int value)
{
    return PadTo3(QString::number(value));
}

QString ToBcdText(quint16 value)
{
    return QString::number(value % 10 + 16 * ((value / 10) % 10));
}

} // namespace zkfront
