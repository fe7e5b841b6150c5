// NodeConfig's one window: the module's unit address and baud rate on the left, the serial
// ports on the right, CONNECT in the menu bar.
#pragma once

#include "module_setup_protocol.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace suite {
class SerialLink;
}

namespace nodeconfig {

inline constexpr const char* WindowCaption = "Vantrel - Brantis Selvard (Pty)Ltd.";
inline constexpr const char* ConnectCaption = "&CONNECT";
inline constexpr const char* DisconnectCaption = "&DISCONNECT";
inline constexpr const char* ConnectFirstMessage = "Click on CONNECT first!";
inline constexpr const char* NoAnswerMessage = "No answer from the module within a second.";

// "Can not open com port!" with the advice to free or change `port`.
QString cannotOpenMessage(const QString& port);
// The question before a write when nothing has been read since the port was opened, naming
// the address and the rate (or, with no baud item selected, the code) that would be sent.
QString unreadWriteQuestion(int unitAddress, int baudIndex);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The port must outlive the window. The port list is the machine's serial ports now, with
    // the port in use added when the machine does not report it.
    explicit TForm1(suite::SerialLink& port, QWidget* parent = nullptr);

    ModuleSetupProtocol& protocol() { return protocol_; }

    void FormShow();
    void Connect1Click();
    void btReadDataClick();
    void btWriteDataClick();
    void Exit1Click();
    // Makes `name` the port in use at once; an open port moves to it, a closed or lost one
    // waits for "&CONNECT".
    void choosePort(const QString& name);

    QSpinBox* seUnitAddress;
    QComboBox* cbBaudRate;
    QPushButton* btReadData;
    QPushButton* btWriteData;
    QGroupBox* ComRadioGroup1;
    QList<QRadioButton*> portButtons;
    QMenu* File1;
    QAction* PortSetup1;
    QAction* Exit1;
    QAction* Connect1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPortGroup();
    void showPortInUse();
    void showPortError();
    // "&DISCONNECT" while the port is open, else "&CONNECT": what a click on it will do.
    void showConnectState();
    void sendOrComplain(bool (ModuleSetupProtocol::*send)());

    void addPortButton(const QString& name);

    suite::SerialLink& port_;
    ModuleSetupProtocol protocol_;
    QButtonGroup* portGroup_ = nullptr;
};

} // namespace nodeconfig
