// Relay records for the download tests: one that may be sent as it is, changed field by field;
// and a small relay that answers the download's frames and read requests.
#pragma once

#include "db/relay_database.h"
#include "link/comps.h"
#include "link/protocol.h"
#include "relay/conversions.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <array>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>

namespace records::dltest {

using FieldTexts = std::initializer_list<std::pair<const char*, const char*>>;

// The link timers a download stops and puts back: poll scheduler, watchdog, display refresh.
using LinkTimers = std::array<bool, 3>;
// The three states come back in the same order setLinkTimers takes them, so a snapshot taken here
// can be handed back later to restore the timers exactly.
inline LinkTimers linkTimersOf(const zkfront::TComps& comps)
{
    return {comps.Timer1->isActive(), comps.Timer2->isActive(), comps.Timer5->isActive()};
}
inline void setLinkTimers(zkfront::TComps& comps, const LinkTimers& on)
{
    // A true entry calls start() and a false entry calls stop(). QTimer::start restarts a timer
    // that is already running, so a timer left on still gets a fresh interval.
    QTimer* const timers[3] = {comps.Timer1, comps.Timer2, comps.Timer5};
    for (size_t i = 0; i < 3; ++i)
        on[i] ? timers[i]->start() : timers[i]->stop();
}

// Pairs are applied in list order, so a later pair for the same name overwrites an earlier one.
// Each text goes through toStorage for its field index, so values are kept in the form a save
// would store, not as raw text.
inline void setFields(RelayRecord& record, FieldTexts texts)
{
    for (const auto& [name, text] : texts) {
        const int field = indexOf(QLatin1String(name));
        record.values[field] = toStorage(field, QString::fromLatin1(text));
    }
}

// A record every check accepts: the values a relay reports, as the save stores them.
inline RelayRecord validRecord()
{
    RelayRecord r;
    // Several of these values reappear in the expected frames. MinLoadSetting 40 is divided by 4
    // and goes as "F010". L_StartUpCntr 4000 = 15 × 256 + 160 goes as "g015160". "20min" sits
    // fourth in the reset-delay list and goes as "Z004".
    setFields(r, {{"R_SerNo", "00054321"},
                  {"R_Type", "010"},
                  {"C_RelayModel", "10"},
                  {"C_SoftwareRev", "23"},
                  {"C_I_RedFactor", "101"},
                  {"C_I_WhiteFactor", "102"},
                  {"C_I_BlueFactor", "98"},
                  {"C_EL_Gradient", "110"},
                  {"C_V_Factor", "95"},
                  {"C_PTC_Ref", "40"},
                  {"S_MaxLoadSetting", "80"},
                  {"S_MinLoadSetting", "40"},
                  {"S_ThermalCurveClass", "15"},
                  {"S_EL_TripLevel", "300"},
                  {"S_EL_TripDelay", "250"},
                  {"S_LineVoltage", "525"},
                  {"S_PTC_TripLevel", "2000"},
                  {"S_PTC_TripDelay", "1.5"},
                  {"S_UnbalTripLevel", "25"},
                  {"S_UnbalTripDelay", "2"},
                  {"S_MinLoadTripDelay", "7.5"},
                  {"S_MinLoadResetDelay", "20min"},
                  {"S_AutoManualSwitch", "True"},
                  {"S_MinLoadDisable", "False"},
                  {"S_MinLoadAutoReset", "True"},
                  {"S_UV_TripDisable", "False"},
                  {"S_FailsafeDisable", "False"},
                  {"S_UnbalDisable", "False"},
                  {"S_PhaseRotationDisable", "False"},
                  {"S_RunStallDisable", "True"},
                  {"S_EL_TripDisable", "False"},
                  {"S_PTC_1_Disable", "True"},
                  {"S_PTC_2_Disable", "True"},
                  {"S_PTC_3_Disable", "False"},
                  {"S_OV_TripDisable", "False"},
                  {"S_SinglePhaseDisable", "False"},
                  {"S_EarthFaultDisable", "False"},
                  {"S_ShortCircuitDisable", "False"},
                  {"L_RunHourCntr", "300"},
                  {"L_TripFaultCntr", "12"},
                  {"L_StartUpCntr", "4000"},
                  {"IO_Relay2Timer", "0:02:05"},
                  {"IO_Relay3Timer", "0:01:00"},
                  {"IO_R2_0000", "True"},
                  {"IO_R2_0011", "True"},
                  {"IO_R2_1001", "True"},
                  {"IO_R3_0001", "True"},
                  {"IO_R3_1111", "True"},
                  {"IO_Control_D", "Relay 2 & 3 and InService"},
                  {"IO_ExtRelay2", "None"},
                  {"IO_ExtRelay3", "None"},
                  {"IO_R3_PTC", "False"},
                  {"IO_R3_UB", "False"},
                  {"IO_R3_ML", "False"},
                  {"IO_R3_OL", "False"}});
    return r;
}

// Starts from the accepted record and overrides only the named fields, so a case differs from a
// passing record in exactly the fields it lists.
inline RelayRecord validRecordWith(FieldTexts texts)
{
    RelayRecord r = validRecord();
    setFields(r, texts);
    return r;
}

// A relay that keeps what it is sent (a value above 255 voids the write) and reports it.
struct MiniRelay {
    // Three-digit registers keyed by frame letter. take stores a write only for letters already
    // present here, and group reports 0 for any letter absent from this map.
    std::map<char, int> bytes;
    // Two-byte counters stored as high × 256 + low. They start at 1, 2 and 3, values the valid
    // record does not hold (300, 12, 4000), so a counter can verify only after its frame has
    // landed.
    std::map<char, int> counters{{'e', 1}, {'f', 2}, {'g', 3}};
    QByteArray serial = "00000001";
    // Twenty-seven digits, the part of a '>' frame after its letter.
    QByteArray ioMap = QByteArray(27, '0');
    // When set, read requests get no reply. Writes are still stored.
    bool silent = false;

    MiniRelay()
    {
        // Seeds the letters a three-digit write may set. Every other letter's four-character write
        // is dropped.
        for (char c : std::string_view("BFGJKNO.PQSTUVZstuvwxyz"))
            bytes[c] = 0;
    }

    // Returns true for empty text, so a lone letter that is not a read request passes here and
    // then matches none of the write shapes below.
    static bool digits(QByteArrayView text)
    {
        for (char c : text)
            if (c < '0' || c > '9')
                return false;
        return true;
    }
    // Reads the three characters at pos as a number. For "e001044", pos 1 gives 1 and pos 4 gives
    // 44.
    static int at(const QByteArray& m, int pos) { return m.mid(pos, 3).toInt(); }

    // Writes never get a reply; only a single read-request letter does. A write whose tail is not
    // all digits is dropped whole, so a serial frame with a letter in it leaves serial unchanged.
    QByteArray take(const QByteArray& m)
    {
        const char c = m[0];
        if (m.size() == 1 && zkfront::protocol::ReadRequests.find(c) != std::string_view::npos)
            return silent ? QByteArray() : group(c);
        if (!digits(m.mid(1)))
            return {};
        // "B080" has size 4, a seeded letter and a value ≤ 255, so it sets bytes['B'] to 80.
        // "B300" would change nothing.
        if (m.size() == 4 && bytes.count(c) && at(m, 1) <= 255)
            bytes[c] = at(m, 1);
        else if (m.size() == 9 && c == '=')
            serial = m.mid(1);
        else if (m.size() == 7 && counters.count(c) && at(m, 1) <= 255 && at(m, 4) <= 255)
            counters[c] = at(m, 1) * 256 + at(m, 4);
        else if (m.size() == 28 && c == '>')
            ioMap = m.mid(1);
        return {};
    }

    // The first layout whose request letter matches builds the reply. Each field is written as its
    // letter followed by its value, and the whole reply ends with EOT. An unknown request gives an
    // empty reply, just like silence.
    QByteArray group(char request) const
    {
        for (const zkfront::protocol::ReplyGroupLayout* layout : zkfront::protocol::RelayGroups) {
            if (layout->request != request)
                continue;
            QByteArray out;
            for (int i = 0; i < layout->fieldCount; ++i) {
                const zkfront::protocol::FieldLayout& f = layout->fields[i];
                out += f.letter;
                // A three-digit field whose letter is not in bytes is reported as 0 rather than
                // being left out, so the reply keeps its width.
                if (f.digits == 3)
                    out += zkfront::IntTo3ByteStr(bytes.count(f.letter) ? bytes.at(f.letter) : 0)
                               .toLatin1();
                else if (f.digits == 6 && counters.count(f.letter))
                    out += zkfront::IntTo3ByteStr(counters.at(f.letter) / 256).toLatin1() +
                           zkfront::IntTo3ByteStr(counters.at(f.letter) % 256).toLatin1();
                else if (f.letter == '=')
                    out += serial;
                else if (f.letter == '>')
                    out += ioMap;
                else
                    out += QByteArray(f.digits, '0');
            }
            return out + zkfront::protocol::EOT;
        }
        return {};
    }
};

} // namespace records::dltest
