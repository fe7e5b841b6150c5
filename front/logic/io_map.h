// The relay's I/O map: the editor's values, the IOMapFrame they travel in (">" and nine
// triplets: relay 2 timer high/low, relay 3 timer high/low, relay 2 map high/low, relay 3 map
// high/low, control byte), and the decoding of the relay's report back into the editor.
#pragma once

#include "logic/settings_writes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace zkfront {

inline constexpr int IOMapCombinations = 16;   // states of the inputs D4 D3 D2 D1
inline constexpr int IOMapMaxSeconds = 3000;   // slider range of each relay timer
inline constexpr int IOMapTicksPerSecond = 20; // the relay counts its timers in 0.05 s

inline constexpr const char* IOMapDownloadedMessage = "I/O Map Downloaded!";
inline constexpr const char* IOMapNoInServiceMessage =
    "No In Service Option selected (the relay's I/O map has not been read yet). Nothing was "
    "sent.";
inline constexpr const char* R2ClearWarning =
    "Relay 2's I/O Map will be cleared with Extended selections!";
inline constexpr const char* R3ClearWarning =
    "Relay 3's I/O Map will be cleared with Extended selections!";

// The alarm-mask boxes by control-byte bit 4 + index.
enum AlarmMask { PtcAlarm = 0, UnbalancedAlarm = 1, MinimumLoadAlarm = 2, OverloadAlarm = 3 };

// What page 6 shows and sends. A list index of -1 means no item selected.
struct IOMapEditor {
    std::array<bool, IOMapCombinations> r2{}; // relay 2 selected for combination k
    std::array<bool, IOMapCombinations> r3{};
    int r2Seconds = 0; // timer slider positions, whole seconds
    int r3Seconds = 0;
    int inService = -1;           // Control_D: bits 0-1
    int r2Option = -1;            // Control_D_R2: "None", "Restart Timer  (Default)", "Trip"
    int r3Option = -1;            // Control_D_R3: "None", "Trip (Default)", "Alarm"
    std::array<bool, 4> alarms{}; // by AlarmMask

    bool operator==(const IOMapEditor&) const = default;
};

// The map bytes of one relay: bit n of the low byte is combination n, of the high byte 8 + n.
int mapLowByte(const std::array<bool, IOMapCombinations>& boxes);
int mapHighByte(const std::array<bool, IOMapCombinations>& boxes);
// The control byte: the in-service option, and, when either extended option is not "None",
// the extended actions and the alarm mask (taken from the boxes even while they are hidden).
int controlByte(const IOMapEditor& editor);

// The 28-character frame, or a refusal when a byte would leave 0..255 (no in-service option
// selected before the relay's first map report).
WriteCommand ioMapFrame(const IOMapEditor& editor);

// The relay's map as last reported.
struct IOMapRecord {
    int R2MapLo = 0, R2MapHi = 0, R3MapLo = 0, R3MapHi = 0;
    int IOControl = 0;
    int R2Timer = 0, R3Timer = 0; // in 0.05 s, not reduced to 16 bits

    double R2Delay() const { return R2Timer / double(IOMapTicksPerSecond); }
    double R3Delay() const { return R3Timer / double(IOMapTicksPerSecond); }
    bool operator==(const IOMapRecord&) const = default;
};

// Takes one report (27 digits in the order received; missing positions are no digits). Each
// field is taken only when its own digits are valid; the others keep their values.
void setIORecord(IOMapRecord& record, QByteArrayView digits);
// The editor as the report shows it: boxes, lists, alarm mask, sliders (whole seconds, a half
// to the even neighbour, at most 3000).
IOMapEditor editorFromRecord(const IOMapRecord& record);

// A timer in 0.05 s as whole seconds on the slider.
int sliderSeconds(int ticks);
// "2 min 5 sec " for 125 s.
QString timerLabel(int seconds);
// "0:02:05" for 125 s, with the system time separator: what the relay record stores.
QString timerText(int seconds);

} // namespace zkfront
