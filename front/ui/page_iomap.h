#pragma once

#include "logic/io_map.h"
#include "ui/pages.h"

#include <array>

class QCheckBox;
class QComboBox;
class QSlider;

namespace zkfront {

class TComps;
struct MainState;

// Page 6 "I/O Map": the relay's output relays and the editor of its I/O map (relay 2 and 3
// per input combination, their timers, the in-service and extended options, relay 3's alarm
// mask). Every map report of the relay fills the editor; "Tx I/O map" sends it.
class PageIOMapWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageIOMapWidget(QWidget* parent = nullptr);
    Led* CommsLED6;

    // The relay's output relays 1..4 as the display refresh last saw them.
    Led *ledRelayStat1, *ledRelayStat2, *ledRelayStat3, *ledRelayStat4;

    // The I/O-map editor.
    std::array<QCheckBox*, IOMapCombinations> cbR2{}; // cbR2_0..cbR2_15
    std::array<QCheckBox*, IOMapCombinations> cbR3{}; // cbR3_0..cbR3_15
    QSlider* iSlider1; // relay 2 timer, seconds
    QSlider* iSlider2; // relay 3 timer, seconds
    QLabel *lR2Tmr, *lR3Tmr;
    QComboBox* Control_D;
    QComboBox* Control_D_R2;
    QComboBox* Control_D_R3;
    QLabel* lControl_D_R3_AM;
    QWidget* pControl_D_Alrm;
    // By AlarmMask: ALF4 "PTC Alarm", ALF3 "Unbalanced Alarm", ALF2 "Minimum Load Alarm",
    // ALF1 "Overload Alarm".
    std::array<QCheckBox*, 4> alarmBoxes{};

    // The state and link engine the editor works with: map reports fill it from then on.
    void attachEditor(MainState& state, TComps& comps);

    // The editor's values, and showing values in it (runs no click handler).
    IOMapEditor editor() const;
    void showEditor(const IOMapEditor& editor);
    // The relay's map as last reported.
    const IOMapRecord& record() const { return record_; }

    // One report of the relay (27 digits), then showing it.
    void setIORecord(QByteArrayView digits);
    void SetCeckBoxes();
    // "Tx I/O map": builds the frame, sends it, starts the poll and the read-back check.
    void tbTxClick();
    // Relay 2 and 3 timers as "h:nn:ss", as the relay record stores them.
    QString GetR2Timer() const;
    QString GetR3Timer() const;

    // Handlers of the editor.
    void cbR2_0Enter(); // focus on a map control: polling stops so no report overwrites edits
    void Control_D_R2Click();
    void Control_D_R3Click();
    void Control_D_R2Change();
    void Control_D_R3Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createRelayLeds();
    QWidget* createEditor();
    MainState* state_ = nullptr;
    TComps* comps_ = nullptr;
    IOMapRecord record_;
};

} // namespace zkfront
