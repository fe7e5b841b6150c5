// The scan window ("Scan for Modbus Modules"): asks every address 1 to 247 for its slave id
// through the main window's control, one address per 50 ms tick, and shows the answering
// addresses in a grid of tens (rows) and last digits (columns). Created at start-up; shown
// modal by the multi-poll window. Closing it does not stop a running scan: it finishes in the
// background and its results stay until the window is shown again.
#pragma once

#include "led_bar.h"
#include "logic/scan.h"
#include "string_grid.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QTimer>

namespace pollsim {

class MasterControl;
class TForm2;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(MasterControl& control, QWidget* parent = nullptr);

    struct {
        TForm2* Form2 = nullptr; // multi-poll: its list takes "Sellect &All"'s marks
    } Windows;

    NetworkScan& scan() { return scan_; }

    // Handlers and the timer job (the QTimer only calls it).
    void FormShow();
    void Start1Click();
    void SelectAll1Click();
    void ScanTimer1Timer();

    QLabel* lAddress;
    LedBar* iLedBar1;
    StringGrid* StringGrid1;
    QAction* Start1;
    QAction* SelectAll1;
    QTimer ScanTimer1;

protected:
    void showEvent(QShowEvent* event) override;
    MasterControl& control_;

private:
    void clearAnswers();

    NetworkScan scan_;
};

} // namespace pollsim
