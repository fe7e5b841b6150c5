// Conversions of the values Paradox stores into the kinds of the relay record table.
#pragma once

#include <QDateTime>
#include <QString>

namespace recmigrate {

// The shortest decimal text that reads back as the same double, without an exponent
// (1.05 gives "1.05", 1e-5 gives "0.00001"; both zeros give "0").
QString numberText(double value);

// The significant digits of a BCD value that are read. Some programs write a double into a BCD
// field digit by digit past its precision and leave nibbles above 9 in the lowest places (0.123
// as 0.1229999999999999980 and then such nibbles); 19 digits give every double back, and the
// places beyond them are taken as 0 rather than read.
inline constexpr int BcdSignificantDigits = 19;

// A BCD value: a sign and scale byte, then 32 digits, the last `scale` of them after the point
// (negative values store each digit's complement). Only the first `decimals` digits after the
// point count, as the field declares them: a table of the original engine may carry stray digits
// beyond them. Of those, the places after the first BcdSignificantDigits counted from the first
// digit that is not 0 are taken as 0. Throws SourceError, naming `field`, when a digit that
// counts is no digit.
double bcdValue(const uchar* p, int decimals, const QString& field);

// Paradox counts dates in days with 1 January of the year 1 as day 1; time stamps in
// milliseconds from the start of that count. Both give date-times in UTC, so no daylight-saving
// gap moves a time of day. An out-of-range value gives an invalid date-time.
QDateTime dateFromParadox(long days);
QDateTime timestampFromParadox(double milliseconds);

} // namespace recmigrate
