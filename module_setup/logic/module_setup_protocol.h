// The module's set-up protocol and the program state around it: the read request, the write
// command, and the scan of what the module sends back. Qt Core only; the window keeps its
// controls in step with unitAddress() and baudIndex().
#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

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

    // Sends the read request; false (nothing sent) when the port is closed. A failing port
    // throws suite::SerialError.
    bool readData();
    // Builds WriteCmd from the current address and baud item, whatever the port's state; on an
    // open port sends it and marks the write pending. False when the port is closed. A failing
    // port throws suite::SerialError and leaves no write pending.
    bool writeData();

    // Handles one arrival of bytes from the module.
    void ComPort1RxChar(const QByteArray& chunk);

signals:
    void unitAddressChanged(int address);
    void baudIndexChanged(int index);

private:
    void scan();

    suite::SerialLink& link_;
    int unitAddress_ = 0;
    int baudIndex_ = 0;
    QByteArray rxText_;
    QByteArray writeCmd_;
    bool writePending_ = false;
};

} // namespace nodeconfig
