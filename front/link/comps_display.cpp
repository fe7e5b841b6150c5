// The link engine's display jobs: the plot row and the display refresh.
#include "link/comps.h"

namespace zkfront {

void TComps::Timer4Timer() {}

void TComps::Timer5Timer() {}

} // namespace zkfront
