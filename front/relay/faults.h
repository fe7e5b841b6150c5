// The relay's counters, its last four fault records and the start-up stamp, with the texts
// the Actual page, the fault grid and the save dialog show for them, and the fault page's
// access codes.
#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <array>

namespace zkfront {

// Fault names by fault bit (bit 15 has none). The bit order is that of the actual trip bytes.
inline constexpr std::array<QLatin1StringView, 15> FaultNames{
    QLatin1StringView("Over Current Trip"),   QLatin1StringView("Run Stall Trip"),
    QLatin1StringView("Unbalanced Trip"),     QLatin1StringView("Single Phase Trip"),
    QLatin1StringView("Under Current Trip"),  QLatin1StringView("Earth Leackage Trip"),
    QLatin1StringView("Phase Rotation Trip"), QLatin1StringView("Under Voltage Trip"),
    QLatin1StringView("Over Voltage Trip"),   QLatin1StringView("PTC1 Trip"),
    QLatin1StringView("PTC2 Trip"),           QLatin1StringView("PTC3 Trip"),
    QLatin1StringView("Frozen Contact Trip"), QLatin1StringView("Earth Fault"),
    QLatin1StringView("Short Circuit")};

// Date pattern of the fault and start-up dates: year/month/day. Letters as in QDate:
// yyyy, yy, MM, M, dd, d; text in single quotes is literal.
inline constexpr QLatin1StringView defaultFaultDateFormat("yyyy/MM/dd");

// One last-fault record: the 16 fault bits (bit i is FaultNames[i]) and a two-digit year.
struct FaultRecord {
    int Flags = 0;
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
};

struct DateStamp {
    int Year = 0; // two digits
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
};

class TzkFaults {
public:
    TzkFaults() = default;

    // "e", "f", "g": running hours, trip faults, start-ups from two triplets, high byte first.
    // An ill-formed half counts as 0; there is no range test.
    void DecodeCounter(char letter, QByteArrayView d);
    // "h" to "k": records 1 to 4. Flags change only when both flag triplets are well formed;
    // each date and time field is taken only when well formed and within its limit.
    void DecodeFaultRecord(char letter, QByteArrayView d);
    // "~": year, month, day, hour, minute under the same rule as a record's date and time.
    void DecodeStartUp(char letter, QByteArrayView d);

    QString RunHours() const { return QString::number(RunHours_); }
    QString TripFaults() const { return QString::number(TripFaults_); }
    QString StartUps() const { return QString::number(StartUps_); }

    // Record n = 1..4; any other n gives an empty record.
    const FaultRecord& Record(int n) const;
    const DateStamp& StartUpStamp() const { return StartUpStamp_; }

    // The record's fault name: "Frozen Contact Trip" when bit 12 is set, else the lowest
    // named bit; empty when no named bit is set.
    QString FaultText(int n) const;
    // Replaces `lines` with the record number and one line per fault, in the grid's order.
    void FaultList(int n, QStringList& lines) const;
    // "yyyy/MM/dd" by default; all zeros while month or day is 0 (nothing recorded).
    QString FaultDate(int n, const QString& format = defaultFaultDateFormat) const;
    // "hh:mm AM/PM" on the 12-hour clock with the locale's time separator; "00:00" when the
    // recorded time is impossible.
    QString FaultTime(int n) const;
    QString StartUpDate(const QString& format = defaultFaultDateFormat) const;
    QString StartUpTime() const;

    const QString& MasterFaultsPassword() const { return MasterFaultsPassword_; }
    // Program setting, loaded at start-up; not changed while the program runs.
    void SetMasterFaultsPassword(const QString& text) { MasterFaultsPassword_ = text; }
    const QString& FaultsPassword() const { return FaultsPassword_; }
    void SetFaultsPassword(const QString& text) { FaultsPassword_ = text; }

    // The six write digits of a counter: high byte triplet, low byte triplet ("300" gives
    // "001044"); a text that is no number gives "000000".
    static QString CounterTo6Digits(const QString& text);
    static QString PadTo3(const QString& text);
    // d1 d2 d3 as 0..999; -1 when any character is not a digit.
    static int DigitsToInt(char d1, char d2, char d3);
    // d1 d2 d3 read as BCD without reduction or nibble check (0 5 9 gives 41); -1 when any
    // character is not a digit.
    static int BcdDigitsToInt(char d1, char d2, char d3);

private:
    int RunHours_ = 0;
    int TripFaults_ = 0;
    int StartUps_ = 0;
    std::array<FaultRecord, 4> Records_{};
    DateStamp StartUpStamp_{};
    QString MasterFaultsPassword_ = QStringLiteral("quorvak");
    QString FaultsPassword_ = QStringLiteral("572");
};

} // namespace zkfront
