// The scan window ("Scan for Modbus Modules"): asks every address 1 to 247 for its slave id
// through the main window's control. Created at start-up; shown modal by the multi-poll window.
// Still an empty shell: its grid, LED bar, scan tick and "Sellect &All" come next.
#pragma once

#include <QDialog>

namespace pollsim {

class MasterControl;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(MasterControl& control, QWidget* parent = nullptr);

protected:
    MasterControl& control_;
};

} // namespace pollsim
