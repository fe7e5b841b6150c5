// What the display refresh shows for the relay data objects: the texts of the value boxes,
// labels and seven-segment displays, the alarm, trip and output-relay LEDs and the rows of the
// last-faults grid, by control name. Pure logic; the window applies it to its controls.
#pragma once

#include "link/main_state.h"

#include <QAnyStringView>
#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zkfront {

struct ShownText {
    QLatin1StringView control;
    QString text;
};

struct ShownLed {
    QLatin1StringView control;
    bool on = false;
};

struct FaultGridRow {
    QString group;
    QString fault;
    QString date;
    QString time;
    bool operator==(const FaultGridRow&) const = default;
};

struct DisplayRefresh {
    // Value boxes, unit labels and seven-segment displays (zero-filled to their digits), in
    // the order they are written.
    std::vector<ShownText> texts;
    std::vector<ShownLed> leds;
    // Rows of "sgLastFaults" counting its title row, and the rows below the title. With faults
    // the last row is left blank, so no fault of an earlier refresh stays on show.
    int gridRowCount = 0;
    std::vector<FaultGridRow> grid;

    // Lookups for tests and tools; nothing when the refresh does not write the control.
    std::optional<QString> text(QAnyStringView control) const;
    std::optional<bool> led(QAnyStringView control) const;
};

// Alarm and trip LEDs by bit of AlarmFlags1, AlarmFlags2, TripFlags1, TripFlags2 (empty: no
// LED for that bit).
extern const std::array<std::array<QLatin1StringView, 8>, 4> FlagLedNames;

// The date and time pattern of the grid's "None" row; the same on every tick.
inline constexpr QLatin1StringView NoFaultDateFormat("yyyy/MM/dd");
inline constexpr QLatin1StringView NoFaultTimeFormat("hh:mm:ss AP");

// A three-digit field that shows the real value: zero-filled to three digits, the plain
// number when it needs more digits or is negative (PadTo3 would show "000" or "00-").
QString PadTo3Shown(const QString& text);

// One refresh at `now`. `faultScratch` and `faultLines` are the caller's work lists (kept
// between ticks to spare allocations); `out` is overwritten.
void refreshDisplay(const MainState& state, const QDateTime& now, QStringList& faultScratch,
                    QStringList& faultLines, DisplayRefresh& out);
DisplayRefresh refreshDisplay(const MainState& state, const QDateTime& now);

} // namespace zkfront
