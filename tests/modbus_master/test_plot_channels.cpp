// Which answer values reach which plot channel, and how the value axis fits them.
#include "logic/plot_channels.h"

#include <gtest/gtest.h>

using namespace pollsim;

namespace {
using Points = std::vector<std::pair<int, qint16>>;
constexpr std::array<bool, PlotChannels> allVisible{true, true, true, true, true,
                                                    true, true, true, true, true};
} // namespace

TEST(PlotChannelMap, TakesTheMappedPositionOfTheAnsweringSlave)
{
    PlotChannelMap map;
    map.set(0, 5, 3);  // channel 1: slave 5, third value
    map.set(1, 5, 1);  // channel 2: slave 5, first value
    map.set(2, 7, 2);  // channel 3: another slave
    map.set(3, 5, 0);  // position below the answer
    map.set(4, 5, 5);  // position beyond a four-value answer
    map.set(5, 5, 93); // beyond any poll buffer
    const std::array<qint16, 4> answer{501, 502, 503, 504};

    EXPECT_EQ(map.points(5, answer, allVisible), (Points{{0, 503}, {1, 501}}));
    EXPECT_EQ(map.points(7, answer, allVisible), (Points{{2, 502}}));
    EXPECT_TRUE(map.points(9, answer, allVisible).empty()) << "an unmapped slave plots nothing";

    auto hidden = allVisible;
    hidden[0] = false;
    EXPECT_EQ(map.points(5, answer, hidden), (Points{{1, 501}}));

    map.clear(1);
    EXPECT_EQ(map.points(5, answer, allVisible), (Points{{0, 503}}));
    // Unmapped channels hold address 0, which no answer comes from.
    EXPECT_TRUE(map.points(0, answer, allVisible).empty());
}

TEST(PlotChannelMap, ValueAxisKeepsASpanOf100AndAMarginAroundThePoints)
{
    struct Case {
        bool any;
        double lo, hi, min, max;
    } cases[] = {
        {false, 0, 0, 0, 100},          // no points yet
        {true, 20, 40, 15, 115},        // narrow values: span 100, 5 below the lowest
        {true, -50, 400, -72.5, 422.5}, // wide values: a twentieth of them on either side
        {true, 7, 7, 2, 102},           // one value
        {true, 0, 100, -5, 105},        // a span of 100 does not touch the frame either
    };
    for (const Case& c : cases) {
        const ValueRange r = fitValueRange(c.any, c.lo, c.hi);
        EXPECT_EQ(r.min, c.min) << c.lo << ".." << c.hi;
        EXPECT_EQ(r.max, c.max) << c.lo << ".." << c.hi;
        if (c.any) {
            EXPECT_LT(r.min, c.lo);
            EXPECT_GT(r.max, c.hi);
        }
    }
}
