// The firmware download to the relay's boot loader, as logic on the port and timer seams: the
// page's three buttons and the main window's four firmware timers call the jobs below, the link
// engine's boot-loader replies arrive as calls too, and what the page shows is kept here.
//
// The download holds the line from "Write" until the link engine resumes: the link timers are
// stopped, and only the write checks that were still unconfirmed are restarted afterwards.
// Every wait ends: the prompt, "SEND:", the start signal and each block's answer are bounded.
// A download that gets no prompt resumes the link engine; a transfer that fails leaves the
// relay in its boot loader, so the line stays held until "Execute" starts the relay's program.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFile;
class QTimer;

namespace suite {
class SerialLink;
}

namespace zkfront {

struct MainState;
class TComps;

// Texts of the page's log and messages.
inline constexpr const char* LoadedFormat = "'%1' Loaded.";
inline constexpr const char* LoadErrorText = "ERROR in loading file.";
inline constexpr const char* TooLargeText =
    "The firmware file is too large: it must be shorter than 65536 bytes.";
inline constexpr const char* InBootModeText = "In Boot mode.";
inline constexpr const char* HexSelectedText = "Hex download selected.";
inline constexpr const char* ReadyText = "Ready for download.";
inline constexpr const char* TooManyErrorsText = "Total Errors exceed maximum count.";
inline constexpr const char* CanceledText = "Transmition Canceled.";
inline constexpr const char* DownloadedText = "File downloaded.";
inline constexpr const char* DownloadErrorText = "Error in downloading file.";
inline constexpr const char* StillInBootLoaderText =
    "The relay is still in its boot loader: \"Execute\" starts its program.";
inline constexpr const char* BackInExecutionText = "Back in execution mode.";
inline constexpr const char* NoBootLoaderText = "The boot loader does not answer.";

class FirmwareDownload : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        Idle,         // the link engine runs
        Entering,     // "+" and then "-" until the prompt
        Announced,    // in boot mode, size sent, waiting for "SEND:"
        Transferring, // blocks going out
        InBootMode,   // the transfer is over; waiting for "Execute"
        Leaving,      // "J" sent; the link engine resumes one second later
    };

    // What the page shows besides the log.
    struct Figures {
        QString fileName = QStringLiteral("Name");
        qint64 fileSize = 0;
        qint64 totalBlocks = 0;
        qint64 bytesTx = 0;
        qint64 bytesRem = 0;
        qint64 blocksTx = 0;
        qint64 blocksRem = 0;
        int blockErr = 0;
        int totalErr = 0; // failed sends of the block being sent (1 to 10)
        qint64 progressMax = 100;
        qint64 progress = 0;
    };

    FirmwareDownload(MainState& state, TComps& comps, suite::SerialLink& port,
                     QObject* parent = nullptr);

    // The main window's firmware timers, off at start. QTimer only calls the jobs.
    QTimer* Timer1a;   // 1000 ms: "+", then the prompt requests
    QTimer* Timer1;    // 100 ms: "-" until the prompt
    QTimer* Timer2;    // 1 ms: the transfer
    QTimer* Timer3;    // 1000 ms after "J": the link engine resumes
    QTimer* SendWatch; // single shot: how long "SEND:" may take after the announcement

    // Bounds of the waits (tests shorten them).
    int EntryTries = 100;           // "-" ticks without a prompt before giving up
    int SendReadyTimeoutMs = 10000; // announcement to "SEND:"
    int StartTimeoutMs = 10000;     // the receiver's start signal; the transfer goes on after
    int AnswerTimeoutMs = 3000;     // one block's answer; no answer is a failed send

    // The file chosen in the open dialog.
    void openFile(const QString& path);
    void sbWriteClick();
    void sbExecuteClick();

    void Timer1aTimer();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    // The link engine's boot-loader replies: "BOOT>", "D" and "J" in boot mode, "SEND:".
    void bootLoaderReady();
    void bootLoaderD();
    void bootLoaderSendReady();
    void bootLoaderLeft();

    Phase phase() const { return phase_; }
    bool lineHeld() const { return phase_ != Phase::Idle; }
    const Figures& figures() const { return figures_; }
    const QStringList& output() const { return output_; }

signals:
    void outputCleared();
    void outputAdded(const QString& line);
    void figuresChanged();
    void phaseChanged(zkfront::FirmwareDownload::Phase phase);

private:
    void setPhase(Phase phase);
    void clearOutput();
    void addOutput(const QString& line);
    // True (after the message) when the chosen file cannot be announced in 16 bits.
    bool refuseTooLarge();
    void send(QByteArrayView bytes); // throws SerialError
    // Sends when the port is open; a port error gives up. False after a port error.
    bool sendIfOpen(QByteArrayView bytes);
    // Stops the link engine's timers and notes which write checks must resume.
    void holdLink();
    // Restarts the link timers and the unconfirmed write checks; the download is over.
    void resumeLink();
    // Stops waiting, tells the user and resumes the link engine.
    void giveUp(const QString& message);
    // A transfer that failed or was cancelled: EOT, and the line stays held for "Execute".
    void endFailedTransfer();
    // The transfer itself; false when it was cancelled.
    bool transfer(QFile& file);
    // Discards what arrived before a send, so an answer belongs to the block just sent.
    void drainInput();

    MainState& state_;
    TComps& comps_;
    suite::SerialLink& port_;
    Phase phase_ = Phase::Idle;
    Figures figures_;
    QStringList output_;
    int entryTicks_ = 0;
    bool resumeCounter_ = false;
    bool resumeIOMap_ = false;
    bool resumeCommand_ = false;
};

} // namespace zkfront
