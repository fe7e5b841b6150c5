// The master control's set-up pages: "Comm Port" (port, settings, time-outs, port open) and
// "Test" (one holding-register read and its result).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace pollsim {

class MasterControl;

class CommSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommSetupDialog(MasterControl& control, QWidget* parent = nullptr);

    // Hands the "Comm Port" fields to the control; false when the control refused one (the
    // reason is shown in lbResult and the remaining fields are not applied).
    bool applyPort();
    // The "Test" page's request.
    void btTestClick();

    QTabWidget* pages;
    QComboBox* cbPort;
    QLineEdit* edSettings;
    QSpinBox* seRcvTimeout;
    QSpinBox* seXmtTimeout;
    QCheckBox* cbPortOpen;
    QLabel* lbResult;
    QPushButton* btApply;
    QSpinBox* seTestSlave;
    QSpinBox* seTestStart;
    QSpinBox* seTestCount;
    QPushButton* btTest;
    QLabel* lbTestResult;

private:
    void accept() override;
    bool refused(bool ok);

    MasterControl& control_;
};

} // namespace pollsim
