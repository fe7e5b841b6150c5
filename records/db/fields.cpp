/*
 * Holds the relay record's field table as one compile-time array of name and kind pairs, built
 * once as a function-local static and handed out by reference, and finds fields in it by name. The
 * array's order is the index order that fieldName, fieldKind and every caller use, so position
 * here is what ties a field to its column and to the positional writes of the first 96 fields.
 * fieldIndex scans the table front to back comparing names without regard to case, and indexOf
 * turns a miss into an exception for names the caller expects to exist.
 */
#include "fields.h"

#include <stdexcept>

namespace records {

const std::array<Field, FieldCount>& fields()
{
    // Order matters: inserting or moving an entry shifts the index of every field after it,
    // including those written by position. More initializers than FieldCount do not compile; fewer
    // would leave the trailing entries value-initialized with a null name.
    static constexpr std::array<Field, FieldCount> table{{
        {"R_LastUpdate", Kind::DateTime},
        {"R_SerNo", Kind::Text},
        {"R_Type", Kind::Text},
        {"R_Desc", Kind::Text},
        {"C_RelayModel", Kind::Number},
        {"C_SoftwareRev", Kind::Number},
        {"C_I_RedFactor", Kind::Number},
        {"C_I_WhiteFactor", Kind::Number},
        {"C_I_BlueFactor", Kind::Number},
        {"C_EL_Gradient", Kind::Number},
        {"C_V_Factor", Kind::Number},
        {"C_PTC_Ref", Kind::Number},
        {"S_MaxLoadSetting", Kind::Number},
        {"S_MinLoadSetting", Kind::Number},
        {"S_ThermalCurveClass", Kind::Number},
        {"S_EL_TripLevel", Kind::Number},
        {"S_EL_TripDelay", Kind::Number},
        {"S_LineVoltage", Kind::Number},
        {"S_PTC_TripLevel", Kind::Number},
        {"S_PTC_TripDelay", Kind::Number},
        {"S_UnbalTripLevel", Kind::Number},
        {"S_UnbalTripDelay", Kind::Number},
        {"S_MinLoadTripDelay", Kind::Number},
        {"S_MinLoadResetDelay", Kind::Text},
        {"S_AutoManualSwitch", Kind::Boolean},
        {"S_MinLoadDisable", Kind::Boolean},
        {"S_MinLoadAutoReset", Kind::Boolean},
        {"S_UV_TripDisable", Kind::Boolean},
        {"S_FailsafeDisable", Kind::Boolean},
        {"S_UnbalDisable", Kind::Boolean},
        {"S_PhaseRotationDisable", Kind::Boolean},
        {"S_RunStallDisable", Kind::Boolean},
        {"S_EL_TripDisable", Kind::Boolean},
        {"S_PTC_1_Disable", Kind::Boolean},
        {"S_PTC_2_Disable", Kind::Boolean},
        {"S_PTC_3_Disable", Kind::Boolean},
        {"S_OV_TripDisable", Kind::Boolean},
        {"S_SinglePhaseDisable", Kind::Boolean},
        {"S_EarthFaultDisable", Kind::Boolean},
        {"S_ShortCircuitDisable", Kind::Boolean},
        {"L_RunHourCntr", Kind::Number},
        {"L_TripFaultCntr", Kind::Number},
        {"L_StartUpCntr", Kind::Number},
        {"L_LastFault1", Kind::Text},
        {"L_LF1Date", Kind::Text},
        {"L_LF1Time", Kind::Text},
        {"L_LastFault2", Kind::Text},
        {"L_LF2Date", Kind::Text},
        {"L_LF2Time", Kind::Text},
        {"L_LastFault3", Kind::Text},
        {"L_LF3Date", Kind::Text},
        {"L_LF3Time", Kind::Text},
        {"L_LastFault4", Kind::Text},
        {"L_LF4Date", Kind::Text},
        {"L_LF4Time", Kind::Text},
        {"IO_Relay2Timer", Kind::Text},
        {"IO_R2_0000", Kind::Boolean},
        {"IO_R2_0001", Kind::Boolean},
        {"IO_R2_0010", Kind::Boolean},
        {"IO_R2_0011", Kind::Boolean},
        {"IO_R2_0100", Kind::Boolean},
        {"IO_R2_0101", Kind::Boolean},
        {"IO_R2_0110", Kind::Boolean},
        {"IO_R2_0111", Kind::Boolean},
        {"IO_R2_1000", Kind::Boolean},
        {"IO_R2_1001", Kind::Boolean},
        {"IO_R2_1010", Kind::Boolean},
        {"IO_R2_1011", Kind::Boolean},
        {"IO_R2_1100", Kind::Boolean},
        {"IO_R2_1101", Kind::Boolean},
        {"IO_R2_1110", Kind::Boolean},
        {"IO_R2_1111", Kind::Boolean},
        {"IO_Relay3Timer", Kind::Text},
        {"IO_R3_0000", Kind::Boolean},
        {"IO_R3_0001", Kind::Boolean},
        {"IO_R3_0010", Kind::Boolean},
        {"IO_R3_0011", Kind::Boolean},
        {"IO_R3_0100", Kind::Boolean},
        {"IO_R3_0101", Kind::Boolean},
        {"IO_R3_0110", Kind::Boolean},
        {"IO_R3_0111", Kind::Boolean},
        {"IO_R3_1000", Kind::Boolean},
        {"IO_R3_1001", Kind::Boolean},
        {"IO_R3_1010", Kind::Boolean},
        {"IO_R3_1011", Kind::Boolean},
        {"IO_R3_1100", Kind::Boolean},
        {"IO_R3_1101", Kind::Boolean},
        {"IO_R3_1110", Kind::Boolean},
        {"IO_R3_1111", Kind::Boolean},
        {"IO_Control_D", Kind::Text},
        {"IO_ExtRelay2", Kind::Text},
        {"IO_ExtRelay3", Kind::Text},
        {"IO_R3_PTC", Kind::Boolean},
        {"IO_R3_UB", Kind::Boolean},
        {"IO_R3_ML", Kind::Boolean},
        {"IO_R3_OL", Kind::Boolean},
        {"R_ModuleSerialNr", Kind::Text},
        {"R_Req_YZTNr", Kind::Text},
        {"R_KPXSubNr", Kind::Text},
        {"R_WXLNSubNr", Kind::Text},
        {"R_WXDFSubNr", Kind::Text},
        {"R_AdditionalSubNr", Kind::Text},
    }};
    // The table is a constant static, so the returned reference stays valid for the whole run of
    // the program.
    return table;
}

std::optional<int> fieldIndex(const QString& name)
{
    // A linear scan of all 102 names on each call; the first match wins, so "c_softwarerev" gives
    // 5 (R_LastUpdate 0, R_SerNo 1, R_Type 2, R_Desc 3, C_RelayModel 4, C_SoftwareRev 5).
    for (int i = 0; i < FieldCount; ++i) {
        if (name.compare(QLatin1String(fields()[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    // An unknown or empty name matches no entry.
    return std::nullopt;
}

int indexOf(const QString& name)
{
    if (auto i = fieldIndex(name))
        return *i;
    // The message carries the name as UTF-8 so the unknown field can be seen in the exception
    // text.
    throw std::out_of_range("no relay record field " + name.toStdString());
}

} // namespace records
