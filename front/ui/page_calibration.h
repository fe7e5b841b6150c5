// Page 2 "Calibration": the factory calibration values, relay model, serial number and
// software revision. Without Site Tool Mode only the model and the revision are shown.
#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

namespace zkfront {

class Led;
class TComps;
struct MainState;

class PageCalibrationWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageCalibrationWidget(QWidget* parent = nullptr);

    std::array<QLineEdit*, 11> tbCalib{};  // tbCalib1..10 at index 1..10
    std::array<QLabel*, 11> calibLabels{}; // their labels
    std::array<QLabel*, 9> rangeNotes{};   // rows 1..8
    QLabel* lbFactoryHeading;              // "Strictly Factory Settings!"
    QLabel* lbEmployeesOnly;               // the notice for everyone else
    QLabel* lbEnterHint2;
    Led* CommsLED2;

    // Site Tool Mode: show the factory rows and hide the notice. Nothing hides them again.
    void revealFactoryRows();

    // The state and link engine the writes use; until then Enter writes nothing.
    void attachWrites(MainState& state, TComps& comps);
    // Key handler of tbCalib1..9: Enter (Return or keypad Enter) writes the edit's value.
    void tbCalib1KeyDown(QLineEdit* sender, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainState* state_ = nullptr;
    TComps* comps_ = nullptr;
};

} // namespace zkfront
