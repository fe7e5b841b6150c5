// The master control's own window: the port, its settings, open or closed, the requests made
// and the last result, kept up to date as the control reports changes.
#pragma once

#include <QFrame>
#include <QLabel>

namespace pollsim {

class MasterControl;

class ControlStatus : public QFrame {
    Q_OBJECT
public:
    explicit ControlStatus(MasterControl& control, QWidget* parent = nullptr);
    void refresh();

    QLabel* lbPort;
    QLabel* lbSettings;
    QLabel* lbState;
    QLabel* lbRequests;
    QLabel* lbLastResult;

private:
    MasterControl& control_;
};

} // namespace pollsim
