#pragma once

#include "ui/pages.h"

#include <array>
#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zkfront {

class TComps;
struct MainState;

// Page 3 "Faults": the relay's counters, the last start-up and the last-faults grid.
class PageFaultsWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageFaultsWidget(QWidget* parent = nullptr);
    QTableWidget* sgLastFaults;
    Led* CommsLED4;
    // Running hours, trip faults, start-ups.
    QLabel *lfaults1, *lfaults2, *lfaults3;
    QLabel *lbStUpDate, *lbStUpTime;
    // The counters' grid (caption in column 0, value in column 1); column 2 and on are free
    // for the counter commands.
    QGridLayout* countersGrid;

    // Row 0 of the grid: GROUP, LAST FAULTS, DATE, TIME.
    void titleFaultGrid();

    // Counter and fault-record commands, in the counters' grid. Counter k = 1 (running
    // hours), 2 (trip faults), 3 (start-ups): "Change" FaultBk opens its panel (after an
    // access code outside Site Tool Mode), "Send" FaultBSendk writes the edit's value.
    std::array<QPushButton*, 5> FaultB{};     // FaultB1..4 at 1..4; 4 is "Clear Fault Record"
    std::array<QWidget*, 4> counterPanels{};  // RHCntrPanel, TFCntrPanel, SUCntrPanel
    std::array<QLineEdit*, 4> counterEdits{}; // tbRHCntr, tbTFCntr, tbSUCntr
    std::array<QPushButton*, 4> FaultBSend{}; // FaultBSend1..3
    // Adds the commands; `askCode` shows the access-code prompt and says whether a code
    // was accepted.
    void attachCommands(MainState& state, TComps& comps, std::function<bool()> askCode);
    void FaultB1Click(int counter);     // FaultB1Click, FaultB2Click, FaultB3Click
    void FaultBSend1Click(int counter); // FaultBSend1Click ... FaultBSend3Click
    void FaultB4Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createCounterCommands();
    MainState* state_ = nullptr;
    TComps* comps_ = nullptr;
    std::function<bool()> askCode_;
};

} // namespace zkfront
