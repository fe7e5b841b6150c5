// The record download's frames: the 26 writes that put a stored relay record back into a relay
// (settings, calibration, serial number, counters, I/O map), and the check that refuses a
// record before anything is sent when one of its values would go out malformed or out of range.
#pragma once

#include "db/relay_database.h"

#include <QString>
#include <QStringList>

#include <array>

namespace records {

// Frames 0..25 and the step that means "done".
inline constexpr int DownloadFrameCount = 26;
inline constexpr int DownloadDone = 26;
using DownloadFrames = std::array<QString, DownloadFrameCount>;

// The five groups of the download options dialog.
struct DownloadGroups {
    bool settings = false;    // cbSetDL: frames 0..13
    bool calibration = false; // cbCalDL: frames 14..20
    bool serial = false;      // cbSerDL: frame 21
    bool counters = false;    // cbLFCDL: frames 22..24
    bool ioMap = false;       // cbIOmDL: frame 25

    bool any() const { return settings || calibration || serial || counters || ioMap; }
    bool operator==(const DownloadGroups&) const = default;
};

// The lists the record's texts are coded from.
inline constexpr std::array<const char*, 4> LineVoltages = {"0", "110", "380", "525"};
inline constexpr std::array<const char*, 10> MinLoadResetDelays = {
    "Manual", "10sec", "5min", "10min", "20min", "30min", "45min", "1hr", "3hr", "6hr"};
inline constexpr std::array<const char*, 4> InServiceOptions = {
    "without InService", "Relay_2 and InService", "Relay_3 and InService",
    "Relay 2 & 3 and InService"};
// The extended options of relays 2 and 3; the third entry of each sets control bit 2 or 3.
inline constexpr std::array<const char*, 3> ExtRelay2Options = {"None", "Restart Timer  (Default)",
                                                                "Trip"};
inline constexpr std::array<const char*, 3> ExtRelay3Options = {"None", "Trip (Default)", "Alarm"};

// An integer 0..255 with bit n set exactly when bn is true.
int PackIOByte(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7);

// Codes and bytes of the frames, from the record's texts.
// Line voltage code: 0 -> 0, 110 -> 1, 380 -> 2, 525 -> 3, any other value -> 0.
int lineVoltageCode(int volts);
// Position of the reset-delay text in MinLoadResetDelays, -1 when it is not there.
int resetDelayCode(const QString& text);
// The decimal number `text` times num/den, rounded to the nearest integer with an exact half
// going to the even neighbour. The arithmetic is exact on the decimal digits (0.02 is not a
// binary fraction). False when the text is no decimal number or the result leaves 32 bits.
bool scaledRound(const QString& text, long long num, long long den, int& result);
// A relay timer text "h:nn:ss" as the relay's 0.05 s ticks: minutes from characters 3-4,
// seconds from 6-7; the hour is not sent. False when the text is too short or holds other
// than digits there.
bool timerTicks(const QString& text, int& ticks);
// Option bytes "N" and "O" from the record's Boolean fields.
int optionByte1(const RelayRecord& record);
int optionByte2(const RelayRecord& record);
// The control byte of the I/O-map frame.
int ioControlByte(const RelayRecord& record);
// ">" and the nine triplets of the record's I/O map.
QString ioMapFrame(const RelayRecord& record);

// Empty frames, then the frames of the selected groups built from the record. Run
// checkDownload first: a refused record builds frames the relay must not get.
DownloadFrames buildDownloadFrames(const RelayRecord& record, const DownloadGroups& groups);

// One refused value: the field, its value as stored and why.
struct DownloadRefusal {
    QString field;
    QString value;
    QString reason;
};

// Every value of the selected groups that would go to the relay malformed or out of range,
// with the ranges and refusals of the pages' writes. Empty when the record may be sent.
QList<DownloadRefusal> checkDownload(const RelayRecord& record, const DownloadGroups& groups);
// The one message that lists them.
QString refusalMessage(const QList<DownloadRefusal>& refusals);

} // namespace records
