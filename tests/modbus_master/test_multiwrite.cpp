// The multi-write tick without a line: what it refuses before sending, how it steps through the
// value sets, and that every checked slave gets its request. (Against a slave: ui_test_multiwrite.)
#include "logic/multi_write.h"

#include <gtest/gtest.h>

using namespace pollsim;

namespace {
// Value set s holds s * 10 + row in its rows, unless `values` gives every set's cells.
MultiWrite::Fields fields(const QString& count, const QString& sets, const QStringList& values = {})
{
    if (!values.isEmpty())
        return {QStringLiteral("0"), count, sets, int(values.size()),
                [values](int, int row) { return values.value(row - 1); }};
    return {QStringLiteral("0"), count, sets, 3,
            [](int set, int row) { return QString::number(set * 10 + row); }};
}
} // namespace

TEST(MultiWrite, StepsThroughTheValueSetsAndWrapsWhenTheCountIsLowered)
{
    MasterControl control; // no port: every request fails, but each is made
    MultiWrite mw;
    mw.setSlaves({2, 6});
    mw.start();
    std::vector<int> written;
    for (int i = 0; i < 5; ++i) {
        const auto out = mw.tick(control, fields("3", "3"));
        EXPECT_EQ(out.written, 2);
        written.push_back(mw.WriteValues[0]);
    }
    EXPECT_EQ(written, (std::vector<int>{11, 21, 31, 11, 21}));
    EXPECT_EQ(mw.ValueSetColumn, 3);
    // The number of sets lowered below the one due: set 1 is written, then set 2, and so on;
    // the set beyond the grid is never read.
    written.clear();
    for (int i = 0; i < 3; ++i) {
        mw.tick(control, fields("3", "2"));
        written.push_back(mw.WriteValues[0]);
    }
    EXPECT_EQ(written, (std::vector<int>{11, 21, 11}));
    EXPECT_EQ(mw.WriteValues[2], 13);
}

TEST(MultiWrite, RefusesBeforeSendingAnything)
{
    struct Case {
        const char* name;
        MultiWrite::Fields f;
    } cases[] = {
        {"empty value cell", fields("3", "2", {"1", "", "3"})},
        {"letters in the count", fields("x", "2")},
        {"empty number of sets", fields("3", "")},
        {"value wider than 16 bits", fields("3", "2", {"70000"})},
        {"more than 78 registers", fields("79", "2")},
        {"no register", fields("0", "2")},
        {"no value set", fields("3", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterControl control;
        MultiWrite mw;
        mw.setSlaves({0});
        mw.WriteValues.fill(9);
        EXPECT_THROW(mw.tick(control, c.f), Refusal);
        EXPECT_EQ(control.requestCount(), 0);
        EXPECT_FALSE(control.PortOpen());
        EXPECT_EQ(mw.ValueSetColumn, 1);
        EXPECT_EQ(mw.WriteValues[0], 9) << "a refused tick keeps the last set";
    }
}

TEST(MultiWrite, WritesEveryCheckedSlaveInListOrder)
{
    std::vector<int> all;
    for (int i = 0; i < 247; ++i)
        all.push_back(i);
    MultiWrite mw;
    mw.setSlaves(all);
    EXPECT_EQ(mw.WriteSlaveCount, 247);
    EXPECT_EQ(mw.WriteSlaves.front(), 1);
    EXPECT_EQ(mw.WriteSlaves.back(), 247);
    MasterControl control;
    EXPECT_EQ(mw.tick(control, fields("3", "1")).written, 247);
    // 78 values from a longer column: the rest of the grid is not read into the set.
    QStringList many;
    for (int i = 0; i < 90; ++i)
        many << QString::number(i);
    mw.tick(control, fields("78", "1", many));
    EXPECT_EQ(mw.WriteValues[77], 77);
}

TEST(MultiWrite, PrefillComesFromTheF03BlockAndStopsAtItsEnd)
{
    RegisterImage image;
    for (int i = 0; i < RegisterImage::BlockSize; ++i)
        image.set(RegisterImage::F03, i, qint16(300 + i));
    image.set(RegisterImage::F04, 0, 999);
    EXPECT_EQ(MultiWrite::prefill(image, 0, 1), QStringLiteral("300"));
    EXPECT_EQ(MultiWrite::prefill(image, 5, 3), QStringLiteral("307"));
    EXPECT_EQ(MultiWrite::prefill(image, 0, 21), QStringLiteral("320"));
    EXPECT_EQ(MultiWrite::prefill(image, 0, 22), QString()) << "the next block is not F03";
    EXPECT_EQ(MultiWrite::prefill(image, -1, 1), QString());
    EXPECT_EQ(MultiWrite::prefill(image, 2147483647, 16), QString());
}
