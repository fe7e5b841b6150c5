// Which multi-poll value each of the trend plot's ten channels shows: a slave address and the
// 1-based position of the value in that slave's answer (its row in the multi-poll grid, not a
// register address). Address 0 means the channel gets no points.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

namespace pollsim {

constexpr int PlotChannels = 10;

struct PlotChannelMap {
    std::array<qint16, PlotChannels> address{};
    std::array<qint16, PlotChannels> position{};

    void set(int channel, int slave, int pos)
    {
        address[size_t(channel)] = qint16(slave);
        position[size_t(channel)] = qint16(pos);
    }
    void clear(int channel) { set(channel, 0, 0); }

    // (channel, value) for every visible channel mapped to `slave` whose position lies inside
    // `answer`; a position outside it gives no point rather than a value from beyond it.
    std::vector<std::pair<int, qint16>> points(int slave, std::span<const qint16> answer,
                                               const std::array<bool, PlotChannels>& visible) const
    {
        std::vector<std::pair<int, qint16>> out;
        if (slave <= 0)
            return out;
        for (int ch = 0; ch < PlotChannels; ++ch) {
            const int pos = position[size_t(ch)];
            if (visible[size_t(ch)] && address[size_t(ch)] == slave && pos >= 1 &&
                size_t(pos) <= answer.size())
                out.emplace_back(ch, answer[size_t(pos - 1)]);
        }
        return out;
    }
};

// The value axis: a span of at least 100 that takes in every visible point with a margin of a
// twentieth of the span (at least 5) beyond the lowest and the highest, so neither is drawn on
// the plot's frame; back down to 100 once the wide values have scrolled away.
struct ValueRange {
    double min = 0;
    double max = 100;
};
constexpr double ValueSpan = 100;
inline ValueRange fitValueRange(bool any, double lo, double hi)
{
    if (!any)
        return {0, ValueSpan};
    const double margin = std::max(hi - lo, ValueSpan) / 20;
    const double min = lo - margin;
    return {min, std::max(hi + margin, min + ValueSpan)};
}

} // namespace pollsim
