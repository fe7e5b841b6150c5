#include "paradox_values.h"

#include <QLocale>
#include <QTimeZone>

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

QDateTime dateFromParadox(long days)
{
    const QDate date = QDate::fromJulianDay(ParadoxEpochJulianDay + days);
    if (!date.isValid() || days < 1)
        return {};
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

QDateTime timestampFromParadox(double milliseconds)
{
    if (!std::isfinite(milliseconds) || milliseconds < MsPerDay || milliseconds > 1e17)
        return {};
    const double day = std::floor(milliseconds / MsPerDay);
    const QDateTime date = dateFromParadox(long(day));
    if (!date.isValid())
        return {};
    const auto ms = qint64(std::llround(milliseconds - day * MsPerDay));
    return date.addMSecs(ms);
}

} // namespace recmigrate
