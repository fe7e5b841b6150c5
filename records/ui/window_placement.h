// Window placements and the download preselection kept in the user's settings store (INI
// format, user scope), under the key paths the record windows have always used. Tests point
// the store at a folder of their own with QSettings::setPath.
#pragma once

#include <QString>

#include <memory>

class QSettings;
class QWidget;

namespace zkfront {
class TfDLOptions;
}

namespace records {

inline constexpr const char* DbFormKey = "SOFTWARE/Brantis/ZK Dir10 for Windows/dbForm";
inline constexpr const char* SaveDbFormKey = "SOFTWARE/Brantis/ZK Dir10 for Windows/SaveDBForm";
inline constexpr const char* DlOptionsKey = "SOFTWARE/Brantis/ZK Dir10 for Windows/DLOptions";

// The settings store that holds the keys above.
std::unique_ptr<QSettings> userRegistry();

// Applies the placement stored under `key`: "Top", "Left", "Width", "Height" (pixels) and
// "WindowState" (0 normal, 1 minimised, 2 maximised). Each stored value is applied; a missing
// key or value leaves that part of the placement as it is.
void restorePlacement(QWidget& window, const QString& key);
// Writes "WindowState" and, unless the window is maximised, its normal bounds. A failed write
// keeps the stored file and is told in a posted box that names the file and the reason.
void storePlacement(const QWidget& window, const QString& key);
// Sets the download options' boxes from the stored preselection, each value that is present
// (non-zero: checked). Nothing changes when the key is missing.
void applyDownloadPreselection(zkfront::TfDLOptions& options);

} // namespace records
