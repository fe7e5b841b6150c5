// Page 1 "Settings": the twelve protection settings and the eighteen option lists. Filled on
// page entry; Enter (Return or keypad Enter) in an edit or list writes its value to the relay.
#pragma once

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zkfront {

class Led;
class TComps;
struct MainState;

class PageSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageSettingsWidget(QWidget* parent = nullptr);

    // ebSetting1..12 at index 1..12; 2 and 6 are lists, their slot here is null.
    std::array<QLineEdit*, 13> ebSetting{};
    QComboBox* ebSetting2;
    QComboBox* ebSetting6;
    std::array<QComboBox*, 8> cbSettingBit{};  // cbSettingBit0..7
    std::array<QComboBox*, 8> cbSettingBitB{}; // cbSettingBit0b..7b
    std::array<QComboBox*, 2> cbSettingEBit{}; // cbSettingEBit0, cbSettingEBit1
    Led* CommsLED1;

    // The state and link engine the writes use; until then Enter writes nothing.
    void attachWrites(MainState& state, TComps& comps);

    // Key handlers: `sender` is the control that has the focus, `key` a Qt key code. Only
    // Enter acts; the arrow keys move a list's selection without writing.
    void ebSetting1KeyDown(QLineEdit* sender, int key);
    void ebSetting2KeyDown(QComboBox* sender, int key); // ebSetting2 and ebSetting6
    void cbSettingBit0KeyDown(int key);                 // the eight lists of "N"
    void cbSettingBit0bKeyDown(int key);                // the eight lists of "O"
    void cbSettingEBit0KeyDown(int key);
    void cbSettingEBit1KeyDown(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainState* state_ = nullptr;
    TComps* comps_ = nullptr;
};

} // namespace zkfront
