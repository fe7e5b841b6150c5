// The fieldbus (DP) address the fieldbus module last reported, and the code kept for the
// fieldbus-address page.
#pragma once

#include <QString>

namespace zkfront {

class TzkDP {
public:
    TzkDP() = default;

    // The module's "@" report: bit 7 marks a new address, bits 0..6 the address; the value
    // 127 leaves the address as it was. A triplet with a non-digit counts as 0.
    void Decode(char letter, char d1, char d2, char d3);

    int Address() const { return Address_; }
    bool IsNew() const { return IsNew_; }
    const QString& DPPassword() const { return DPPassword_; }
    void SetDPPassword(const QString& text) { DPPassword_ = text; }

    // d1 d2 d3 as 0..999 (no reduction to a byte), 0 when any character is not a digit.
    static int DigitsToInt(char d1, char d2, char d3);
    static QString IntTo3ByteStr(int value);

private:
    int Address_ = 0;
    bool IsNew_ = false;
    QString DPPassword_ = QStringLiteral("572");
};

} // namespace zkfront
