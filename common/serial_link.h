// The serial link seam: what the programs need of a serial port. Logic code talks to a
// SerialLink; the programs use QtSerialLink, tests use FakeSerialLink. Notifications (received)
// run on the thread that owns the link, one at a time, never inside a call the program made:
// a handler that runs the event loop does not get the next arrival until it has returned.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <stdexcept>

namespace suite {

class IniFile;

// A port operation failed. The text names the failing step, followed by " (error code: %d)",
// for example "Unable to open com port (error code: 1)".
class SerialError : public std::runtime_error {
public:
    SerialError(const QString& step, int code, const QString& reason = {});
    int code() const { return code_; }
    // The system's own words for the failure ("Permission denied"), when known.
    const QString& reason() const { return reason_; }

private:
    int code_;
    QString reason_;
};

// Texts of the failing steps.
inline constexpr const char* OpenFailed = "Unable to open com port";
inline constexpr const char* WriteFailed = "Unable to write to com port";
inline constexpr const char* ReadFailed = "Unable to read from com port";
inline constexpr const char* SetupFailed = "Unable to set com port settings";

// The port settings with the texts the settings files hold.
struct PortSettings {
    QString Port = QStringLiteral("COM1");
    QString BaudRate = QStringLiteral("19200"); // a rate, or "Custom" for CustomBaudRate
    int CustomBaudRate = 0;
    QString StopBits = QStringLiteral("1");       // "1", "1.5", "2"
    QString DataBits = QStringLiteral("8");       // "5" to "8"
    QString Parity = QStringLiteral("None");      // "None", "Odd", "Even", "Mark", "Space"
    QString FlowControl = QStringLiteral("None"); // "None", "Hardware", "Software"

    // The bit rate the settings ask for (CustomBaudRate for "Custom"), 0 if none.
    int bitRate() const;

    bool operator==(const PortSettings&) const = default;
};

class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr) : QObject(parent) {}
    ~SerialLink() override = default;

    // Opens the port named in settings(); does nothing when it is open. Throws SerialError.
    virtual void open() = 0;
    // Aborts pending input and output, then closes; does nothing when it is closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Sends the bytes whole and returns once they are written. Throws SerialError, also when
    // the port is closed.
    virtual void write(QByteArrayView bytes) = 0;
    // Blocking read for the firmware sender: waits up to timeoutMs for the first byte, then
    // returns what has arrived, at most maxBytes; empty on time-out. Bytes it takes are not
    // notified through received. Throws SerialError when the port is closed.
    virtual QByteArray read(int maxBytes, int timeoutMs) = 0;

    // Discard received bytes not yet taken / bytes not yet sent; abort does both.
    virtual void purgeInput() = 0;
    virtual void purgeOutput() = 0;
    virtual void abort() = 0;

    // The driver's receive and send queue sizes (an odd value is taken one lower). Kept for
    // those who ask; the serial drivers here size their own queues, so they have no effect.
    void setInputSize(int size) { inputSize_ = size & ~1; }
    void setOutputSize(int size) { outputSize_ = size & ~1; }
    int inputSize() const { return inputSize_; }
    int outputSize() const { return outputSize_; }

    const PortSettings& settings() const { return settings_; }
    // On an open link, a different port name closes it and opens the new port (which may
    // throw); other changes apply to the open port at once.
    void setSettings(const PortSettings& settings);

signals:
    // Every arrival of bytes, in order; the receiver finds fields and reply ends itself.
    void received(const QByteArray& chunk);
    // The device went away (removed, or failing again as soon as it was reopened): the link
    // is closed and tries to reopen the same port once a second.
    void lost();
    // A lost port opened again by itself.
    void reopened();

protected:
    // The settings changed while the port is open under the same name.
    virtual void applySettings() {}

private:
    PortSettings settings_;
    int inputSize_ = 4096;
    int outputSize_ = 2048;
};

// The device behind a port name: "COMn" is /dev/ttyS<n-1>, a name holding "/" is a device path,
// and any other name is looked up under /dev.
QString devicePath(const QString& portName);

// The settings in section "ComPort" of a settings file: "Port", "BaudRate", "CustomBaudRate"
// (only when "BaudRate" is "Custom"), "StopBits", "DataBits", "Parity", "FlowControl".
void storePortSettings(IniFile& ini, const PortSettings& settings);
// Loads what the section holds; absent keys and texts that are not valid keep `current`.
void loadPortSettings(const IniFile& ini, PortSettings& current);

} // namespace suite
