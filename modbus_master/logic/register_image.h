// The main window's value buffer: six blocks of 21 values, one per tab. Block F03 holds the last
// holding registers read on the F03 tab; the F16 tab and the multi-write window prefill their
// grids from it with value(RegisterImage::F03, start + row).
#pragma once

#include "int_text.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

namespace pollsim {

class RegisterImage {
public:
    static constexpr int BlockSize = 21;
    // First index of each block in the image.
    enum Block : int { F16 = 0, F01 = 21, F02 = 42, F03 = 63, F04 = 84, F17 = 105 };

    // The whole block, for the control to read into or send from.
    std::span<qint16, BlockSize> block(Block b) { return std::span<qint16, BlockSize>(at(b), 21); }
    std::span<const qint16, BlockSize> block(Block b) const
    {
        return std::span<const qint16, BlockSize>(values_.data() + b, BlockSize);
    }
    // Position `pos` (0 to 20) of a block; empty outside it.
    std::optional<qint16> value(Block b, int pos) const
    {
        if (pos < 0 || pos >= BlockSize)
            return std::nullopt;
        return values_[size_t(b + pos)];
    }
    void set(Block b, int pos, qint16 v)
    {
        if (pos >= 0 && pos < BlockSize)
            values_[size_t(b + pos)] = v;
    }
    // Refuses positions first .. first + count - 1 when any of them leaves the block.
    static void checkRange(int first, int count)
    {
        if (count < 0)
            return;
        if (first < 0 || first + count > BlockSize)
            throw Refusal(QStringLiteral("Positions %1 to %2 are outside the %3 values this tab "
                                         "holds (0 to %4).")
                              .arg(first)
                              .arg(first + count - 1)
                              .arg(BlockSize)
                              .arg(BlockSize - 1));
    }

private:
    qint16* at(Block b) { return values_.data() + b; }
    std::array<qint16, 126> values_{};
};

} // namespace pollsim
