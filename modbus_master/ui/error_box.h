// The framework's default error box for a failed handler: one box per failing handler call, and
// never a second box while one is open (a polling timer that keeps failing behind an open box
// does not stack boxes).
#pragma once

#include "logic/int_text.h"

#include <QString>

namespace pollsim {

// Shows `text` in an error box unless one is open already.
void showErrorBox(const QString& text);
bool errorBoxOpen();

// Runs a handler body; a Refusal (a conversion error among them) stops it and is shown.
template <class F> void guarded(F&& body)
{
    try {
        body();
    } catch (const Refusal& e) {
        showErrorBox(e.text());
    }
}

} // namespace pollsim
