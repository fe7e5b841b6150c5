/*
 * Shows at most one error box at a time, using a flag that stays set across the modal call.
 */
#include "error_box.h"

#include "dialogs.h"

namespace pollsim {

namespace {
bool open = false;
}

bool errorBoxOpen()
{
    return open;
}

void showErrorBox(const QString& text)
{
    if (open)
        return;
    open = true;
    suite::Dialogs::error(text);
    open = false;
}

} // namespace pollsim
