/*
 * Builds the settings page: twelve protection values, two of them chosen from lists and the rest
 * typed into edits, eight lists for the first option byte, eight for the second, and two
 * extended-option lists. The page filters key presses on every one of these controls. It blocks
 * typing past each edit's length limit, and on Enter it sends only the control concerned, through
 * confirmAndSend for values or askThenSend for option bytes. Both senders use the shared state and
 * link engine given in attachWrites; until then Enter sends nothing.
 */
#include "ui/page_settings.h"

#include "link/comps.h"
#include "link/main_state.h"
#include "logic/page_fill.h"
#include "logic/settings_writes.h"
#include "ui/led.h"
#include "ui/pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zkfront {

namespace {

// Starts with no item selected, so the list shows blank and currentIndex() is -1 until an item is
// chosen.
QComboBox* makeList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

PageSettingsWidget::PageSettingsWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageSettings"));
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("After editing a value, press <ENTER> key to update "
                                           "relay."),
                            this);
    hint->setObjectName(QStringLiteral("lbEnterHint1"));
    top->addWidget(hint);
    top->addStretch();
    CommsLED1 = new Led(this);
    CommsLED1->setObjectName(QStringLiteral("CommsLED1"));
    top->addWidget(new QLabel(QStringLiteral("Comms"), this));
    top->addWidget(CommsLED1);
    outer->addLayout(top);

    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);

    // The protection settings.
    auto* values = new QGroupBox(QStringLiteral("Settings"), this);
    auto* grid = new QGridLayout(values);
    // Indexed by setting number 1..12, so index 0 is unused; settings 2 and 6 are lists and never
    // read their entries. For example, setting 9 allows 4 typed characters.
    static constexpr int MaxLengths[13] = {0, 3, 0, 2, 3, 3, 0, 2, 2, 4, 4, 4, 2};
    const QString labels[12] = {
        QStringLiteral("Max Load (% of CT Ratio)"), QStringLiteral("Line Voltage (V)"),
        QStringLiteral("Thermal Curve Class"),      QStringLiteral("Min Load (%)"),
        QStringLiteral("Min Load Trip Delay (s)"),  QStringLiteral("Min Load Reset Delay"),
        QStringLiteral("Unbalance Trip Level (%)"), QStringLiteral("Unbalance Trip Delay (s)"),
        QStringLiteral("Earth Leakage Trip Level"), QStringLiteral("Earth Leakage Trip Delay"),
        QStringLiteral("PTC Trip Level"),           QStringLiteral("PTC Trip Delay (s)")};
    // Settings 2 and 6 are chosen from fixed lists and are not stored in ebSetting; the filter
    // set-up below and ebSetting1KeyDown tell them apart by that.
    ebSetting2 = makeList(values, QStringLiteral("ebSetting2"), lineVoltageItems());
    ebSetting6 = makeList(values, QStringLiteral("ebSetting6"), minLoadResetDelayItems());
    for (int n = 1; n <= 12; ++n) {
        QWidget* control = nullptr;
        if (n == 2) {
            control = ebSetting2;
        } else if (n == 6) {
            control = ebSetting6;
        } else {
            auto* edit = new QLineEdit(values);
            edit->setObjectName(QStringLiteral("ebSetting%1").arg(n));
            // The limit travels as a dynamic property, so the shared eventFilter can read it from
            // whichever edit is typed into.
            edit->setProperty("typingLimit", MaxLengths[n]);
            edit->setMaximumWidth(80);
            ebSetting[n] = edit;
            control = edit;
        }
        // Row n-1 holds setting n.
        grid->addWidget(new QLabel(labels[n - 1], values), n - 1, 0);
        grid->addWidget(control, n - 1, 1);
    }
    grid->setRowStretch(12, 1);
    columns->addWidget(values);

    // The option lists.
    const QStringList enable = {QStringLiteral("Disable"), QStringLiteral("Enable")};
    const QString bitLabels1[8] = {
        QStringLiteral("Thermal Reset"),           QStringLiteral("Minimum Load"),
        QStringLiteral("Minimum Load Auto Reset"), QStringLiteral("Undervoltage Trip"),
        QStringLiteral("MTR Fail Safe (Relay 1)"), QStringLiteral("Unbalance Current"),
        QStringLiteral("Phase Rotation"),          QStringLiteral("Run Stall")};
    const QString bitLabels2[8] = {QStringLiteral("Earth Leakage"),
                                   QStringLiteral("PTC Trip 1"),
                                   QStringLiteral("PTC Trip 2"),
                                   QStringLiteral("PTC Trip 3"),
                                   QStringLiteral("Overvoltage Trip"),
                                   QStringLiteral("Single Phase Trip"),
                                   QStringLiteral("Earth Fault (Relay 4 & Relay 1)"),
                                   QStringLiteral("Short Circuit (Relay 4 & Relay 1)")};
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionGrid = new QGridLayout(options);
    for (int bit = 0; bit < 8; ++bit) {
        // Bit 0 lists Automatic/Manual and every other bit lists Disable/Enable; the list index is
        // what the option-byte write later receives.
        cbSettingBit[bit] = makeList(
            options, QStringLiteral("cbSettingBit%1").arg(bit),
            bit == 0 ? QStringList{QStringLiteral("Automatic"), QStringLiteral("Manual")} : enable);
        optionGrid->addWidget(new QLabel(bitLabels1[bit], options), bit, 0);
        optionGrid->addWidget(cbSettingBit[bit], bit, 1);
        cbSettingBitB[bit] = makeList(options, QStringLiteral("cbSettingBit%1b").arg(bit), enable);
        optionGrid->addWidget(new QLabel(bitLabels2[bit], options), bit, 2);
        optionGrid->addWidget(cbSettingBitB[bit], bit, 3);
    }
    const QString extLabels[2] = {QStringLiteral("Remote Reset (Digital Input 5)"),
                                  QStringLiteral("Min Load Multiplier")};
    for (int bit = 0; bit < 2; ++bit) {
        cbSettingEBit[bit] = makeList(options, QStringLiteral("cbSettingEBit%1").arg(bit), enable);
        // The two extended options take rows 8 and 9 of the left column, below the eight bit rows.
        optionGrid->addWidget(new QLabel(extLabels[bit], options), 8 + bit, 0);
        optionGrid->addWidget(cbSettingEBit[bit], 8 + bit, 1);
    }
    optionGrid->setRowStretch(10, 1);
    columns->addWidget(options, 1);

    // Every value control is filtered: the edit where ebSetting has one, otherwise the list for
    // setting 2 or 6.
    for (int n = 1; n <= 12; ++n)
        (ebSetting[n] ? static_cast<QWidget*>(ebSetting[n])
         : n == 2     ? ebSetting2
                      : ebSetting6)
            ->installEventFilter(this);
    for (QComboBox* box : cbSettingBit)
        box->installEventFilter(this);
    for (QComboBox* box : cbSettingBitB)
        box->installEventFilter(this);
    for (QComboBox* box : cbSettingEBit)
        box->installEventFilter(this);
}

void PageSettingsWidget::attachWrites(MainState& state, TComps& comps)
{
    state_ = &state;
    comps_ = &comps;
}

bool PageSettingsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled here; every other event goes to the default filter.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    auto* typedInto = qobject_cast<QLineEdit*>(watched);
    // When typesPastLimit holds for the edit's limit, the key is consumed and never reaches the
    // edit, before any Enter handling.
    if (typedInto &&
        typesPastLimit(typedInto, keyEvent, typedInto->property("typingLimit").toInt()))
        return true;
    if (!isEnterKey(key))
        return QWidget::eventFilter(watched, event);
    // Enter on any edit goes to ebSetting1KeyDown, which works out the setting number itself.
    if (auto* edit = typedInto) {
        ebSetting1KeyDown(edit, key);
    } else if (watched == ebSetting2 || watched == ebSetting6) {
        ebSetting2KeyDown(static_cast<QComboBox*>(watched), key);
    } else if (watched == cbSettingEBit[0]) {
        cbSettingEBit0KeyDown(key);
    } else if (watched == cbSettingEBit[1]) {
        cbSettingEBit1KeyDown(key);
    } else if (std::find(cbSettingBit.begin(), cbSettingBit.end(), watched) != cbSettingBit.end()) {
        cbSettingBit0KeyDown(key);
    } else if (std::find(cbSettingBitB.begin(), cbSettingBitB.end(), watched) !=
               cbSettingBitB.end()) {
        cbSettingBit0bKeyDown(key);
    } else {
        return QWidget::eventFilter(watched, event);
    }
    // Enter is taken here, so it does not also reach a default button.
    return true;
}

void PageSettingsWidget::ebSetting1KeyDown(QLineEdit* sender, int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    // The setting number is the edit's index in ebSetting. An edit not found gives the array size,
    // which is past 12, and index 0 is rejected the same way.
    const auto n = std::find(ebSetting.begin(), ebSetting.end(), sender) - ebSetting.begin();
    if (n <= 0 || n > 12)
        return;
    // comps_ is not checked separately because attachWrites sets it together with state_.
    showErrors([&] { confirmAndSend(settingEditWrite(int(n), sender->text()), *state_, *comps_); });
}

void PageSettingsWidget::ebSetting2KeyDown(QComboBox* sender, int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    // Any sender other than ebSetting2 is taken as setting 6, since only these two lists are
    // routed here.
    const int list = sender == ebSetting2 ? 2 : 6;
    showErrors(
        [&] { confirmAndSend(settingListWrite(list, sender->currentIndex()), *state_, *comps_); });
}

namespace {

// Collects the current index of each of the eight lists, -1 for a list with no selection.
std::array<int, 8> items(const std::array<QComboBox*, 8>& lists)
{
    std::array<int, 8> out{};
    for (int bit = 0; bit < 8; ++bit)
        out[bit] = lists[bit]->currentIndex();
    return out;
}

} // namespace

void PageSettingsWidget::cbSettingBit0KeyDown(int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    showErrors([&] {
        // askThenSend gets a builder instead of a finished write; the write is built inside it
        // from the relay's stored first option byte and all eight list indexes.
        askThenSend(
            [&] {
                return optionByteWrite('N', state_->Settings.OptionBits1(), items(cbSettingBit));
            },
            *state_, *comps_);
    });
}

void PageSettingsWidget::cbSettingBit0bKeyDown(int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    showErrors([&] {
        askThenSend(
            [&] {
                // Same as the first byte, with letter 'O', the stored second option byte and the
                // eight second-byte lists.
                return optionByteWrite('O', state_->Settings.OptionBits2(), items(cbSettingBitB));
            },
            *state_, *comps_);
    });
}

void PageSettingsWidget::cbSettingEBit0KeyDown(int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    showErrors([&] {
        askThenSend(
            [&] {
                // Only this list's index goes in, with bit number 0 and the stored extended option
                // byte.
                return extOptionBitWrite(0, state_->Settings.ExtOptionBits(),
                                         cbSettingEBit[0]->currentIndex());
            },
            *state_, *comps_);
    });
}

void PageSettingsWidget::cbSettingEBit1KeyDown(int key)
{
    if (!isEnterKey(key) || !state_)
        return;
    showErrors([&] {
        askThenSend(
            [&] {
                // As for bit 0, with bit number 1 and the second extended list.
                return extOptionBitWrite(1, state_->Settings.ExtOptionBits(),
                                         cbSettingEBit[1]->currentIndex());
            },
            *state_, *comps_);
    });
}

} // namespace zkfront
