/*
 * Turns raw Paradox values into Qt values for the import: doubles into exact decimal text, BCD
 * bytes into doubles, and day or millisecond counts into UTC date-times. Invalid stored values
 * throw SourceError (BCD) or give an invalid QDateTime (dates).
 */
#include "paradox_values.h"

#include <QLocale>
#include <QTimeZone>

#include "source_rows.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace recmigrate {

namespace {
// Julian day of the day before 1 January 0001 (proleptic Gregorian), Paradox's day 0.
constexpr qint64 ParadoxEpochJulianDay = 1721425;
constexpr double MsPerDay = 86400000.0;
} // namespace

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // Most relay values are whole numbers, whose shortest text is their digits.
    if (std::abs(value) < 1e15 && std::trunc(value) == value)
        return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double bcdValue(const uchar* p, int decimals, const QString& field)
{
    constexpr int Digits = 32;
    // The sign bit set means positive; the low six bits are the scale.
    const bool negative = !(p[0] & 0x80);
    const int scale = p[0] & 0x3F;
    if (scale > Digits)
        throw SourceError(
            QStringLiteral("%1 holds a BCD value of %2 decimals, more than its %3 digits")
                .arg(field)
                .arg(scale)
                .arg(Digits));
    const int point = Digits - scale;
    // Example: scale 2 and 1 declared decimal give point 30 and end 31: digits 0 to 29 before the
    // point, one after it, and the stray last digit is never read.
    const int end = point + std::min(scale, decimals);
    QByteArray text = negative ? "-" : "";
    int significant = 0;
    for (int k = 0; k < end; ++k) {
        if (k == point)
            text += '.';
        if (significant == BcdSignificantDigits) {
            if (k >= point)
                break;
            text += '0'; // a place before the point still sets the magnitude
            continue;
        }
        const uchar byte = p[1 + k / 2];
        int digit = k % 2 ? byte & 0x0F : byte >> 4;
        if (negative)
            digit ^= 0x0F;
        if (digit > 9)
            throw SourceError(QStringLiteral("%1 holds a BCD value with a non-digit (%2)")
                                  .arg(field)
                                  .arg(digit, 0, 16));
        text += char('0' + digit);
        // Leading zeros are written but not counted, so the 19-digit limit runs from the first
        // nonzero digit.
        if (significant > 0 || digit != 0)
            ++significant;
    }
    return text.toDouble(); // digits, a sign and a point only: always a number
}

QDateTime dateFromParadox(long days)
{
    const QDate date = QDate::fromJulianDay(ParadoxEpochJulianDay + days);
    // Day 0 and negative days are rejected even where QDate could represent them.
    if (!date.isValid() || days < 1)
        return {};
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

QDateTime timestampFromParadox(double milliseconds)
{
    // Below one day the count would fall on day 0; the upper bound keeps the day count near
    // 1.16e9, within a 32-bit long.
    if (!std::isfinite(milliseconds) || milliseconds < MsPerDay || milliseconds > 1e17)
        return {};
    const double day = std::floor(milliseconds / MsPerDay);
    const QDateTime date = dateFromParadox(long(day));
    if (!date.isValid())
        return {};
    // The milliseconds left after whole days give the time of day, added to midnight UTC.
    const auto ms = qint64(std::llround(milliseconds - day * MsPerDay));
    return date.addMSecs(ms);
}

} // namespace recmigrate
