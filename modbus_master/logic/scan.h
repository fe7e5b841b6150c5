// The network scan: asks every address 1 to 247 in turn for its slave id (function 17), one
// address per step, and keeps each answer in SlaveIdTable.
#pragma once

#include "master_control.h"

#include <array>

namespace pollsim {

class NetworkScan {
public:
    static constexpr int LastAddress = 247;
    // Element 0 the answer's byte count, elements 1 to 10 its first data bytes (a longer answer
    // is cut to them).
    using SlaveId = std::array<qint16, 11>;

    std::array<SlaveId, 256> SlaveIdTable{};
    qint32 ScanAddress = 1;

    struct Step {
        int address = 0;
        bool answered = false;
        bool finished = false; // the last address has been asked
    };

    void clear() { SlaveIdTable = {}; }
    // A new run from address 1 with an empty table.
    void start()
    {
        clear();
        ScanAddress = 1;
    }
    // Asks ScanAddress and moves on to the next address (it stays at the last one).
    Step step(MasterControl& control);

    // Whether `address` gave an answer with a first data value above 0 (what marks it for
    // polling).
    bool hasId(int address) const
    {
        return address >= 0 && address < 256 && SlaveIdTable[size_t(address)][1] > 0;
    }

    // The grid cell that shows `address`: column last digit + 1, row tens + 1.
    static int column(int address) { return address % 10 + 1; }
    static int row(int address) { return address / 10 + 1; }
};

} // namespace pollsim
