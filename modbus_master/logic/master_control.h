// The Modbus RTU master control: the program's one path to the serial line. One instance lives
// as long as the main window; every window calls it. Each Mb... call is synchronous: it returns
// once the slave has answered or the receive time-out has passed, and leaves its outcome in
// LastErrorNumber() / LastErrorString() (0 = success). Callers ignore any return value and read
// those two afterwards.
//
// Buffers are spans: a call never stores or reads outside the span it is given. A count below 1
// (Modbus quantities start at 1) or one that does not fit the span (or the protocol), a slave
// outside 0 to 247 or an address outside 16 bits is refused with IllegalControlValue and nothing
// is sent.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <span>

struct _modbus;

namespace pollsim {

// Outcome numbers of the control; 1 to 8 are the Modbus exception codes.
enum MbError : int {
    NoError = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    SlaveDeviceFailure = 4,
    Acknowledge = 5,
    SlaveDeviceBusy = 6,
    NegativeAcknowledge = 7,
    MemoryParityError = 8,
    ReceiveTimeout = 9,
    TransmitTimeout = 10,
    CrcError = 11,
    // An answer that is no valid reply to the request (wrong length, wrong slave or function,
    // an exception code beyond 8, a line error): no listed text fits, so "Unknown Error".
    BadAnswer = 12,
    IllegalCommPort = 20,
    CantOpenCommPort = 21,
    CantCloseCommPort = 22,
    IllegalParity = 23,
    IllegalBaudRate = 24,
    IllegalStopBits = 25,
    IllegalDataBits = 26,
    IllegalTimeout = 28,
    IllegalDelay = 29,
    IllegalControlValue = 30,
};

// The text shown for an outcome number; any number not listed is "Unknown Error".
QString mbErrorText(int number);

// Serial settings as the "baud,parity,data,stop" text holds them.
struct SerialSettings {
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};
// Parses "9600,N,8,1"; returns 0 and fills `out`, or the outcome number of the first bad field.
int parseSettings(const QString& text, SerialSettings& out);

class MasterControl : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxCommPort = 256;
    static constexpr int MaxTimeoutMs = 60000;

    explicit MasterControl(QObject* parent = nullptr);
    ~MasterControl() override;
    MasterControl(const MasterControl&) = delete;
    MasterControl& operator=(const MasterControl&) = delete;

    // Requests. `values` receives (reads) or supplies (writes) `count` values from its first
    // element on; coils and inputs read as 0 or 1.
    void MbReadCoilStatus(int slave, int start, int count, std::span<qint16> values);
    void MbReadInputStatus(int slave, int start, int count, std::span<qint16> values);
    void MbReadHoldingRegs(int slave, int start, int count, std::span<qint16> values);
    void MbReadInputRegs(int slave, int start, int count, std::span<qint16> values);
    // `value` 0xFF00 (or -256, the same 16 bits) switches the coil on, 0 off; others are refused.
    void MbForceSingleCoil(int slave, int coil, int value);
    void MbPresetSingleReg(int slave, int reg, int value);
    void MbPresetMultipleRegs(int slave, int start, int count, std::span<const qint16> values);
    // Stores the answer's byte count in `byteCount` and one value per data byte in `data`; an
    // answer longer than `data` is cut to it (byteCount still says how long it was).
    void MbReportSlaveID(int slave, qint16& byteCount, std::span<qint16> data);

    int LastErrorNumber() const { return lastError_; }
    QString LastErrorString() const { return mbErrorText(lastError_); }

    // Opening reports 20 (no or bad port number), 23 to 26 (settings) or 21 (will not open).
    bool PortOpen() const { return ctx_ != nullptr; }
    void setPortOpen(bool open);

    // Shows the control's about box through the dialog seam.
    void AboutBox();

    // Stored properties. Port and settings take effect at the next opening; the time-outs at
    // once. A refused value leaves the property as it was and sets LastErrorNumber.
    QString Settings() const { return settings_; }
    bool setSettings(const QString& text);
    int CommPort() const { return commPort_; }
    bool setCommPort(int port);
    int RcvTimeout() const { return rcvTimeout_; }
    bool setRcvTimeout(int ms);
    int XmtTimeout() const { return xmtTimeout_; }
    bool setXmtTimeout(int ms);
    // A device path used instead of CommPort: "COMn" sets CommPort n and clears the path; a
    // name without "/" is taken below /dev; empty returns to CommPort.
    void setDevicePath(const QString& path);
    QString DevicePath() const { return devicePath_; }
    // The device the port opens: the device path, or /dev/ttyS<CommPort-1>; empty for port 0.
    QString portName() const;

    // For the status panel and the benchmarks: requests made since start-up and the time the
    // last one spent in the library (sending and waiting on the line), in microseconds.
    qint64 requestCount() const { return requests_; }
    // The gap allowed between two bytes of one answer on the open line, in microseconds.
    qint64 byteGapMicroseconds() const { return byteGapUs_; }
    qint64 lastRequestMicroseconds() const { return lastRequestUs_; }

signals:
    // After every request and every change of a property or of the port's state.
    void statusChanged();

private:
    enum class Kind { Coils, Inputs, Holding, InputRegs };
    void read(Kind kind, int slave, int start, int count, std::span<qint16> values);
    // Checks the port and the slave and selects it; false (with the outcome set) when the
    // request must not go out.
    bool prepare(int slave);
    void finish(int rc);
    void setResult(int number);
    void applyTimeouts();

    _modbus* ctx_ = nullptr;
    QString settings_ = QStringLiteral("9600,N,8,1");
    int commPort_ = 0;
    QString devicePath_;
    int rcvTimeout_ = 300;
    int xmtTimeout_ = 500;
    qint64 byteGapUs_ = 0;
    int lastError_ = NoError;
    qint64 requests_ = 0;
    qint64 lastRequestUs_ = 0;
    QElapsedTimer requestTimer_;
};

} // namespace pollsim
