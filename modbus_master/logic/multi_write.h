// The multi-write: on each tick, one prepared value set (a column of the window's grid) goes to
// every checked slave with function 16; the next tick takes the next set, wrapping after the
// last.
#pragma once

#include "master_control.h"
#include "register_image.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace pollsim {

class MultiWrite {
public:
    static constexpr int MaxRegisters = 78;
    // Value sets a window may prepare; more would only build a grid nobody can fill.
    static constexpr int MaxValueSets = 100;

    std::array<qint16, MaxRegisters> WriteValues{};
    // Addresses of the checked slaves in list order: every one of them is written.
    std::vector<qint16> WriteSlaves;
    qint32 ValueSetColumn = 1;
    qint32 WriteSlaveCount = 0;

    // The checked list items (item index + 1 is the address), in list order.
    void setSlaves(const std::vector<int>& checkedIndexes);

    // What the window's fields hold at the tick, as text.
    struct Fields {
        QString start;
        QString count;
        QString numValues;
        int rows = 0; // value rows of the grid
        // The text of value row `row` (1 to rows) of value set `set` (1-based, a grid column).
        std::function<QString(int set, int row)> cell;
    };
    struct Outcome {
        int written = 0;   // requests sent
        int lastError = 0; // outcome of the last one
        QString lastText;  // its text, for the status panel
    };
    // One tick. Every field is converted before anything is sent: a field that is no whole
    // number (ConversionError) or a register count outside 1 to 78 (Refusal) sends nothing and
    // leaves the value set where it was. A number of sets lowered below the set due (while
    // running) writes set 1 instead. Opens the port when it is closed.
    Outcome tick(MasterControl& control, const Fields& fields);

    // Starting: the first set is written first.
    void start() { ValueSetColumn = 1; }

    // Refuses a register count above 78 with the reason.
    static void checkCount(int count);
    // Refuses more value sets than the window prepares.
    static void checkValueSets(int sets);

    // Prefill of grid row `row` (1-based): the F03 results block at start + row - 1, empty where
    // that position lies outside the block.
    static QString prefill(const RegisterImage& image, int start, int row);
};

} // namespace pollsim
