// The module's set-up protocol and the program state around it: the read request, the write
// command, and the scan of what the module sends back. Qt Core only; the window keeps its
// controls in step with unitAddress() and baudIndex().
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace suite {
class SerialLink;
}

namespace nodeconfig {

inline constexpr char ReadRequest = '^';
inline constexpr char AddressField = '@';
inline constexpr char BaudField = '}';
inline constexpr char EOT = 0x04;

inline constexpr int MaxUnitAddress = 255;
// A reply is 9 characters; this bounds what a device that never sends EOT can pile up.
inline constexpr qsizetype MaxRxText = 1024;
// How long a read or a write waits for the module's answer before its silence is reported.
inline constexpr int AnswerTimeoutMs = 1000;

// The baud list: item index = the module's baud code - 1.
const QStringList& baudItems();

// "@" + address + "}" + (item index + 1) + "^", each number as at least three digits,
// zero-padded. No item selected (-1) gives the code 000.
QByteArray buildWriteCommand(int unitAddress, int baudIndex);

class ModuleSetupProtocol : public QObject {
    Q_OBJECT
public:
    // Takes every arrival on `link` (which must outlive this object).
    explicit ModuleSetupProtocol(suite::SerialLink& link, QObject* parent = nullptr);

    // What the window shows: the unit address (0..255) and the selected baud item (-1: none).
    int unitAddress() const { return unitAddress_; }
    int baudIndex() const { return baudIndex_; }
    // A value above 255 becomes 255, one below 0 becomes 0.
    void setUnitAddress(int address);
    // An index outside the list selects nothing.
    void setBaudIndex(int index);

    const QByteArray& RxText() const { return rxText_; }
    const QByteArray& WriteCmd() const { return writeCmd_; }
    bool WritePending() const { return writePending_; }

    // The port was opened (by the user, or by the link after a loss; the latter is followed
    // here). A module may have been swapped meanwhile: what was read is forgotten, the bytes
    // kept from before are dropped, and no answer is awaited any more.
    void portOpened();
    // Both the address and the baud code came from the module since the port was opened, so
    // the controls show the module's settings rather than the window's starting values.
    bool settingsRead() const { return addressRead_ && baudRead_; }

    // Sends the read request; false (nothing sent) when the port is closed. A failing port
    // throws suite::SerialError.
    bool readData();
    // Builds WriteCmd from the current address and baud item, whatever the port's state; on an
    // open port sends it and marks the write pending. False when the port is closed. A failing
    // port throws suite::SerialError and leaves no write pending.
    bool writeData();

    // Handles one arrival of bytes from the module.
    void ComPort1RxChar(const QByteArray& chunk);

    // Runs AnswerTimeoutMs after each request sent: reports noAnswer when nothing answered it.
    void answerTimeout();
    const QTimer& answerTimer() const { return answerTimer_; }

signals:
    void unitAddressChanged(int address);
    void baudIndexChanged(int index);
    // A field or an EOT arrived (also after the time-out had passed).
    void answered();
    // The last request sent got no answer within AnswerTimeoutMs.
    void noAnswer();

private:
    void awaitAnswer();
    // Scans the whole text; true when a field completed or an EOT came in the last `fresh`
    // characters, the ones that just arrived.
    bool scan(qsizetype fresh);

    suite::SerialLink& link_;
    int unitAddress_ = 0;
    int baudIndex_ = 0;
    QByteArray rxText_;
    QByteArray writeCmd_;
    bool writePending_ = false;
    bool addressRead_ = false;
    bool baudRead_ = false;
    bool awaiting_ = false; // a request went out and nothing answered it yet
    QTimer answerTimer_;
};

} // namespace nodeconfig
