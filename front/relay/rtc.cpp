/*
 * Turns a clock field's letter and three-character triplet into a range-checked value in one of
 * the five clock fields, finding the letter in a table of member pointers and bounds.
 */
#include "rtc.h"

namespace zkfront {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void TzkRTC::Decode(char letter, char d1, char d2, char d3) {
    struct Row {
        char letter;
        int TzkRTC::*field;
        int low;
        int high;
    };
    static constexpr Row Rows[] = {
        {'n', &TzkRTC::Minute_, 0, 59}, {'o', &TzkRTC::Hour_, 0, 24}, // midnight may read 24
        {'p', &TzkRTC::Day_, 1, 31},    {'q', &TzkRTC::Month_, 1, 12}, {'r', &TzkRTC::Year_, 1, 99},
    };
    // A letter that is not in the table changes nothing.
    for (const Row& row : Rows) {
        if (row.letter == letter) {
            // Digits 0 8 9 give byte 89, which is 0x59 and is stored as 59.
            const int x = BcdDigitsToInt(d1, d2, d3);
            if (x >= row.low && x <= row.high)
                this->*row.field = x;
            return;
        }
    }
}

int TzkRTC::BcdDigitsToInt(char d1, char d2, char d3) {
    if (!isDigit(d1) || !isDigit(d2) || !isDigit(d3))
        return 0;
    // The remainder keeps only the low byte: 300 gives 44, which is 0x2C and reads as 2*10+12 =
    // 32.
    const int b = ((d1 - '0') * 100 + (d2 - '0') * 10 + (d3 - '0')) % 256;
    return (b / 16) * 10 + b % 16;
}

} // namespace zkfront
