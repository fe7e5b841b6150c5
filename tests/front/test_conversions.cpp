/*
 * Checks the shared text encoders against tables of inputs and expected texts: IntTo3ByteStr,
 * ZeroFill, and ToBcdText followed by PadTo3.
 */
#include "relay/conversions.h"

#include <gtest/gtest.h>

using namespace zkfront;

// Values 0 to 999 give three digits. 1000 gives "000", and any negative value gives "00-".
TEST(Encoders, IntTo3ByteStr)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "000"},   {9, "009"},   {10, "010"},  {99, "099"},   {100, "100"},
                 {255, "255"}, {256, "256"}, {999, "999"}, {1000, "000"}, {-5, "00-"},
                 {-1, "00-"},  {-120, "00-"}};
    for (const auto& c : cases)
        EXPECT_EQ(IntTo3ByteStr(c.value), QString::fromLatin1(c.text)) << c.value;
}

// A leading space or '+' is dropped, empty text gives all zeros, and a number too long for the
// width gives zeros.
TEST(Encoders, ZeroFillOfTexts)
{
    const struct {
        const char* text;
        int width;
        const char* result;
    } cases[] = {
        {"7", 3, "007"},      {"1000", 3, "000"},     {"-20", 3, "00-"},
        {"abc", 3, "00a"},    {"12345", 8, "00012345"}, {"123", 2, "00"},
        {"042", 3, "042"},    {" 42", 3, "042"},     {"99999999999", 3, "009"},
        {"", 3, "000"},       {"5", 4, "0005"},      {"+7", 3, "007"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZeroFill(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.result))
            << c.text << " width " << c.width;
}

// ToBcdText keeps the last two decimal digits as one BCD byte, and PadTo3 writes that byte in
// decimal. 2026 keeps 26, which is 0x26 = 38, giving "038". 59 is 0x59 = 89, giving "089".
TEST(Encoders, BcdOfTheTwoLowestDigits)
{
    const struct {
        int value;
        const char* field;
    } cases[] = {{2026, "038"}, {45, "069"}, {0, "000"}, {59, "089"}, {99, "153"}, {7, "007"},
                 {2024, "036"}, {3, "003"},  {21, "033"}, {14, "020"}};
    for (const auto& c : cases)
        EXPECT_EQ(PadTo3(ToBcdText(quint16(c.value))), QString::fromLatin1(c.field)) << c.value;
}
