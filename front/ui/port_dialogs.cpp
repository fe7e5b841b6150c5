/*
 * Builds and runs the serial port chooser and the download options box. TFComP fills its list once
 * from the ports found at construction, reselects the link's current port name each time it shows,
 * and on OK writes the chosen name into the link's settings, reporting the outcome in a message
 * box. TfDLOptions loads its five check boxes from the "DLOptions" ini section when shown and
 * writes them back on every close, however it ends.
 */
#include "ui/port_dialogs.h"

#include "dialogs.h"
#include "ini_file.h"
#include "serial_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace zkfront {

namespace {

const QString DLSection = QStringLiteral("DLOptions");

} // namespace

// ---- TFComP ---------------------------------------------------------------------------------

TFComP::TFComP(suite::SerialLink& port, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), port_(port)
{
    setObjectName(QStringLiteral("FComP"));
    setWindowTitle(QStringLiteral("Com Port Setting"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Com Port :"), this));
    ComComboBox1 = new QComboBox(this);
    ComComboBox1->setObjectName(QStringLiteral("ComComboBox1"));
    // Any device path may be typed in, a pseudo-terminal or an adapter the list missed.
    ComComboBox1->setEditable(true);
    // NoInsert keeps typed names out of the list, so the list holds only the ports the machine
    // reported.
    ComComboBox1->setInsertPolicy(QComboBox::NoInsert);
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    // Sorted, then duplicates dropped, so each name appears once in alphabetical order.
    std::sort(names.begin(), names.end());
    names.removeDuplicates();
    ComComboBox1->addItems(names);
    layout->addWidget(ComComboBox1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &TFComP::OKButtonClick);
}

void TFComP::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TFComP::FormShow()
{
    const QString current = port_.settings().Port;
    const int index = ComComboBox1->findText(current);
    // findText gives -1 for an unlisted name, which clears the selection; the name is then put
    // into the edit field so it still shows.
    ComComboBox1->setCurrentIndex(index);
    if (index < 0)
        ComComboBox1->setEditText(current);
}

void TFComP::OKButtonClick()
{
    // The press ends the dialog whatever the switch brings.
    accept();
    // Surrounding spaces are cut; an empty choice keeps the old port name and only reapplies the
    // same settings.
    const QString chosen = ComComboBox1->currentText().trimmed();
    suite::PortSettings settings = port_.settings();
    if (!chosen.isEmpty())
        settings.Port = chosen;
    try {
        // If setSettings throws a SerialError, the handler shows the error and returns, so the
        // restart notice below appears only on success.
        port_.setSettings(settings);
    } catch (const suite::SerialError& e) {
        // The port's own error, with the system's reason when it gives one.
        QString text = QString::fromLocal8Bit(e.what());
        if (!e.reason().isEmpty())
            text += QLatin1Char('\n') + e.reason();
        suite::Dialogs::error(text);
        return;
    }
    suite::Dialogs::inform(QStringLiteral("Close and restart program to apply settings."));
}

// ---- TfDLOptions ----------------------------------------------------------------------------

TfDLOptions::TfDLOptions(suite::IniFile& ini, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint), ini_(ini)
{
    setObjectName(QStringLiteral("fDLOptions"));
    setWindowTitle(QStringLiteral("Download Options"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Select group to download"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setUnderline(true);
    heading->setFont(f);
    layout->addWidget(heading);
    // Makes, names and stacks one check box under the heading, in call order.
    const auto box = [this, layout](const QString& caption, const char* name) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
        return b;
    };
    cbSetDL = box(QStringLiteral("Settings"), "cbSetDL");
    cbLFCDL = box(QStringLiteral("Last Fault Counters"), "cbLFCDL");
    cbIOmDL = box(QStringLiteral("I/O Map"), "cbIOmDL");
    cbSerDL = box(QStringLiteral("ZK Serial Number"), "cbSerDL");
    cbCalDL = box(QStringLiteral("Calabration"), "cbCalDL");
    // Shown in Site Tool Mode or after the calibration code; until then they keep their state.
    cbSerDL->setVisible(false);
    cbCalDL->setVisible(false);
}

namespace {

// Pairs a check box, through a pointer to a TfDLOptions member, with its key in the ini section,
// so loading and saving walk the same table.
struct DLKey {
    QCheckBox* TfDLOptions::*box;
    const char* key;
};

constexpr DLKey DLKeys[] = {{&TfDLOptions::cbSetDL, "rSet"},
                            {&TfDLOptions::cbLFCDL, "rLFC"},
                            {&TfDLOptions::cbIOmDL, "rIOm"},
                            {&TfDLOptions::cbSerDL, "rSer"},
                            {&TfDLOptions::cbCalDL, "rCal"}};

} // namespace

void TfDLOptions::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfDLOptions::FormShow()
{
    for (const DLKey& k : DLKeys)
        (this->*k.box)->setChecked(ini_.readBool(DLSection, QLatin1String(k.key), false));
}

void TfDLOptions::done(int result)
{
    FormClose();
    // accept, reject and Escape all end in done, so the boxes are saved on every close, before the
    // dialog hides.
    QDialog::done(result);
}

void TfDLOptions::FormClose()
{
    // The whole loop sits in one try, so the first failed write skips the remaining keys and shows
    // its message once.
    try {
        for (const DLKey& k : DLKeys)
            ini_.writeBool(DLSection, QLatin1String(k.key), (this->*k.box)->isChecked());
    } catch (const std::exception& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zkfront
