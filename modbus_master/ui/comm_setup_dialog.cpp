/*
 * Builds the two-page set-up dialog over a MasterControl and moves its fields into that control.
 * The constructor fills every widget from the control's current values. applyPort hands over the
 * port, then the settings, then both time-outs, stopping at the first value the control refuses,
 * and then reopens the port if asked. btTestClick makes one holding-register read and shows its
 * values. OK runs applyPort and closes only when it succeeds, while Cancel undoes nothing that
 * Apply has already handed over.
 */
#include "comm_setup_dialog.h"

#include "logic/master_control.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <array>

namespace pollsim {

CommSetupDialog::CommSetupDialog(MasterControl& control, QWidget* parent)
    : QDialog(parent), control_(control)
{
    setObjectName(QStringLiteral("CommSetupDialog"));
    setWindowTitle(QStringLiteral("Comm Setup"));
    auto* layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    layout->addWidget(pages);

    auto* portPage = new QWidget;
    auto* form = new QFormLayout(portPage);
    cbPort = new QComboBox(portPage);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    cbPort->setEditable(true);
    cbPort->setMinimumWidth(260);
    cbPort->setToolTip(QStringLiteral("COM1 is /dev/ttyS0; any other name is a device path"));
    cbPort->addItem(QStringLiteral("None"));
    for (int i = 1; i <= 8; ++i)
        cbPort->addItem(QStringLiteral("COM%1").arg(i));
    // A device path takes priority and is shown as edit text. Otherwise the port number selects an
    // item: 0 is "None" and 1 to 8 are COM1 to COM8. A number above 8 first selects "None", and
    // the next step then writes it as text, so CommPort 12 shows as "COM12".
    if (!control.DevicePath().isEmpty())
        cbPort->setEditText(control.DevicePath());
    else
        cbPort->setCurrentIndex(control.CommPort() <= 8 ? control.CommPort() : 0);
    if (control.DevicePath().isEmpty() && control.CommPort() > 8)
        cbPort->setEditText(QStringLiteral("COM%1").arg(control.CommPort()));
    form->addRow(QStringLiteral("Port:"), cbPort);
    edSettings = new QLineEdit(control.Settings(), portPage);
    edSettings->setObjectName(QStringLiteral("edSettings"));
    edSettings->setToolTip(QStringLiteral("baud,parity,data bits,stop bits"));
    form->addRow(QStringLiteral("Settings:"), edSettings);
    // Both time-outs use the same 0 to 100000 ms spin box, created on the port page.
    const auto timeout = [portPage](const char* name, int value) {
        auto* s = new QSpinBox(portPage);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 100000);
        s->setSuffix(QStringLiteral(" ms"));
        s->setValue(value);
        return s;
    };
    seRcvTimeout = timeout("seRcvTimeout", control.RcvTimeout());
    form->addRow(QStringLiteral("Receive time-out:"), seRcvTimeout);
    seXmtTimeout = timeout("seXmtTimeout", control.XmtTimeout());
    form->addRow(QStringLiteral("Transmit time-out:"), seXmtTimeout);
    cbPortOpen = new QCheckBox(QStringLiteral("Port open"), portPage);
    cbPortOpen->setObjectName(QStringLiteral("cbPortOpen"));
    cbPortOpen->setChecked(control.PortOpen());
    form->addRow(cbPortOpen);
    btApply = new QPushButton(QStringLiteral("Apply"), portPage);
    btApply->setObjectName(QStringLiteral("btApply"));
    form->addRow(btApply);
    lbResult = new QLabel(portPage);
    lbResult->setObjectName(QStringLiteral("lbResult"));
    form->addRow(QStringLiteral("Result:"), lbResult);
    pages->addTab(portPage, QStringLiteral("Comm Port"));
    connect(btApply, &QPushButton::clicked, this, &CommSetupDialog::applyPort);

    auto* testPage = new QWidget;
    auto* testForm = new QFormLayout(testPage);
    const auto spin = [testPage](const char* name, int lo, int hi, int value) {
        auto* s = new QSpinBox(testPage);
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };
    seTestSlave = spin("seTestSlave", 1, 247, 1);
    testForm->addRow(QStringLiteral("Slave:"), seTestSlave);
    seTestStart = spin("seTestStart", 0, 65535, 0);
    testForm->addRow(QStringLiteral("Start register:"), seTestStart);
    // The limit of 10 registers matches the fixed ten-element buffer that btTestClick reads into.
    seTestCount = spin("seTestCount", 1, 10, 1);
    testForm->addRow(QStringLiteral("Registers:"), seTestCount);
    btTest = new QPushButton(QStringLiteral("Read Holding Regs. (F03)"), testPage);
    btTest->setObjectName(QStringLiteral("btTest"));
    testForm->addRow(btTest);
    lbTestResult = new QLabel(testPage);
    lbTestResult->setObjectName(QStringLiteral("lbTestResult"));
    lbTestResult->setWordWrap(true);
    testForm->addRow(QStringLiteral("Result:"), lbTestResult);
    pages->addTab(testPage, QStringLiteral("Test"));
    connect(btTest, &QPushButton::clicked, this, &CommSetupDialog::btTestClick);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CommSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CommSetupDialog::reject);
}

// Returns true on refusal, so callers can write "if (refused(...)) return false". The control's
// error text is shown only in that case.
bool CommSetupDialog::refused(bool ok)
{
    if (!ok)
        lbResult->setText(control_.LastErrorString());
    return !ok;
}

bool CommSetupDialog::applyPort()
{
    const QString port = cbPort->currentText().trimmed();
    // Only empty text or "None" means no port (CommPort 0). Any other text, "COM3" included, goes
    // to setDevicePath, and its success is read back from LastErrorNumber.
    if (port.isEmpty() || port == QLatin1String("None")) {
        if (refused(control_.setCommPort(0)))
            return false;
    } else {
        control_.setDevicePath(port);
        if (refused(control_.LastErrorNumber() == NoError))
            return false;
    }
    // The || short-circuits, so a refused settings string skips both time-outs, and a refused
    // receive time-out skips the transmit one.
    if (refused(control_.setSettings(edSettings->text())) ||
        refused(control_.setRcvTimeout(seRcvTimeout->value())) ||
        refused(control_.setXmtTimeout(seXmtTimeout->value())))
        return false;
    // A new port or new settings take effect by opening the port again.
    if (control_.PortOpen())
        control_.setPortOpen(false);
    // The port is reopened only when the box is ticked; otherwise it stays closed after the close
    // above.
    if (cbPortOpen->isChecked())
        control_.setPortOpen(true);
    // The box is ticked again from the control's real state, so a failed open leaves it unticked.
    cbPortOpen->setChecked(control_.PortOpen());
    lbResult->setText(control_.LastErrorString());
    // Success depends on the error state after the open, so a port that will not open keeps OK
    // from closing the dialog.
    return control_.LastErrorNumber() == NoError;
}

void CommSetupDialog::btTestClick()
{
    // Zeroed so that unread slots hold 0; count is at most 10, so values[i] stays in range.
    std::array<qint16, 10> values{};
    const int count = seTestCount->value();
    control_.MbReadHoldingRegs(seTestSlave->value(), seTestStart->value(), count, values);
    QString text = control_.LastErrorString();
    // Values are listed only on success; for example, count 3 gives the result text followed by ":
    // 5, 0, -2". Registers above 32767 show as negative because the buffer is qint16.
    if (control_.LastErrorNumber() == NoError) {
        QStringList shown;
        for (int i = 0; i < count; ++i)
            shown << QString::number(values[size_t(i)]);
        text += QStringLiteral(": ") + shown.join(QStringLiteral(", "));
    }
    lbTestResult->setText(text);
}

void CommSetupDialog::accept()
{
    // On failure the dialog stays open with the reason in lbResult.
    if (applyPort())
        QDialog::accept();
}

} // namespace pollsim
