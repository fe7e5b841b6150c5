/*
 * Decodes the fieldbus module's "@" report into the new-address flag and the 7-bit address.
 */
#include "dp.h"

#include "conversions.h"

namespace zkfront {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void TzkDP::Decode(char letter, char d1, char d2, char d3) {
    if (letter != '@')
        return;
    const int x = DigitsToInt(d1, d2, d3);
    IsNew_ = (x & 128) != 0;
    // Example: 200 is 128 + 72, so IsNew_ is set and Address_ becomes 72. 255 sets IsNew_ but
    // keeps the address.
    if ((x & 127) != 127)
        Address_ = x & 127;
}

int TzkDP::DigitsToInt(char d1, char d2, char d3) {
    if (!isDigit(d1) || !isDigit(d2) || !isDigit(d3))
        return 0;
    return (d1 - '0') * 100 + (d2 - '0') * 10 + (d3 - '0');
}

QString TzkDP::IntTo3ByteStr(int value) {
    return zkfront::IntTo3ByteStr(value);
}

} // namespace zkfront
