// The time stamps an import gives its rows. A row's stamp is its date plus `StampOffset`, a time
// of day that starts at 0:00:00 with each import and is never reset between rows; while the
// destination already holds the candidate stamp the offset moves on by one second. So rows of
// one date get 0:00:00, 0:00:01, ..., a row of a later date goes on from the offset reached, and
// importing the same rows again gives new stamps instead of duplicates.
//
// The seconds carry into the minutes and the minutes into the hours up to 23:59:59, after which
// the offset wraps to 0:00:00 and the search goes on: a table with a few records a day over some
// years needs offsets far beyond the first hour. Only a date whose 86,400 stamps are all taken
// has no stamp to give.
#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

namespace recmigrate {

class StampOffset {
public:
    static constexpr int SecondsPerDay = 86400;

    int hours() const { return seconds_ / 3600; }
    int minutes() const { return seconds_ / 60 % 60; }
    int seconds() const { return seconds_ % 60; }
    QTime time() const { return QTime(0, 0).addSecs(seconds_); }

    void reset() { seconds_ = 0; }
    // One second on; after 23:59:59 comes 0:00:00.
    void advance() { seconds_ = (seconds_ + 1) % SecondsPerDay; }

private:
    int seconds_ = 0;
};

// True when the destination holds a record with exactly this stamp.
using StampTaken = std::function<bool(const QDateTime&)>;

// The stamp for a row of `date`: date + offset, the offset advanced while `taken` says the
// candidate is held. nullopt when all 86,400 stamps of the date are taken (the offset is then
// where it started). Stamps are in UTC, so every time of day exists on every date.
std::optional<QDateTime> nextFreeStamp(const QDate& date, StampOffset& offset,
                                       const StampTaken& taken);

} // namespace recmigrate
