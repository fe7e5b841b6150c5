// Help by context number: the HTML help in the folder "ZK9Help" next to the program, opened at
// the topic's anchor. Without that folder a help call does nothing.
#pragma once

#include <QUrl>

#include <functional>

namespace zkfront::help {

// Context numbers of the main window's help calls.
inline constexpr int HowToUseHelp = 8000;
inline constexpr int TripLeds = 99999;

// The help page for `context` (0: the contents), or an empty URL when the folder is missing.
QUrl helpUrl(int context);
// Opens the page (contents for 0); returns false when there is no help to show.
bool showHelp(int context);
bool showContents();

// Tests replace the opener (by default the desktop's browser); nullptr restores it.
void setOpener(std::function<void(const QUrl&)> opener);

} // namespace zkfront::help
