// SerialLink on QSerialPort: real serial ports, USB adapters and pseudo-terminals alike.
#pragma once

#include "serial_link.h"

#include <QSerialPort>

namespace suite {

class QtSerialLink final : public SerialLink {
    Q_OBJECT
public:
    // How long a write may wait for the driver to take its bytes.
    static constexpr int WriteTimeoutMs = 2000;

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

protected:
    void applySettings() override;

private:
    void configure(); // throws SerialError(SetupFailed)
    void deliver();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    // Set while write or read waits on the port: QSerialPort reports arrivals from inside its
    // waits, and those are handed on later from the event loop instead.
    bool busy_ = false;
};

} // namespace suite
