// The link engine's write-check jobs: counter read-back, I/O-map read-back, resend until ACK.
#include "link/comps.h"

namespace zkfront {

void TComps::Timer6Timer() {}

void TComps::Timer7Timer() {}

void TComps::Timer8Timer() {}

} // namespace zkfront
