// The Qt message boxes and modal dialogs behind the Dialogs seam; main() installs them.
#pragma once

#include "dialogs.h"

namespace suite {

Dialogs& qtDialogs();

} // namespace suite
