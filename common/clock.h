// The one place that reads the current date and time, so tests can fix it.
#pragma once

#include <QDateTime>

#include <optional>

namespace suite {

class Clock {
public:
    static QDateTime now() { return fixed().value_or(QDateTime::currentDateTime()); }
    // Tests fix the time; an empty value returns to the system clock.
    static void set(std::optional<QDateTime> t) { fixed() = std::move(t); }

private:
    static std::optional<QDateTime>& fixed()
    {
        static std::optional<QDateTime> t;
        return t;
    }
};

} // namespace suite
