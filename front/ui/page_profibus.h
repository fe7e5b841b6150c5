// Page 7 "Profibus Module": serves the relay's fieldbus module. It answers the module's
// DP-address request with the chosen address, shows the address, revision and serial number
// the module reports, and, once unlocked, writes a new module serial number.
#pragma once

#include "ui/pages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace suite {
class SerialLink;
}

namespace zkfront {

struct MainState;
class TComps;
class TProfiPassword;

class PageProfibusWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageProfibusWidget(QWidget* parent = nullptr);

    // The shared state (ProfiSendEnabled, the DP object) and the relay port the answers go to.
    void attach(MainState& state, suite::SerialLink& port);
    // The module's messages arrive from the link engine.
    void setComps(TComps* comps);
    void setProfiPassword(TProfiPassword* dlg);

    // Handlers.
    void btSendEnClick();
    void lbProfiMSerialDblClick();
    void btProfiSendClick();
    // The module's address request, address report, revision and serial number; they act
    // whatever page is shown.
    void ComDataPacket59Packet();
    void ComDataPacket60Packet();
    void ComDataPacket67Packet(const QByteArray& text);
    void ComDataPacket70Packet(const QByteArray& text);

    void log(const QString& line);

    // The page's log; it keeps the last MemoLines lines.
    static constexpr int MemoLines = 1000;
    QPlainTextEdit* MemoProcess;
    QSpinBox* SpinEdit1;
    QPushButton* btSendEn;
    QLabel* lbProfiAdr;
    QLabel* lbModRev;
    QLabel* lbModSerial;
    ClickLabel* lbProfiMSerial;
    QLineEdit* edProfiSerial;
    QPushButton* btProfiSend;
    QLabel* lbPort;

signals:
    // Text for the main window's first status-bar panel.
    void statusMessage(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Writes `bytes` when the port is open; a write error is shown. True when written.
    bool writeToPort(const QByteArray& bytes);

    MainState* state_ = nullptr;
    suite::SerialLink* port_ = nullptr;
    bool errorShown_ = false; // a write error box is open
    TProfiPassword* profiPassword_ = nullptr;
};

} // namespace zkfront
