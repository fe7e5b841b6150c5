/*
 * Decodes the relay's calibration fields into text members. Decode looks the field letter up in a
 * fixed table, reads the three digit characters as 0..999 and stores the value only when it lies
 * within that row's bounds. DecodeSerial takes the eight-character serial as it is. The padding
 * helpers pass through to the shared conversions.
 */
#include "calib.h"

#include "conversions.h"

namespace zkfront {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void TzkCalib::Decode(char letter, char d1, char d2, char d3) {
    struct Row {
        char letter;
        QString TzkCalib::*field;
        int low;
        int high;
    };
    // "t" takes every value a triplet can carry.
    static constexpr Row Rows[] = {
        {'s', &TzkCalib::RelayModel_, 0, 250},   {'t', &TzkCalib::SoftwareRev_, 0, 999},
        {'u', &TzkCalib::IRedFactor_, 80, 150},  {'v', &TzkCalib::IWhiteFactor_, 80, 150},
        {'w', &TzkCalib::IBlueFactor_, 80, 150}, {'x', &TzkCalib::ELGradient_, 80, 120},
        {'y', &TzkCalib::VFactor_, 70, 130},     {'z', &TzkCalib::PTCRef_, 0, 63},
    };
    // A matching letter ends the search whether or not its value is kept, and a letter outside the
    // table changes nothing. Example: 'u' with "079" gives 79, which is below 80, so IRedFactor_
    // keeps its old text.
    for (const Row& row : Rows) {
        if (row.letter == letter) {
            // A non-digit triplet reads as 0. Rows with a low bound of 0 ('s', 't', 'z') store it,
            // and the other rows drop it.
            const int v = DigitsToInt(d1, d2, d3);
            if (v >= row.low && v <= row.high)
                SetDecimal(this->*row.field, v);
            return;
        }
    }
}

void TzkCalib::DecodeSerial(char letter, QByteArrayView c) {
    if (letter != '=' || c.size() != 8 || c.contains('\0'))
        return;
    SerialNo_ = QString::fromLatin1(c);
}

int TzkCalib::DigitsToInt(char d1, char d2, char d3) {
    if (!isDigit(d1) || !isDigit(d2) || !isDigit(d3))
        return 0;
    return (d1 - '0') * 100 + (d2 - '0') * 10 + (d3 - '0');
}

QString TzkCalib::PadTo3(const QString& text) {
    return zkfront::PadTo3(text);
}

QString TzkCalib::PadTo8(const QString& text) {
    return ZeroFill(text, 8);
}

} // namespace zkfront
