// The link engine's display jobs: the plot row and the display refresh. Both only read the
// data objects; the window shows the result (RecordLED and iPlot1, the page controls).
#include "link/comps.h"

#include "clock.h"

namespace zkfront {

void TComps::Timer4Timer()
{
    emit trendSample(suite::Clock::now(), trendRow(state_.Prosess));
}

void TComps::Timer5Timer()
{
    refreshDisplay(state_, suite::Clock::now(), FaultScratch, FaultLines, Display);
    emit displayRefreshed();
}

} // namespace zkfront
