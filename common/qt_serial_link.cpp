#include "qt_serial_link.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>

namespace suite {

namespace {

Q_LOGGING_CATEGORY(lcSerial, "suite.serial")

// Sets `busy` for the length of a blocking call and, when it ends, has bytes that arrived
// meanwhile handed on from the event loop.
class BusyScope {
public:
    BusyScope(bool& busy, QtSerialLink* link, QSerialPort& port, void (QtSerialLink::*deliver)())
        : busy_(busy), link_(link), port_(port), deliver_(deliver)
    {
        busy_ = true;
    }
    ~BusyScope()
    {
        busy_ = false;
        if (port_.isOpen() && port_.bytesAvailable() > 0)
            QMetaObject::invokeMethod(link_, deliver_, Qt::QueuedConnection);
    }

private:
    bool& busy_;
    QtSerialLink* link_;
    QSerialPort& port_;
    void (QtSerialLink::*deliver_)();
};

} // namespace

QtSerialLink::QtSerialLink(QObject* parent) : SerialLink(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialLink::deliver);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialLink::onError);
}

QtSerialLink::~QtSerialLink()
{
    close();
}

void QtSerialLink::open()
{
    if (port_.isOpen())
        return;
    QString path = devicePath(settings().Port);
    if (QDir::isRelativePath(path) && path.contains(QLatin1Char('/')))
        path = QDir::current().absoluteFilePath(path); // QSerialPort would look under /dev
    port_.setPortName(path);
    configure(); // on a closed port the setters only record; open applies them all at once
    port_.clearError();
    if (path.isEmpty() || !port_.open(QIODevice::ReadWrite)) {
        const int code = path.isEmpty() ? QSerialPort::DeviceNotFoundError : port_.error();
        qCWarning(lcSerial) << "open" << path << port_.errorString();
        throw SerialError(QString::fromLatin1(OpenFailed), code);
    }
    // DTR and RTS stay inactive. A pseudo-terminal has no modem lines and refuses these; that
    // does not make the port unusable.
    port_.setDataTerminalReady(false);
    if (port_.flowControl() != QSerialPort::HardwareControl)
        port_.setRequestToSend(false);
    port_.clearError();
}

void QtSerialLink::configure()
{
    const PortSettings& s = settings();
    const int rate = s.bitRate();
    const auto data = static_cast<QSerialPort::DataBits>(s.DataBits.toInt());
    // QSerialPort on this platform sends 1.5 stop bits as 1.
    const QSerialPort::StopBits stop = s.StopBits == QLatin1String("2") ? QSerialPort::TwoStop
                                       : s.StopBits == QLatin1String("1.5")
                                           ? QSerialPort::OneAndHalfStop
                                           : QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    if (s.Parity == QLatin1String("Odd"))
        parity = QSerialPort::OddParity;
    else if (s.Parity == QLatin1String("Even"))
        parity = QSerialPort::EvenParity;
    else if (s.Parity == QLatin1String("Mark"))
        parity = QSerialPort::MarkParity;
    else if (s.Parity == QLatin1String("Space"))
        parity = QSerialPort::SpaceParity;
    const QSerialPort::FlowControl flow =
        s.FlowControl == QLatin1String("Hardware")   ? QSerialPort::HardwareControl
        : s.FlowControl == QLatin1String("Software") ? QSerialPort::SoftwareControl
                                                     : QSerialPort::NoFlowControl;
    const bool ok = rate > 0 && data >= QSerialPort::Data5 && data <= QSerialPort::Data8 &&
                    port_.setBaudRate(rate) && port_.setDataBits(data) && port_.setStopBits(stop) &&
                    port_.setParity(parity) && port_.setFlowControl(flow);
    if (!ok) {
        qCWarning(lcSerial) << "settings" << port_.portName() << port_.errorString();
        const int code = port_.error() != QSerialPort::NoError
                             ? port_.error()
                             : QSerialPort::UnsupportedOperationError;
        throw SerialError(QString::fromLatin1(SetupFailed), code);
    }
}

void QtSerialLink::applySettings()
{
    // Reopened rather than changed in place: a pseudo-terminal refuses parity and word-size
    // changes on an open descriptor but takes them at open; a real port takes them either way.
    // Bytes still pending are dropped, as with any change of line settings.
    close();
    open();
}

void QtSerialLink::close()
{
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections); // abort what is still pending
    port_.close();
}

void QtSerialLink::write(QByteArrayView bytes)
{
    if (!port_.isOpen())
        throw SerialError(QString::fromLatin1(WriteFailed), QSerialPort::NotOpenError);
    BusyScope scope(busy_, this, port_, &QtSerialLink::deliver);
    const QByteArray data = bytes.toByteArray();
    if (port_.write(data) != data.size())
        throw SerialError(QString::fromLatin1(WriteFailed), port_.error());
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(WriteTimeoutMs)) {
            const int code = port_.error();
            port_.clear(QSerialPort::Output); // a later write must not send these old bytes
            port_.clearError();
            throw SerialError(QString::fromLatin1(WriteFailed), code);
        }
    }
}

QByteArray QtSerialLink::read(int maxBytes, int timeoutMs)
{
    if (!port_.isOpen())
        throw SerialError(QString::fromLatin1(ReadFailed), QSerialPort::NotOpenError);
    if (maxBytes <= 0)
        return {};
    BusyScope scope(busy_, this, port_, &QtSerialLink::deliver);
    QElapsedTimer clock;
    clock.start();
    while (port_.bytesAvailable() == 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !port_.waitForReadyRead(int(left))) {
            if (port_.error() != QSerialPort::NoError && port_.error() != QSerialPort::TimeoutError)
                throw SerialError(QString::fromLatin1(ReadFailed), port_.error());
            port_.clearError();
            if (port_.bytesAvailable() == 0 && clock.elapsed() >= timeoutMs)
                return {};
        }
    }
    return port_.read(maxBytes);
}

void QtSerialLink::purgeInput()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::Input);
}

void QtSerialLink::purgeOutput()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::Output);
}

void QtSerialLink::abort()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::AllDirections);
}

void QtSerialLink::deliver()
{
    if (busy_ || !port_.isOpen())
        return;
    const QByteArray chunk = port_.readAll();
    if (!chunk.isEmpty())
        emit received(chunk);
}

void QtSerialLink::onError(QSerialPort::SerialPortError error)
{
    // A read that fails after the port reported data means the device went away (adapter
    // unplugged, the far end of a pty closed: ResourceError or ReadError). QSerialPort would
    // report it again on every event-loop turn; closed, the link says it is closed. It is
    // closed from the event loop, not from inside QSerialPort's own notification.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (port_.isOpen()) {
                qCWarning(lcSerial) << "lost" << port_.portName() << port_.errorString();
                port_.close();
            }
        },
        Qt::QueuedConnection);
}

} // namespace suite
