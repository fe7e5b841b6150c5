// The relay's real-time clock as last reported, and the clock page's access code.
#pragma once

#include <QString>

namespace zkfront {

class TzkRTC {
public:
    TzkRTC() = default;

    // One BCD clock field ("n" minute, "o" hour, "p" day, "q" month, "r" year). A value
    // outside the field's range is dropped; a triplet with a non-digit counts as 0.
    void Decode(char letter, char d1, char d2, char d3);

    int Year() const { return Year_; } // two digits
    int Month() const { return Month_; }
    int Day() const { return Day_; }
    int Hour() const { return Hour_; }
    int Minute() const { return Minute_; }
    const QString& RTCPassword() const { return RTCPassword_; }
    void SetRTCPassword(const QString& text) { RTCPassword_ = text; }

    // The triplet's byte (mod 256) read as BCD without checking the nibbles (0x1A gives 20);
    // 0 when any character is not a digit.
    static int BcdDigitsToInt(char d1, char d2, char d3);

private:
    int Year_ = 0;
    int Month_ = 0;
    int Day_ = 0;
    int Hour_ = 0;
    int Minute_ = 0;
    QString RTCPassword_ = QStringLiteral("572");
};

} // namespace zkfront
