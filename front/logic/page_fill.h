// What entering a notebook page of the main window does without widgets: the link timers it
// switches, the software-revision names, and the fill of the settings and calibration pages as
// an ordered list of control values that the pages apply.
#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

namespace zkfront {

struct MainState;
class TComps;

// Notebook pages of the main window, in tab order.
enum Page {
    PageActualValues = 0,
    PageSettings = 1,
    PageCalib = 2,
    PageFaultRecords = 3,
    PageClock = 4,
    PageLog = 5,
    PageIOMap = 6,
    PageProfibus = 7,
    PageFirmware = 8,
    PageCount = 9
};

// The name of a software-revision code ("Rev 11g", "N/A", ...).
QString RevisionName(int code);

// A data-object text that is not a whole number where the fill needs one. The text is the
// framework's "'%s' is not a valid integer value".
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
};

// The text as a whole number; throws ConversionError.
int toInteger(const QString& text);

// One control value of a page fill: a field's text, or a list's item (-1: no item selected).
struct FillItem {
    QString control; // objectName
    QString text;
    int item = 0;
    bool isList = false;

    bool operator==(const FillItem&) const = default;
};

struct PageFill {
    std::vector<FillItem> items; // in fill order
    // Set when a text could not be converted: the items before it are applied, the rest of the
    // fill is skipped and the text is shown.
    QString error;
    // Calibration page only: Site Tool Mode reveals the factory rows.
    bool revealFactoryRows = false;

    const FillItem* find(const QString& control) const;
};

// The settings page. Copies the actual data's min-load setting into the settings object first.
PageFill settingsPageFill(MainState& state);
// The calibration page.
PageFill calibrationPageFill(const MainState& state);

// The link-timer switches of entering `page` (poll Timer1, watchdog Timer2, display refresh
// Timer5), and clearing ProfiSendEnabled on the fieldbus-module page. The settings and
// calibration pages stop the poll and the refresh but leave the watchdog as it was; the
// fieldbus-module page stops all three; every other page runs all three.
void switchPageEntryTimers(int page, MainState& state, TComps& comps);

// The list items of the two settings lists.
QStringList lineVoltageItems();
QStringList minLoadResetDelayItems();

} // namespace zkfront
