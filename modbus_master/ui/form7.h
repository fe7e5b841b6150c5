// The plot channel set-up window: a grid loaded from "init.dat" while the window is created at
// start-up, and the ten channel boxes. Shown modal from the plot's "&Options". Still an empty
// shell.
#pragma once

#include <QDialog>

namespace pollsim {

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

} // namespace pollsim
