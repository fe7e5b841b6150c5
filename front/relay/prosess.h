// The relay's actual (process) values, scaled and kept as decimal text, with the derived
// values of the Actual page.
#pragma once

#include <QString>

namespace zkfront {

class TzkProsess {
public:
    TzkProsess() = default;

    // One byte field of the actual-data group. Every value is taken as received: a triplet
    // with a non-digit counts as byte 0 and the value computed from it is stored.
    void Decode(char letter, char d1, char d2, char d3);

    const QString& ThermalCapRemaining() const { return ThermalCapRemaining_; }
    const QString& IRed() const { return IRed_; }
    const QString& IWhite() const { return IWhite_; }
    const QString& IBlue() const { return IBlue_; }
    const QString& MinLoadSetting() const { return MinLoadSetting_; }
    const QString& VoltageRaw() const { return VoltageRaw_; }
    const QString& EarthLeakage() const { return EarthLeakage_; }
    const QString& TripFlags1() const { return TripFlags1_; }
    const QString& TripFlags2() const { return TripFlags2_; }
    const QString& Unbalance() const { return Unbalance_; }
    const QString& PTC3() const { return PTC3_; }
    const QString& PTC2() const { return PTC2_; }
    const QString& PTC1() const { return PTC1_; }
    const QString& AlarmFlags1() const { return AlarmFlags1_; }
    const QString& AlarmFlags2() const { return AlarmFlags2_; }
    // The five inputs as "0"/"1" characters, input 5 first.
    QString DigitalInputs() const;
    const QString& RelayStatus() const { return RelayStatus_; }
    const QString& RelayModel() const { return RelayModel_; }

    // Largest of the three phase currents (%), as decimal text.
    QString MaxPhaseCurrent() const;
    // Seconds to a thermal trip for the given curve class; NoTripMark while no phase current
    // is above 100 %.
    QString CalcTripTime(const QString& curveClassText) const;
    // Phase current in amperes from percent, maximum-load setting and relay model.
    static QString CurrentAmps(const QString& percent, const QString& maxLoad,
                               const QString& model);
    // Bits 4..0 of the value's low byte, bit 4 first.
    static QString BitsText(int value);
    // Some alarm other than "in service" is on and nothing has tripped yet.
    bool AlarmWithoutTrip() const;
    // Tripped on over current, out of service and cooled to 70 % or less remaining.
    bool CoolingCondition() const;

    // (d1 d2 d3) mod 256 as decimal text, "0" when any character is not a digit.
    static QString DigitsToByte(char d1, char d2, char d3);
    static QString PadTo3(const QString& text);
    static QString PadTo4(const QString& text);

    // Shown instead of a trip time when the motor is not overloaded: a trip that never comes.
    // The relay's displays show it as the character 0xEC of their code page 437, which is "∞".
    static constexpr QChar NoTripMark = u'\u221E';

private:
    QString ThermalCapRemaining_ = QStringLiteral("0000");
    QString IRed_ = QStringLiteral("0000");
    QString IWhite_ = QStringLiteral("0000");
    QString IBlue_ = QStringLiteral("0000");
    QString MinLoadSetting_ = QStringLiteral("00");
    QString VoltageRaw_ = QStringLiteral("0000");
    QString EarthLeakage_ = QStringLiteral("0000");
    QString TripFlags1_ = QStringLiteral("00");
    QString TripFlags2_ = QStringLiteral("00");
    QString Unbalance_ = QStringLiteral("000");
    QString PTC3_ = QStringLiteral("0000");
    QString PTC2_ = QStringLiteral("0000");
    QString PTC1_ = QStringLiteral("0000");
    QString AlarmFlags1_ = QStringLiteral("00");
    QString AlarmFlags2_ = QStringLiteral("00");
    QString DigitalInputs_ = QStringLiteral("00000");
    QString RelayStatus_ = QStringLiteral("00");
    QString RelayModel_ = QStringLiteral("000");
};

} // namespace zkfront
