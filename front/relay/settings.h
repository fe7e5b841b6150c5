// The relay's protection settings as last reported, scaled and kept as decimal text.
#pragma once

#include <QString>

namespace zkfront {

class TzkSettings {
public:
    TzkSettings() = default;

    // One byte field of the settings group. A value outside the field's range is dropped and
    // the field keeps its text; a triplet with a non-digit counts as byte 0.
    void Decode(char letter, char d1, char d2, char d3);

    const QString& MaxLoadSetting() const { return MaxLoadSetting_; }
    const QString& MinLoadSetting() const { return MinLoadSetting_; }
    const QString& ThermalCurveClass() const { return ThermalCurveClass_; }
    const QString& ELTripLevel() const { return ELTripLevel_; }
    const QString& ELTripDelay() const { return ELTripDelay_; }
    const QString& OptionBits1() const { return OptionBits1_; }
    const QString& OptionBits2() const { return OptionBits2_; }
    const QString& ExtOptionBits() const { return ExtOptionBits_; }
    const QString& LineVoltage() const { return LineVoltage_; }
    const QString& PTCTripDelay() const { return PTCTripDelay_; }
    const QString& UnbalTripLevel() const { return UnbalTripLevel_; }
    const QString& UnbalTripDelay() const { return UnbalTripDelay_; }
    const QString& PTCTripLevel() const { return PTCTripLevel_; }
    const QString& MinLoadTripDelay() const { return MinLoadTripDelay_; }
    const QString& MinLoadResetDelay() const { return MinLoadResetDelay_; }

    // The settings page copies the actual-data value in here; stored as given.
    void SetMinLoadSetting(const QString& text) { MinLoadSetting_ = text; }

    // (d1 d2 d3) mod 256 as decimal text, "0" when any character is not a digit.
    static QString DigitsToByte(char d1, char d2, char d3);
    static QString PadTo2(const QString& text);
    static QString PadTo3(const QString& text);
    static QString IntTo3ByteStr(int value);
    // Whether the integer value of `text` has `bit` set (false for a text that is no number).
    static bool BitTest(const QString& text, int bit);

private:
    QString MaxLoadSetting_ = QStringLiteral("0000");
    QString MinLoadSetting_ = QStringLiteral("0000");
    QString ThermalCurveClass_ = QStringLiteral("0000");
    QString ELTripLevel_ = QStringLiteral("0000");
    QString ELTripDelay_ = QStringLiteral("0000");
    QString OptionBits1_ = QStringLiteral("0000");
    QString OptionBits2_ = QStringLiteral("0000");
    QString ExtOptionBits_ = QStringLiteral("0000");
    QString LineVoltage_ = QStringLiteral("0000");
    QString PTCTripDelay_ = QStringLiteral("0000");
    QString UnbalTripLevel_ = QStringLiteral("0000");
    QString UnbalTripDelay_ = QStringLiteral("0000");
    QString PTCTripLevel_ = QStringLiteral("0000");
    QString MinLoadTripDelay_ = QStringLiteral("0000");
    QString MinLoadResetDelay_ = QStringLiteral("0000");
};

} // namespace zkfront
