// Page 7 "Profibus Module": serves the relay's fieldbus module. It answers the module's
// DP-address request with the chosen address, shows the address, revision and serial number
// the module reports, and, once unlocked, writes a new module serial number.
#pragma once

#include "ui/pages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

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

    // Adds a line to the page's log. Lines go into MemoProcess together, LogIntervalMs after
    // the first of them: a module that repeats its request at line speed adds hundreds of
    // lines a second, and appending each on its own would cost most of a core.
    void log(const QString& line);
    // LogTimer's job: appends the lines that wait.
    void LogTimerTimer();

    // The page's log; it keeps the last MemoLines lines.
    static constexpr int MemoLines = 1000;
    static constexpr int LogIntervalMs = 100;
    QTimer* LogTimer;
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
    TProfiPassword* profiPassword_ = nullptr;
    QStringList waitingLines_; // log lines not yet in MemoProcess, at most MemoLines
};

} // namespace zkfront
