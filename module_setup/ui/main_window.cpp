#include "main_window.h"

#include "dialogs.h"
#include "serial_link.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace nodeconfig {

namespace {

QLabel* headingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

} // namespace

QString cannotOpenMessage(const QString& port)
{
    return QStringLiteral("Can not open com port!\nClose any application that use %1\nor change "
                          "Com port.")
        .arg(port);
}

QString unreadWriteQuestion(int unitAddress, int baudIndex)
{
    const QString rate = baudItems().value(baudIndex, QStringLiteral("baud code 0"));
    return QStringLiteral("No settings have been read from the module since the port was opened. "
                          "Write address %1 and %2 to it?")
        .arg(unitAddress)
        .arg(rate);
}

TForm1::TForm1(suite::SerialLink& port, QWidget* parent)
    : QMainWindow(parent), port_(port), protocol_(port)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(WindowCaption));

    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    // The port is chosen in the "Comm Port" group; this item has never had an action.
    PortSetup1 = File1->addAction(QStringLiteral("&Port Setup"));
    PortSetup1->setObjectName(QStringLiteral("PortSetup1"));
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    Connect1 = menuBar()->addAction(QString::fromLatin1(ConnectCaption));
    Connect1->setObjectName(QStringLiteral("Connect1"));
    connect(Connect1, &QAction::triggered, this, &TForm1::Connect1Click);

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);

    auto* left = new QVBoxLayout;
    left->addWidget(headingLabel(QStringLiteral("Unit Address"), central));
    seUnitAddress = new QSpinBox(central);
    seUnitAddress->setObjectName(QStringLiteral("seUnitAddress"));
    seUnitAddress->setRange(0, MaxUnitAddress); // three characters at most
    seUnitAddress->setValue(protocol_.unitAddress());
    left->addWidget(seUnitAddress);
    left->addWidget(headingLabel(QStringLiteral("Bus Baud Rate"), central));
    cbBaudRate = new QComboBox(central); // a drop-down list: no free text
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    cbBaudRate->addItems(baudItems());
    cbBaudRate->setCurrentIndex(protocol_.baudIndex());
    left->addWidget(cbBaudRate);
    btReadData = new QPushButton(QStringLiteral("Read"), central);
    btReadData->setObjectName(QStringLiteral("btReadData"));
    left->addWidget(btReadData);
    btWriteData = new QPushButton(QStringLiteral("Write"), central);
    btWriteData->setObjectName(QStringLiteral("btWriteData"));
    left->addWidget(btWriteData);
    left->addStretch();
    columns->addLayout(left);

    ComRadioGroup1 = new QGroupBox(QStringLiteral("Comm Port"), central);
    ComRadioGroup1->setObjectName(QStringLiteral("ComRadioGroup1"));
    auto* portList = new QVBoxLayout(ComRadioGroup1);
    portList->addStretch(); // the ports stack at the top, in the order added
    columns->addWidget(ComRadioGroup1, 1);
    setCentralWidget(central);

    auto* statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(statusBar1);

    // The controls and the protocol's state stay in step both ways: the user's edits reach the
    // protocol, and the module's replies reach the controls.
    connect(seUnitAddress, &QSpinBox::valueChanged, &protocol_,
            &ModuleSetupProtocol::setUnitAddress);
    connect(&protocol_, &ModuleSetupProtocol::unitAddressChanged, seUnitAddress,
            &QSpinBox::setValue);
    connect(cbBaudRate, &QComboBox::currentIndexChanged, &protocol_,
            &ModuleSetupProtocol::setBaudIndex);
    connect(&protocol_, &ModuleSetupProtocol::baudIndexChanged, cbBaudRate,
            &QComboBox::setCurrentIndex);
    connect(btReadData, &QPushButton::clicked, this, &TForm1::btReadDataClick);
    connect(btWriteData, &QPushButton::clicked, this, &TForm1::btWriteDataClick);
    // The link closes a lost port and reopens it by itself.
    connect(&port_, &suite::SerialLink::lost, this, &TForm1::showConnectState);
    connect(&port_, &suite::SerialLink::reopened, this, &TForm1::showConnectState);
    connect(&protocol_, &ModuleSetupProtocol::noAnswer, statusBar1,
            [statusBar1] { statusBar1->showMessage(QString::fromLatin1(NoAnswerMessage)); });
    connect(&protocol_, &ModuleSetupProtocol::answered, statusBar1, &QStatusBar::clearMessage);

    buildPortGroup();
    resize(380, 260);
}

void TForm1::buildPortGroup()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    std::sort(names.begin(), names.end());
    names.removeDuplicates();
    portGroup_ = new QButtonGroup(ComRadioGroup1);
    for (const QString& name : names)
        addPortButton(name);
    showPortInUse();
}

void TForm1::addPortButton(const QString& name)
{
    auto* button = new QRadioButton(name, ComRadioGroup1);
    button->setProperty("portName", name);
    portGroup_->addButton(button);
    auto* portList = static_cast<QVBoxLayout*>(ComRadioGroup1->layout());
    portList->insertWidget(portList->count() - 1, button);
    portButtons << button;
    // Only the user's click applies a port; checking the one in use from here does not.
    connect(button, &QRadioButton::clicked, this, [this, name] { choosePort(name); });
}

void TForm1::showPortInUse()
{
    const QString inUse = port_.settings().Port;
    const QString device = suite::devicePath(inUse);
    for (QRadioButton* button : portButtons) {
        if (suite::devicePath(button->property("portName").toString()) == device) {
            button->setChecked(true);
            return;
        }
    }
    // A port the machine does not list (a pseudo-terminal, an adapter plugged in later) is
    // still the one in use, and is shown as such.
    addPortButton(inUse);
    portButtons.last()->setChecked(true);
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QMainWindow::showEvent(event);
}

void TForm1::FormShow()
{
    cbBaudRate->setCurrentIndex(0);
}

void TForm1::choosePort(const QString& name)
{
    suite::PortSettings settings = port_.settings();
    if (name != settings.Port) {
        // A lost port is retried by the link under the name it holds; a port the user has just
        // picked must not be opened by those retries, only by "&CONNECT".
        if (!port_.isOpen())
            port_.close();
        settings.Port = name;
        try {
            port_.setSettings(settings);
            if (port_.isOpen())
                protocol_.portOpened();
        } catch (const suite::SerialError&) {
            showPortError();
        }
    }
    showPortInUse();
    showConnectState();
}

void TForm1::showPortError()
{
    // The advice is to choose another port, so the window stays with the port closed.
    suite::Dialogs::error(cannotOpenMessage(port_.settings().Port));
    showConnectState();
}

void TForm1::showConnectState()
{
    Connect1->setText(QString::fromLatin1(port_.isOpen() ? DisconnectCaption : ConnectCaption));
}

void TForm1::Connect1Click()
{
    try {
        if (port_.isOpen()) {
            port_.close();
        } else {
            port_.open();
            protocol_.portOpened();
        }
    } catch (const suite::SerialError&) {
        showPortError();
    }
    showConnectState();
}

void TForm1::sendOrComplain(bool (ModuleSetupProtocol::*send)())
{
    statusBar()->clearMessage(); // a silence reported before concerns an earlier request
    try {
        if (!(protocol_.*send)())
            suite::Dialogs::error(QString::fromLatin1(ConnectFirstMessage));
    } catch (const suite::SerialError& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
    showConnectState(); // a failed write may have found the device gone
}

void TForm1::btReadDataClick()
{
    sendOrComplain(&ModuleSetupProtocol::readData);
}

void TForm1::btWriteDataClick()
{
    // The controls hold the window's starting values until the module has been read: sent
    // unasked, they could take it off its bus. So the question asks, and Enter answers No.
    if (port_.isOpen() && !protocol_.settingsRead() &&
        !suite::Dialogs::confirm(
            unreadWriteQuestion(protocol_.unitAddress(), protocol_.baudIndex()), suite::Button::No))
        return;
    sendOrComplain(&ModuleSetupProtocol::writeData);
}

void TForm1::Exit1Click()
{
    close();
}

} // namespace nodeconfig
