// The relay's boot loader as the firmware download meets it: "+" starts it, "-" asks for its
// prompt, "D" with two size bytes announces a download, 132-byte checksum blocks follow, EOT
// ends them and "J" runs the firmware again. Pure logic like the simulator: bytes in, bytes
// out. Each block's framing, number, complement and sum are checked; the answers can be
// scripted (good, corrupt, silent, duplicate ACK); the report says what arrived.
#pragma once

#include "relay_simulator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace relaysim {

class BootLoader {
public:
    // How a block is answered: ACK; NAK as if it arrived damaged; nothing; ACK twice.
    enum class Answer { Good, Corrupt, Silent, DuplicateAck };

    struct Report {
        int promptRequests = 0; // "-" received
        bool prompted = false;  // "BOOT>" sent
        int announcedSize = -1; // from the last "D"; -1 before any
        QByteArray image;       // data of the accepted blocks, in order (with the filler)
        QList<int> receipts;    // the number of every block received, in order
        int acks = 0;           // ACKs sent for blocks
        int naks = 0;           // NAKs sent for blocks
        int duplicates = 0;     // repeats of the block already accepted
        int eots = 0;
        bool left = false;     // "J" received
        QByteArray stray;      // bytes that are no part of the exchange, while it runs
        QStringList errors;    // blocks refused for their framing, number, complement or sum
        QByteArray afterLeave; // what the relay received after "J" (its first 4 KB)
    };

    // Answers for the successive receipts of the file's block `index` (1-based); receipts
    // beyond the list are answered as good.
    void script(int index, const QList<Answer>& answers) { script_[index] = answers; }
    // From the file's block `index` on, the boot loader answers nothing.
    void silentFrom(int index) { silentFrom_ = index; }
    // "-" requests it takes before the prompt; 0: it never prompts.
    void setPromptAfter(int n) { promptAfter_ = n; }

    // Between "+" and "J".
    bool running() const { return state_ != State::Off; }
    // "SEND:" given and no block received yet: the start signal is due.
    bool awaitingStart() const { return state_ == State::Receiving && !blockSeen_; }
    // The receiver's start signal, NAK, while it is due.
    QByteArray startSignal() const;

    // Takes what the PC sent to the running boot loader (or the "+" that starts it).
    QByteArray feed(QByteArrayView bytes);
    // Takes what the PC sent to the relay: the relay's own traffic goes to `relay` until "+",
    // and again after "J". Returns the answers in order.
    QByteArray route(QByteArrayView bytes, RelaySimulator& relay);

    const Report& report() const { return report_; }
    // The image cut to the announced size.
    QByteArray receivedImage() const;
    // One line: "boot size=.. blocks=.. receipts=1,2,.. acks=.. naks=.. duplicates=.. eots=..
    // left=0|1 prompts=.. stray=<hex> afterleave=<hex> errors=<n> image=<hex>".
    QString summary() const;

    // Run-time commands: "boot script N good|corrupt|silent|dup[,...]", "boot silent-from N",
    // "boot prompt-after N", "boot report", "boot reset" (forgets the report and the script).
    CommandResult executeCommand(const QString& line);

private:
    enum class State { Off, Entry, Prompted, Receiving, Done };

    // Handles the front of pending_; false when more bytes are needed.
    bool step(QByteArray& out);
    void takeBlock(QByteArrayView block, QByteArray& out);
    Answer answerFor(int index);

    State state_ = State::Off;
    QByteArray pending_;
    bool blockSeen_ = false;
    int accepted_ = 0; // blocks of the file accepted so far
    std::map<int, QList<Answer>> script_;
    std::map<int, int> receiptsOf_; // receipts so far, by file block index
    int silentFrom_ = 0;
    int promptAfter_ = 1;
    Report report_;
};

} // namespace relaysim
