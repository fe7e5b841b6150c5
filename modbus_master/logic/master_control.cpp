/*
 * Drives one libmodbus RTU context for the control. Setters validate and store the port, settings
 * and time-outs, and setPortOpen builds and connects the context from them. Each Mb... request
 * checks its arguments and passes prepare, which checks the port, selects the slave and starts the
 * counter and timer. It then makes one library call and hands the return code to finish, which
 * times it and maps errno to an outcome number. Each setter and request leaves its outcome through
 * setResult, which also emits statusChanged; writes to slave 0 are sent raw as broadcasts.
 */
#include "master_control.h"

#include "dialogs.h"

#include <QStringList>

#include <modbus/modbus.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace pollsim {

// BadAnswer (12) and any unlisted number fall to the default, so a malformed reply reads "Unknown
// Error".
QString mbErrorText(int number)
{
    switch (number) {
    case NoError:
        return QStringLiteral("No error");
    case IllegalFunction:
        return QStringLiteral("Illegal Function");
    case IllegalDataAddress:
        return QStringLiteral("Illegal Data Address");
    case IllegalDataValue:
        return QStringLiteral("Illegal Data Value");
    case SlaveDeviceFailure:
        return QStringLiteral("Slave Device Failure");
    case Acknowledge:
        return QStringLiteral("Acknowledge");
    case SlaveDeviceBusy:
        return QStringLiteral("Slave Device Busy");
    case NegativeAcknowledge:
        return QStringLiteral("Negative Acknowledge");
    case MemoryParityError:
        return QStringLiteral("Memory Parity Error");
    case ReceiveTimeout:
        return QStringLiteral("Receive Timeout");
    case TransmitTimeout:
        return QStringLiteral("Transmit Timeout");
    case CrcError:
        return QStringLiteral("CRC Error");
    case IllegalCommPort:
        return QStringLiteral("Illegal Comm Port Number");
    case CantOpenCommPort:
        return QStringLiteral("Can't Open Comm Port");
    case CantCloseCommPort:
        return QStringLiteral("Can't Close Comm Port");
    case IllegalParity:
        return QStringLiteral("Illegal Parity");
    case IllegalBaudRate:
        return QStringLiteral("Illegal Baud Rate");
    case IllegalStopBits:
        return QStringLiteral("Illegal Number of Stop Bits");
    case IllegalDataBits:
        return QStringLiteral("Illegal Number of Data Bits");
    case IllegalTimeout:
        return QStringLiteral("Illegal Timeout Period");
    case IllegalDelay:
        return QStringLiteral("Illegal Delay Period");
    case IllegalControlValue:
        return QStringLiteral("Illegal Control Value");
    default:
        return QStringLiteral("Unknown Error");
    }
}

// A missing field reads as empty and fails its check. Checks run in field order, so "1234,X,9,3"
// reports only IllegalBaudRate, and "9600,n,8,1" passes as parity 'N'.
int parseSettings(const QString& text, SerialSettings& out)
{
    const QStringList f = text.split(QLatin1Char(','));
    const auto field = [&f](int i) { return f.value(i).trimmed(); };
    bool ok = false;
    // Only rates the line discipline really sets: an unknown rate must not fall back silently.
    static constexpr std::array rates{110,   300,   600,   1200,   2400,   4800,   9600,
                                      19200, 38400, 57600, 115200, 230400, 460800, 921600};
    const int baud = field(0).toInt(&ok);
    if (!ok || std::find(rates.begin(), rates.end(), baud) == rates.end())
        return IllegalBaudRate;
    const QString parity = field(1).toUpper();
    if (parity != QLatin1String("N") && parity != QLatin1String("E") &&
        parity != QLatin1String("O"))
        return IllegalParity;
    const int dataBits = field(2).toInt(&ok);
    if (!ok || dataBits < 5 || dataBits > 8)
        return IllegalDataBits;
    const int stopBits = field(3).toInt(&ok);
    // A fifth field is refused here too, so "9600,N,8,1,0" yields IllegalStopBits.
    if (!ok || (stopBits != 1 && stopBits != 2) || f.size() > 4)
        return IllegalStopBits;
    out = {baud, parity.at(0).toLatin1(), dataBits, stopBits};
    return NoError;
}

namespace {

// Start addresses and register values travel as 16 bits; signed and unsigned spellings of the
// same bits are both taken.
bool toWire(int v, uint16_t& out)
{
    // -1 becomes 0xFFFF, 65535 stays 0xFFFF, and 65536 or -32769 is refused.
    if (v < -32768 || v > 65535)
        return false;
    out = static_cast<uint16_t>(v);
    return true;
}

// The longest gap allowed between two bytes of one answer. Nothing on the line is idle that long
// inside a frame, but the host does not see the line: a UART hands its bytes over when its
// receive FIFO reaches its trigger level (up to 14 characters), a USB adapter in packets (an
// FTDI chip holds bytes for up to its 16 ms latency timer), so an unbroken answer arrives in
// bursts. Sixteen character times, and never less than 20 ms, cover both; a slave that stops
// mid-answer then costs that gap, not another receive time-out per byte.
qint64 byteGapFor(const SerialSettings& s)
{
    const int bits = 1 + s.dataBits + (s.parity == 'N' ? 0 : 1) + s.stopBits;
    // At 9600,N,8,1 a character is 1+8+0+1 = 10 bits, and (10,000,000 + 9,599) / 9,600 rounds up
    // to 1,042 µs. 16 × 1,042 = 16,672 is below the floor, so the gap is 20,000 µs; at 1200 baud
    // it is 16 × 8,334 = 133,344 µs.
    const qint64 characterUs = (qint64(bits) * 1'000'000 + s.baud - 1) / s.baud;
    return std::max<qint64>(20'000, 16 * characterUs);
}

// The library reports a slave exception as MODBUS_ENOBASE plus its code. Codes 1 to 8 map straight
// onto the matching MbError numbers; anything else, including higher exception codes, becomes
// BadAnswer.
int outcomeOfErrno(int e)
{
    if (e == ETIMEDOUT)
        return ReceiveTimeout;
    if (e == EMBBADCRC)
        return CrcError;
    if (e > MODBUS_ENOBASE && e <= MODBUS_ENOBASE + MemoryParityError)
        return e - MODBUS_ENOBASE;
    return BadAnswer;
}

} // namespace

MasterControl::MasterControl(QObject* parent) : QObject(parent) {}

// ctx_ is non-null only while the port is open.
MasterControl::~MasterControl()
{
    if (ctx_) {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
}

// The device path wins over the number: CommPort 1 gives /dev/ttyS0, while 0 or below gives an
// empty name, which opening reports as IllegalCommPort.
QString MasterControl::portName() const
{
    if (!devicePath_.isEmpty())
        return devicePath_;
    if (commPort_ <= 0)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(commPort_ - 1);
}

void MasterControl::setResult(int number)
{
    lastError_ = number;
    emit statusChanged();
}

void MasterControl::setPortOpen(bool open)
{
    // Asking for the state already held reports success and changes nothing. An open port
    // therefore keeps its device and settings until it is closed and reopened.
    if (open == PortOpen()) {
        setResult(NoError);
        return;
    }
    if (!open) {
        modbus_close(ctx_);
        modbus_free(ctx_);
        ctx_ = nullptr;
        setResult(NoError);
        return;
    }
    const QString name = portName();
    // MaxCommPort bounds only numbered ports, not an explicit device path.
    if (name.isEmpty() || (devicePath_.isEmpty() && commPort_ > MaxCommPort)) {
        setResult(IllegalCommPort);
        return;
    }
    SerialSettings s;
    if (const int err = parseSettings(settings_, s); err != NoError) {
        setResult(err);
        return;
    }
    modbus_t* ctx =
        modbus_new_rtu(name.toLocal8Bit().constData(), s.baud, s.parity, s.dataBits, s.stopBits);
    if (!ctx) {
        setResult(CantOpenCommPort);
        return;
    }
    // A context that fails to connect is freed here, so ctx_ stays null and PortOpen stays false.
    if (modbus_connect(ctx) == -1) {
        modbus_free(ctx);
        setResult(CantOpenCommPort);
        return;
    }
    // ctx_ must be set first because applyTimeouts returns early on a null context. The byte gap
    // follows the settings in force at this opening.
    ctx_ = ctx;
    byteGapUs_ = byteGapFor(s);
    applyTimeouts();
    // Whatever the line held before we opened it is no answer to us.
    modbus_flush(ctx_);
    setResult(NoError);
}

void MasterControl::applyTimeouts()
{
    if (!ctx_)
        return;
    // The receive time-out waits for the answer's first byte; after that each further byte must
    // come within the gap of the line's pace, so a call ends within the receive time-out plus
    // about the time the answer needs on the line.
    const auto set = [this](auto fn, qint64 us) {
        // Splits microseconds into the seconds and microseconds the library takes: a 1,500 ms
        // receive time-out becomes 1 s and 500,000 µs.
        fn(ctx_, uint32_t(us / 1'000'000), uint32_t(us % 1'000'000));
    };
    set(modbus_set_response_timeout, qint64(rcvTimeout_) * 1000);
    set(modbus_set_byte_timeout, byteGapUs_);
}

// The text carries the libmodbus version string the program was built against.
void MasterControl::AboutBox()
{
    suite::Dialogs::get().message(
        QStringLiteral("Modbus RTU Master control\nlibmodbus %1").arg(LIBMODBUS_VERSION_STRING),
        suite::Icon::Information, {suite::Button::Ok}, QStringLiteral("About"));
}

// Parsing only validates; the trimmed text is stored and takes effect at the next opening.
bool MasterControl::setSettings(const QString& text)
{
    SerialSettings s;
    const int err = parseSettings(text, s);
    if (err == NoError)
        settings_ = text.trimmed();
    setResult(err);
    return err == NoError;
}

bool MasterControl::setCommPort(int port)
{
    // Port 0 is accepted and means no port. Setting a number clears any device path, so portName
    // falls back to it.
    if (port < 0 || port > MaxCommPort) {
        setResult(IllegalCommPort);
        return false;
    }
    commPort_ = port;
    devicePath_.clear();
    setResult(NoError);
    return true;
}

// applyTimeouts reaches an open line at once; on a closed port it returns early and the value
// applies at the next opening.
bool MasterControl::setRcvTimeout(int ms)
{
    if (ms < 1 || ms > MaxTimeoutMs) {
        setResult(IllegalTimeout);
        return false;
    }
    rcvTimeout_ = ms;
    applyTimeouts();
    setResult(NoError);
    return true;
}

bool MasterControl::setXmtTimeout(int ms)
{
    if (ms < 1 || ms > MaxTimeoutMs) {
        setResult(IllegalTimeout);
        return false;
    }
    xmtTimeout_ = ms;
    setResult(NoError);
    return true;
}

void MasterControl::setDevicePath(const QString& path)
{
    const QString p = path.trimmed();
    // "com3" calls setCommPort(3), which clears the path, while "COM999" is refused there and
    // leaves the path as it was. "COMX" fails the number check and becomes /dev/COMX, and
    // "ttyUSB0" becomes /dev/ttyUSB0.
    if (p.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int n = p.mid(3).toInt(&ok);
        if (ok) {
            setCommPort(n);
            return;
        }
    }
    if (p.isEmpty() || p.contains(QLatin1Char('/')))
        devicePath_ = p;
    else
        devicePath_ = QStringLiteral("/dev/") + p;
    setResult(NoError);
}

bool MasterControl::prepare(int slave)
{
    // The outcome tells an unset port (IllegalCommPort) apart from one that is set but closed
    // (CantOpenCommPort).
    if (!ctx_) {
        setResult(portName().isEmpty() ? IllegalCommPort : CantOpenCommPort);
        return false;
    }
    if (slave < 0 || slave > 247 || modbus_set_slave(ctx_, slave) == -1) {
        setResult(IllegalControlValue);
        return false;
    }
    // Counting and timing start only after every check, so refused requests are not counted and
    // leave lastRequestMicroseconds unchanged.
    ++requests_;
    requestTimer_.start();
    return true;
}

void MasterControl::finish(int rc)
{
    const int error = errno; // before anything else can change it
    // The elapsed time is recorded on failure too, so a time-out shows the full wait.
    lastRequestUs_ = requestTimer_.nsecsElapsed() / 1000;
    if (rc != -1) {
        setResult(NoError);
        return;
    }
    const int outcome = outcomeOfErrno(error);
    // Drop the rest of a bad or late answer so it is not taken for the next one.
    modbus_flush(ctx_);
    setResult(outcome);
}

void MasterControl::read(Kind kind, int slave, int start, int count, std::span<qint16> values)
{
    const bool bits = kind == Kind::Coils || kind == Kind::Inputs;
    const int max = bits ? MODBUS_MAX_READ_BITS : MODBUS_MAX_READ_REGISTERS;
    uint16_t addr = 0;
    // Arguments are checked before prepare, so a refused request sends nothing and is not counted.
    // The count check keeps the library within the stack buffers, and only the first count
    // elements of values are written, and only on success.
    if (count < 1 || count > max || size_t(count) > values.size() || !toWire(start, addr)) {
        setResult(IllegalControlValue);
        return;
    }
    if (!prepare(slave))
        return;
    int rc = -1;
    if (bits) {
        std::array<uint8_t, MODBUS_MAX_READ_BITS> buf{};
        rc = kind == Kind::Coils ? modbus_read_bits(ctx_, addr, count, buf.data())
                                 : modbus_read_input_bits(ctx_, addr, count, buf.data());
        // Any non-zero bit byte is stored as 1.
        if (rc != -1)
            for (int i = 0; i < count; ++i)
                values[size_t(i)] = buf[size_t(i)] ? 1 : 0;
    } else {
        std::array<uint16_t, MODBUS_MAX_READ_REGISTERS> buf{};
        rc = kind == Kind::Holding ? modbus_read_registers(ctx_, addr, count, buf.data())
                                   : modbus_read_input_registers(ctx_, addr, count, buf.data());
        // Register words are reinterpreted as signed, so 0xFFFF is stored as -1.
        if (rc != -1)
            for (int i = 0; i < count; ++i)
                values[size_t(i)] = static_cast<qint16>(buf[size_t(i)]);
    }
    finish(rc);
}

void MasterControl::MbReadCoilStatus(int slave, int start, int count, std::span<qint16> values)
{
    read(Kind::Coils, slave, start, count, values);
}

void MasterControl::MbReadInputStatus(int slave, int start, int count, std::span<qint16> values)
{
    read(Kind::Inputs, slave, start, count, values);
}

void MasterControl::MbReadHoldingRegs(int slave, int start, int count, std::span<qint16> values)
{
    read(Kind::Holding, slave, start, count, values);
}

void MasterControl::MbReadInputRegs(int slave, int start, int count, std::span<qint16> values)
{
    read(Kind::InputRegs, slave, start, count, values);
}

namespace {

// A write to address 0 is a broadcast: every slave acts on it and none answers, so it is sent
// without waiting for a reply that never comes.
int broadcast(modbus_t* ctx, const std::vector<uint8_t>& pdu)
{
    // The leading 0 is the slave address in front of the PDU. A successful send returns 0 rather
    // than a byte count, so finish treats it as a success without waiting for an answer.
    std::vector<uint8_t> raw{0};
    raw.insert(raw.end(), pdu.begin(), pdu.end());
    return modbus_send_raw_request(ctx, raw.data(), int(raw.size())) == -1 ? -1 : 0;
}

void put16(std::vector<uint8_t>& v, uint16_t x)
{
    // Big-endian: 0x1234 goes out as 0x12 then 0x34.
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x & 0xFF));
}

} // namespace

void MasterControl::MbForceSingleCoil(int slave, int coil, int value)
{
    uint16_t addr = 0, bits = 0;
    // -256 passes toWire as 0xFF00 and so switches the coil on; 1 or 0xFFFF is refused.
    if (!toWire(coil, addr) || !toWire(value, bits) || (bits != 0xFF00 && bits != 0)) {
        setResult(IllegalControlValue);
        return;
    }
    if (!prepare(slave))
        return;
    if (slave == 0) {
        std::vector<uint8_t> pdu{0x05};
        put16(pdu, addr);
        put16(pdu, bits);
        finish(broadcast(ctx_, pdu));
        return;
    }
    finish(modbus_write_bit(ctx_, addr, bits ? 1 : 0));
}

void MasterControl::MbPresetSingleReg(int slave, int reg, int value)
{
    uint16_t addr = 0, v = 0;
    if (!toWire(reg, addr) || !toWire(value, v)) {
        setResult(IllegalControlValue);
        return;
    }
    if (!prepare(slave))
        return;
    if (slave == 0) {
        std::vector<uint8_t> pdu{0x06};
        put16(pdu, addr);
        put16(pdu, v);
        finish(broadcast(ctx_, pdu));
        return;
    }
    finish(modbus_write_register(ctx_, addr, v));
}

void MasterControl::MbPresetMultipleRegs(int slave, int start, int count,
                                         std::span<const qint16> values)
{
    uint16_t addr = 0;
    if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || size_t(count) > values.size() ||
        !toWire(start, addr)) {
        setResult(IllegalControlValue);
        return;
    }
    if (!prepare(slave))
        return;
    std::array<uint16_t, MODBUS_MAX_WRITE_REGISTERS> buf{};
    // Each signed value goes out as its 16-bit pattern, -1 as 0xFFFF.
    for (int i = 0; i < count; ++i)
        buf[size_t(i)] = static_cast<uint16_t>(values[size_t(i)]);
    if (slave == 0) {
        // Start address, quantity, a byte count of 2 × count, then each register; three registers
        // give a byte count of 6.
        std::vector<uint8_t> pdu{0x10};
        put16(pdu, addr);
        put16(pdu, uint16_t(count));
        pdu.push_back(uint8_t(2 * count));
        for (int i = 0; i < count; ++i)
            put16(pdu, buf[size_t(i)]);
        finish(broadcast(ctx_, pdu));
        return;
    }
    finish(modbus_write_registers(ctx_, addr, count, buf.data()));
}

// Unlike the other requests, this one checks only the port and the slave.
void MasterControl::MbReportSlaveID(int slave, qint16& byteCount, std::span<qint16> data)
{
    if (!prepare(slave))
        return;
    std::array<uint8_t, MODBUS_MAX_PDU_LENGTH> buf{};
    const int rc = modbus_report_slave_id(ctx_, int(buf.size()), buf.data());
    if (rc != -1) {
        // byteCount and data change only on success. The copy stops at the shortest of the answer,
        // data and the local buffer, while byteCount keeps the full answer length.
        byteCount = static_cast<qint16>(rc);
        const size_t n = std::min({size_t(rc), data.size(), buf.size()});
        for (size_t i = 0; i < n; ++i)
            data[i] = buf[i];
    }
    finish(rc);
}

} // namespace pollsim
