/*
 * Turns one MainState snapshot into a DisplayRefresh: control-name/text pairs, LED states and the
 * rows of the last-faults grid. refreshDisplay clears the output, then reads the process,
 * settings, faults, calibration, RTC and DP data in a fixed order. It formats each value by zero
 * padding, a choice of unit or voltage scaling, and appends the result through the local show
 * lambda. text() and led() search those lists for a control name. The two-argument overload
 * supplies fresh work lists for callers that do not keep them between ticks.
 */
#include "logic/display_refresh.h"

#include "relay/conversions.h"

#include <QLocale>

namespace zkfront {

namespace {

using L = QLatin1StringView;

// General format with four significant digits, no trailing zeros, the user's decimal sign.
QString voltageText(double v)
{
    // 'g' with precision 4 switches to exponent form past four integer digits. A raw count of 100
    // gives 312.5 → "312.5", and 4000 gives 12500 → "1.25e+04".
    QString text = QString::number(v, 'g', 4);
    // QString::number always writes '.', so only that character needs swapping. Under a locale
    // with a decimal comma, "312.5" becomes "312,5".
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QString twoDigits(int v)
{
    // The width is a minimum, so 7 → "07" while 123 stays "123".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// text is compared with the MinLoadResetDelay setting; value and unit are what ActualRS4 and
// lMLRDelay receive.
struct ResetDelayRow {
    L text;
    L value;
    L unit;
};

// The text column holds the same ten strings, in the same order, as minLoadResetDelayItems in
// page_fill.cpp. "Manual" writes "M" with a single-space unit, so the unit label no longer shows
// an earlier unit.
constexpr ResetDelayRow ResetDelays[] = {
    {L("Manual"), L("M"), L(" ")},   {L("10sec"), L("10"), L("sec")},
    {L("5min"), L("5"), L("min")},   {L("10min"), L("10"), L("min")},
    {L("20min"), L("20"), L("min")}, {L("30min"), L("30"), L("min")},
    {L("45min"), L("45"), L("min")}, {L("1hr"), L("1"), L("hour")},
    {L("3hr"), L("3"), L("hours")},  {L("6hr"), L("6"), L("hours")},
};

// Index m is lit from bit m of RelayStatus.
constexpr L RelayLedNames[] = {L("ledRelayStat1"), L("ledRelayStat2"), L("ledRelayStat3"),
                               L("ledRelayStat4")};

} // namespace

// clang-format off
const std::array<std::array<QLatin1StringView, 8>, 4> FlagLedNames{{
    {L("ledAlarmIS"), L("ledAlarmOC"), L("ledAlarmRS"), L("ledAlarmUb"), L("ledAlarmSP"),
     L("ledAlarmUC"), L("ledAlarmEL"), L("ledAlarmUV")},
    {L("ledAlarmRTD1"), L("ledAlarmRTD2"), L("ledAlarmRTD3"), L("ledAlarmOV"), L("ledAlarmFC"),
     L("ledAlarmEF"), L("ledAlarmSC"), L()},
    {L("LedTripOC"), L("LedTripRS"), L("LedTripUb"), L("LedTripSP"), L("LedTripUC"),
     L("LedTripEL"), L("LedTripPR"), L("LedTripUV")},
    {L("LedTripOV"), L("LedTripRTD1"), L("LedTripRTD2"), L("LedTripRTD3"), L("LedTripFC"),
     L("LedTripEF"), L("LedTripSC"), L()},
}};
// clang-format on

std::optional<QString> DisplayRefresh::text(QAnyStringView control) const
{
    // Linear search that returns the first entry written for the control.
    for (const ShownText& t : texts)
        if (QAnyStringView::equal(t.control, control))
            return t.text;
    // A control refreshDisplay did not write this time gives nothing, for example ActualRS4 when
    // the reset delay matched no row.
    return std::nullopt;
}

std::optional<bool> DisplayRefresh::led(QAnyStringView control) const
{
    for (const ShownLed& l : leds)
        if (QAnyStringView::equal(l.control, control))
            return l.on;
    return std::nullopt;
}

// "42" → "042"; "1234" parses above 999 and is shown as "1234"; "-5" is shown as "-5". Text that
// does not parse goes to PadTo3 unchanged.
QString PadTo3Shown(const QString& text)
{
    int v = 0;
    if (ParseInt(text, v) && (v < 0 || v > 999))
        return QString::number(v);
    return PadTo3(text);
}

void refreshDisplay(const MainState& s, const QDateTime& now, QStringList& faultScratch,
                    QStringList& faultLines, DisplayRefresh& out)
{
    const TzkProsess& p = s.Prosess;
    const TzkSettings& set = s.Settings;
    const TzkFaults& faults = s.Faults;
    // out may be reused between ticks; clearing the lists keeps earlier entries from piling up.
    // gridRowCount and grid are set again below.
    out.texts.clear();
    out.leds.clear();
    out.grid.clear();
    // The text is moved into the list, so each formatted string is built once.
    const auto show = [&out](L control, QString text) {
        out.texts.push_back({control, std::move(text)});
    };

    // Phase currents: amperes once the relay has told its model, percent before.
    const bool amps = IntOf(p.RelayModel()) != 0;
    // Pairs each phase's value box and unit label with its reading, so one loop serves all three
    // phases.
    const struct {
        L edit;
        L unit;
        const QString& value;
    } phases[] = {{L("ActualRP1"), L("lbIred"), p.IRed()},
                  {L("ActualRP2"), L("lbIwhite"), p.IWhite()},
                  {L("ActualRP3"), L("lbIblue"), p.IBlue()}};
    for (const auto& phase : phases) {
        if (amps) {
            show(phase.edit,
                 TzkProsess::CurrentAmps(phase.value, set.MaxLoadSetting(), p.RelayModel()));
            // The unit label is written on every tick, so it follows a change of relay model.
            show(phase.unit, QStringLiteral("A"));
        } else {
            show(phase.edit, TzkProsess::PadTo4(phase.value));
            show(phase.unit, QStringLiteral("%"));
        }
    }

    // Converted to double so the scaled products below keep their fractions.
    const double raw = IntOf(p.VoltageRaw());
    // Two scalings of the same raw count: raw 100 shows "312.5" here and 546.9 → "546.9" in
    // ActualRP5.
    show(L("ActualRP4"), voltageText(raw * 3.125));
    show(L("ActualRP5"), voltageText(raw * 5.469));

    show(L("ActualRP6"), TzkProsess::PadTo4(p.EarthLeakage()));
    show(L("ActualRP7"), PadTo3(p.Unbalance()));
    show(L("ActualRP8"), TzkProsess::PadTo4(p.PTC1()));
    show(L("ActualRP9"), TzkProsess::PadTo4(p.PTC2()));
    show(L("ActualRP10"), TzkProsess::PadTo4(p.PTC3()));
    show(L("ActualRP11"), p.DigitalInputs());
    show(L("ActualRP12"), faults.RunHours());
    show(L("ActualRP13"), s.Calib.SerialNo());
    show(L("ActualRS1"), PadTo3(set.MaxLoadSetting()));
    show(L("ActualRS2"), TzkSettings::PadTo2(set.ThermalCurveClass()));
    // The minimum load comes from the process data here, not from Settings; PadTo3Shown keeps an
    // out-of-range value readable.
    show(L("ActualRS3"), PadTo3Shown(p.MinLoadSetting()));
    show(L("ActualRS5"), PadTo3(set.LineVoltage()));
    show(L("ActualRS6"), PadTo3(p.RelayModel()));
    show(L("ActualTRP1"), PadTo3Shown(p.ThermalCapRemaining()));
    show(L("ActualTRP2"), PadTo3Shown(p.MaxPhaseCurrent()));
    show(L("ActualTRP3"), p.CalcTripTime(set.ThermalCurveClass()));

    // A reset delay that matches no row leaves both as they were: nothing is written.
    for (const ResetDelayRow& row : ResetDelays) {
        // Exact, case-sensitive string match against the row's text.
        if (set.MinLoadResetDelay() == row.text) {
            show(L("ActualRS4"), row.value);
            show(L("lMLRDelay"), row.unit);
            break;
        }
    }

    const TzkRTC& rtc = s.RTC;
    // The seven-segment year gets the two stored digits; ssRTCYear gets the stored value plus 2000
    // without padding.
    show(L("RTClockYY"), twoDigits(rtc.Year()));
    show(L("RTClockMM"), twoDigits(rtc.Month()));
    show(L("RTClockDD"), twoDigits(rtc.Day()));
    show(L("RTClockHH"), twoDigits(rtc.Hour()));
    show(L("RTClockNN"), twoDigits(rtc.Minute()));
    show(L("ssRTCYear"), QString::number(rtc.Year() + 2000));
    show(L("ssRTCMonth"), twoDigits(rtc.Month()));
    show(L("ssRTCDay"), twoDigits(rtc.Day()));
    show(L("ssRTCHour"), twoDigits(rtc.Hour()));
    show(L("ssRTCMin"), twoDigits(rtc.Minute()));

    // Listed in the row order of FlagLedNames, so flags[byte] pairs with FlagLedNames[byte].
    const int flags[4] = {IntOf(p.AlarmFlags1()), IntOf(p.AlarmFlags2()), IntOf(p.TripFlags1()),
                          IntOf(p.TripFlags2())};
    // Bit 0 is the lowest bit. AlarmFlags1 = 5 lights ledAlarmIS and ledAlarmRS and turns the
    // other six off. The two empty names (bit 7 of AlarmFlags2 and of TripFlags2) get no entry, so
    // led() returns nothing for them.
    for (int byte = 0; byte < 4; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            if (!FlagLedNames[byte][bit].isEmpty())
                out.leds.push_back({FlagLedNames[byte][bit], ((flags[byte] >> bit) & 1) != 0});

    show(L("ActualDPA2"), QString::number(s.DP.Address()));
    show(L("ActualDPA1"), s.DP.IsNew() ? QStringLiteral("New") : QStringLiteral("Old"));

    // RunHours is written both here and to ActualRP12.
    show(L("lfaults1"), faults.RunHours());
    show(L("lfaults2"), faults.TripFaults());
    show(L("lfaults3"), faults.StartUps());

    // The four records' lines: each record's number, then its fault names.
    faultLines.clear();
    // Each record's list is appended in record order 1 to 4, so a fault always follows its own
    // record number.
    for (int n = 1; n <= 4; ++n) {
        faults.FaultList(n, faultScratch);
        faultLines += faultScratch;
    }
    // With no faults, faultLines holds only the four record numbers: 2 rows (title plus "None")
    // and one grid entry. With F fault names there are F + 2 rows and F + 1 entries, and the last
    // entry stays default, which is blank.
    out.gridRowCount = int(faultLines.size()) - 2;
    out.grid.resize(size_t(out.gridRowCount - 1));
    // QLocale::c() keeps the AM/PM marker in English whatever the user's locale.
    if (faultLines.size() == 4) {
        out.grid[0] = {QStringLiteral("0"), QStringLiteral("None"),
                       now.date().toString(NoFaultDateFormat),
                       QLocale::c().toString(now.time(), NoFaultTimeFormat)};
    } else {
        int group = 0;
        size_t next = 0;
        for (const QString& line : std::as_const(faultLines)) {
            // Only a single-character line holding a digit 1..4 opens a group; any other line is a
            // fault of the current group.
            const int number = line.size() == 1 ? line[0].digitValue() : -1;
            if (number >= 1 && number <= 4) {
                group = number;
            } else if (next < out.grid.size()) {
                // The date and time are those of the fault's record, not of the line.
                out.grid[next++] = {QString::number(group), line, faults.FaultDate(group),
                                    faults.FaultTime(group)};
            }
        }
    }

    show(L("lbStUpDate"), faults.StartUpDate());
    show(L("lbStUpTime"), faults.StartUpTime());

    // Bits 0..3 light ledRelayStat1..4; higher bits are ignored.
    const int relays = IntOf(p.RelayStatus());
    for (int m = 0; m < 4; ++m)
        out.leds.push_back({RelayLedNames[m], ((relays >> m) & 1) != 0});
}

DisplayRefresh refreshDisplay(const MainState& state, const QDateTime& now)
{
    QStringList scratch;
    QStringList lines;
    DisplayRefresh out;
    refreshDisplay(state, now, scratch, lines, out);
    return out;
}

} // namespace zkfront
