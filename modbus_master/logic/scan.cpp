#include "scan.h"

#include <span>

namespace pollsim {

NetworkScan::Step NetworkScan::step(MasterControl& control)
{
    Step s;
    s.address = ScanAddress;
    if (ScanAddress < 0 || ScanAddress > 255) {
        s.finished = true;
        return s;
    }
    SlaveId& entry = SlaveIdTable[size_t(ScanAddress)];
    // A failed call leaves its outputs alone; the entry must still read as absent.
    entry = {};
    control.MbReportSlaveID(ScanAddress, entry[0], std::span<qint16>(entry).subspan(1));
    s.answered = entry[0] > 0;
    if (ScanAddress >= LastAddress)
        s.finished = true;
    else
        ++ScanAddress;
    return s;
}

} // namespace pollsim
