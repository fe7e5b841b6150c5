/*
 * Finds a row's stamp by trying midnight UTC plus the shared offset, moving the offset one second
 * for each taken candidate.
 */
#include "stamp_offset.h"

#include <QTimeZone>

namespace recmigrate {

std::optional<QDateTime> nextFreeStamp(const QDate& date, StampOffset& offset,
                                       const StampTaken& taken)
{
    const QDateTime midnight(date, QTime(0, 0), QTimeZone::utc());
    // One try per second of the day bounds the search.
    for (int tries = 0; tries < StampOffset::SecondsPerDay; ++tries) {
        const QDateTime candidate =
            midnight.addSecs(offset.hours() * 3600 + offset.minutes() * 60 + offset.seconds());
        if (!taken(candidate))
            return candidate;
        offset.advance();
    }
    return std::nullopt;
}

} // namespace recmigrate
