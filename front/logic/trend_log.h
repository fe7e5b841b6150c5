// The trend feed of the "Log" page: the 15 plot channels, the row one plot tick appends, and
// the CSV recording of those rows.
#pragma once

#include "relay/prosess.h"

#include <QDateTime>
#include <QFile>
#include <QLatin1StringView>
#include <QString>

#include <array>

namespace zkfront {

inline constexpr int TrendChannelCount = 15;

// Channel names in plot order; the log file's header uses them.
inline constexpr std::array<QLatin1StringView, TrendChannelCount> TrendChannelNames{
    QLatin1StringView("I-Red"),       QLatin1StringView("I-White"), QLatin1StringView("I-Blue"),
    QLatin1StringView("Thermal_Cap"), QLatin1StringView("Vphase"),  QLatin1StringView("Vline"),
    QLatin1StringView("DI1"),         QLatin1StringView("DI2"),     QLatin1StringView("DI3"),
    QLatin1StringView("DI4"),         QLatin1StringView("DI5"),     QLatin1StringView("RELAY1"),
    QLatin1StringView("RELAY2"),      QLatin1StringView("RELAY3"),  QLatin1StringView("RELAY4")};

// Legend titles: the channel names except "Th Cap".
inline constexpr std::array<QLatin1StringView, TrendChannelCount> TrendChannelTitles{
    QLatin1StringView("I-Red"),  QLatin1StringView("I-White"), QLatin1StringView("I-Blue"),
    QLatin1StringView("Th Cap"), QLatin1StringView("Vphase"),  QLatin1StringView("Vline"),
    QLatin1StringView("DI1"),    QLatin1StringView("DI2"),     QLatin1StringView("DI3"),
    QLatin1StringView("DI4"),    QLatin1StringView("DI5"),     QLatin1StringView("RELAY1"),
    QLatin1StringView("RELAY2"), QLatin1StringView("RELAY3"),  QLatin1StringView("RELAY4")};

// One sample per channel, element i for channel i.
using TrendRow = std::array<double, TrendChannelCount>;

// The row of the actual values: phase currents always in %, thermal capacity used, the two
// voltages, and each input and output relay in a band of its own (on = top of the band).
TrendRow trendRow(const TzkProsess& prosess);

// Where a "LogPath" from the settings file points on this system: the Windows separators of
// older settings files become "/" and doubled separators collapse ("C:\dir\\Log" style).
QString logFilePath(const QString& logPath);

// Records trend rows to a CSV file: a header line (time, then the 15 channel names) when the
// file is new or empty, then one line per row, each written through at once so a crash or a
// pulled cable loses at most the row being written. An existing log is appended to.
class TrendLog {
public:
    static constexpr const char* TimeFormat = "yyyy-MM-dd hh:mm:ss";

    // Starts recording to `logPath` (a settings-file LogPath). Returns an empty text on
    // success, else why it did not start; recording is then off.
    QString start(const QString& logPath);
    void stop();
    bool isActive() const { return file_.isOpen(); }
    QString fileName() const { return path_; }

    // Writes one row; does nothing while not recording. A failed write stops the recording and
    // returns why, so the caller can tell the user once.
    QString append(const QDateTime& at, const TrendRow& row);

private:
    ::QFile file_;
    QString path_; // the file open for recording, or last open
};

} // namespace zkfront
