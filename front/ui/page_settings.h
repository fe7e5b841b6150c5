// Page 1 "Settings": the twelve protection settings and the eighteen option lists. Filled on
// page entry; the writes on Enter come with the settings writes.
#pragma once

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zkfront {

class Led;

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
};

} // namespace zkfront
