// SerialLink on QSerialPort: real serial ports, USB adapters and pseudo-terminals alike.
#pragma once

#include "serial_link.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

namespace suite {

class QtSerialLink final : public SerialLink {
    Q_OBJECT
public:
    // How long a write may wait for the driver to take its bytes.
    static constexpr int WriteTimeoutMs = 2000;
    // Received bytes held in the program between two deliveries. When they are not taken,
    // the driver's queue fills and a peer that sends faster than it is read waits on the line.
    static constexpr int ReadBufferBytes = 4096;
    // The most one delivery hands on; what waits beyond it goes on in a later turn of the
    // event loop, so the timers and the window keep running under a flood.
    static constexpr int ChunkBytes = 1024;
    // Deliveries stop for the rest of a window once this much came in it: 128 KiB/s, more than
    // a serial line at 1 Mbit/s carries, so only a runaway peer is ever held back, and a flood
    // costs a bounded share of the processor.
    static constexpr int BytesPerSecond = 128 * 1024;
    static constexpr int WindowMs = 50;
    static constexpr int BytesPerWindow = BytesPerSecond / (1000 / WindowMs);
    // While the port is lost it is tried again at this interval.
    static constexpr int ReopenIntervalMs = 1000;

    explicit QtSerialLink(QObject* parent = nullptr);
    ~QtSerialLink() override;

    void open() override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    void write(QByteArrayView bytes) override;
    QByteArray read(int maxBytes, int timeoutMs) override;
    void purgeInput() override;
    void purgeOutput() override;
    void abort() override;

    // The port went away and is being tried again once a second.
    bool isLost() const { return reopenTimer_.isActive(); }

protected:
    void applySettings() override;

private:
    void openPort(bool quiet = false); // throws SerialError(OpenFailed or SetupFailed)
    void closePort();
    void configure(); // throws SerialError(SetupFailed)
    void deliver();
    void deliverRestLater(); // bytes still waiting are handed on from the event loop
    void scheduleDelivery(int delayMs);
    void onError(QSerialPort::SerialPortError error);
    bool hungUp() const; // the far end went: unplugged, or a pseudo-terminal's master closed
    void queueDeviceCheck();
    void checkDevice();
    void markLost();
    void tryReopen();

    QSerialPort port_;
    QString path_; // the device last opened
    // Above 0 while a delivery runs or read waits on the port. A delivery does not start
    // then: arrivals meanwhile (QSerialPort also reports them from inside its waits) are
    // handed on from the event loop once the call has returned.
    int holds_ = 0;
    QTimer deliveryTimer_;
    QElapsedTimer window_;
    qint64 windowBytes_ = 0;
    QTimer reopenTimer_;
    // A read error came since the port was last opened and nothing was received after it.
    bool failedSinceOpen_ = false;
    bool checkQueued_ = false;
};

} // namespace suite
