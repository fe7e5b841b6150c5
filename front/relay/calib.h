// The relay's calibration values, model, software revision and serial number as last
// reported, the initial thermal capacity last written, and the calibration page's code.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace zkfront {

class TzkCalib {
public:
    TzkCalib() = default;

    // One byte field ("s" to "z"). A value outside the field's range is dropped; a triplet
    // with a missing or non-digit character counts as 0.
    void Decode(char letter, char d1, char d2, char d3);
    // The "=" field: eight characters, '\0' where the received text was short. Taken as it
    // is when all eight are present, dropped otherwise.
    void DecodeSerial(char letter, QByteArrayView c);

    const QString& RelayModel() const { return RelayModel_; }
    const QString& SoftwareRev() const { return SoftwareRev_; }
    const QString& IRedFactor() const { return IRedFactor_; }
    const QString& IWhiteFactor() const { return IWhiteFactor_; }
    const QString& IBlueFactor() const { return IBlueFactor_; }
    const QString& ELGradient() const { return ELGradient_; }
    const QString& VFactor() const { return VFactor_; }
    const QString& PTCRef() const { return PTCRef_; }
    const QString& SerialNo() const { return SerialNo_; }
    const QString& InitThermalCap() const { return InitThermalCap_; }
    const QString& CalibPassword() const { return CalibPassword_; }

    // Stored as given; the callers test the values.
    void SetInitThermalCap(const QString& text) { InitThermalCap_ = text; }
    void SetCalibPassword(const QString& text) { CalibPassword_ = text; }

    // d1 d2 d3 as 0..999 (no reduction to a byte), 0 when any character is not a digit.
    static int DigitsToInt(char d1, char d2, char d3);
    static QString PadTo3(const QString& text);
    static QString PadTo8(const QString& text);

private:
    QString RelayModel_ = QStringLiteral("0");
    QString SoftwareRev_ = QStringLiteral("0");
    QString IRedFactor_ = QStringLiteral("0");
    QString IWhiteFactor_ = QStringLiteral("0");
    QString IBlueFactor_ = QStringLiteral("0");
    QString ELGradient_ = QStringLiteral("0");
    QString VFactor_ = QStringLiteral("0");
    QString PTCRef_ = QStringLiteral("0");
    QString SerialNo_ = QStringLiteral("0");
    QString InitThermalCap_ = QStringLiteral("70");
    QString CalibPassword_ = QStringLiteral("dmiv");
};

} // namespace zkfront
