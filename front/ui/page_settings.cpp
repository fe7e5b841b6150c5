#include "ui/page_settings.h"

#include "logic/page_fill.h"
#include "ui/led.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zkfront {

namespace {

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
    const QString labels[12] = {
        QStringLiteral("Max Load (% of CT Ratio)"), QStringLiteral("Line Voltage (V)"),
        QStringLiteral("Thermal Curve Class"),      QStringLiteral("Min Load (%)"),
        QStringLiteral("Min Load Trip Delay (s)"),  QStringLiteral("Min Load Reset Delay"),
        QStringLiteral("Unbalance Trip Level (%)"), QStringLiteral("Unbalance Trip Delay (s)"),
        QStringLiteral("Earth Leakage Trip Level"), QStringLiteral("Earth Leakage Trip Delay"),
        QStringLiteral("PTC Trip Level"),           QStringLiteral("PTC Trip Delay (s)")};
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
            edit->setMaximumWidth(80);
            ebSetting[n] = edit;
            control = edit;
        }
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
        optionGrid->addWidget(new QLabel(extLabels[bit], options), 8 + bit, 0);
        optionGrid->addWidget(cbSettingEBit[bit], 8 + bit, 1);
    }
    optionGrid->setRowStretch(10, 1);
    columns->addWidget(options, 1);
}

} // namespace zkfront
