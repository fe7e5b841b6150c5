#include "qt_serial_link.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <functional>
#include <poll.h>
#include <unistd.h>

namespace suite {

namespace {

Q_LOGGING_CATEGORY(lcSerial, "suite.serial")

// Holds deliveries back for the length of a call (a delivery, or a blocking read) and, when
// it ends, has bytes that arrived meanwhile handed on from the event loop. Calls may nest.
class HoldScope {
public:
    HoldScope(int& holds, std::function<void()> after) : holds_(holds), after_(std::move(after))
    {
        ++holds_;
    }
    ~HoldScope()
    {
        --holds_;
        after_();
    }

private:
    int& holds_;
    std::function<void()> after_;
};

} // namespace

QtSerialLink::QtSerialLink(QObject* parent) : SerialLink(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialLink::deliver);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialLink::onError);
    deliveryTimer_.setSingleShot(true);
    connect(&deliveryTimer_, &QTimer::timeout, this, &QtSerialLink::deliver);
    reopenTimer_.setInterval(ReopenIntervalMs);
    connect(&reopenTimer_, &QTimer::timeout, this, &QtSerialLink::tryReopen);
}

QtSerialLink::~QtSerialLink()
{
    close();
}

void QtSerialLink::open()
{
    if (port_.isOpen())
        return;
    openPort();
    reopenTimer_.stop();
    failedSinceOpen_ = false;
}

void QtSerialLink::openPort(bool quiet)
{
    QString path = devicePath(settings().Port);
    if (QDir::isRelativePath(path) && path.contains(QLatin1Char('/')))
        path = QDir::current().absoluteFilePath(path); // QSerialPort would look under /dev
    port_.setPortName(path);
    configure(); // on a closed port the setters only record; open applies them all at once
    port_.clearError();
    path_ = path;
    if (path.isEmpty() || !port_.open(QIODevice::ReadWrite)) {
        const int code = path.isEmpty() ? QSerialPort::DeviceNotFoundError : port_.error();
        if (!quiet)
            qCWarning(lcSerial) << "open" << path << port_.errorString();
        throw SerialError(QString::fromLatin1(OpenFailed), code,
                          path.isEmpty() ? QStringLiteral("No port name given")
                                         : port_.errorString());
    }
    // Bounded, so that a flood is held back in the driver's queue, not in the program.
    port_.setReadBufferSize(ReadBufferBytes);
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
    reopenTimer_.stop();
    closePort();
}

void QtSerialLink::closePort()
{
    deliveryTimer_.stop();
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections); // abort what is still pending
    port_.close();
}

void QtSerialLink::write(QByteArrayView bytes)
{
    if (!port_.isOpen())
        throw SerialError(QString::fromLatin1(WriteFailed), QSerialPort::NotOpenError);
    // Written to the descriptor directly: a full driver queue ("resource temporarily
    // unavailable") is waited out here, within the time limit, and only means a busy line.
    const int fd = int(port_.handle());
    QElapsedTimer clock;
    clock.start();
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n > 0) {
            data += n;
            left -= n;
            continue;
        }
        const int err = n < 0 ? errno : EAGAIN;
        if (err == EINTR)
            continue;
        if (err != EAGAIN && err != EWOULDBLOCK) {
            qCWarning(lcSerial) << "write" << path_ << std::strerror(err);
            queueDeviceCheck(); // the device may have gone
            throw SerialError(QString::fromLatin1(WriteFailed), QSerialPort::WriteError);
        }
        const qint64 wait = WriteTimeoutMs - clock.elapsed();
        if (wait <= 0) {
            port_.clear(QSerialPort::Output); // a later write must not send these old bytes
            throw SerialError(QString::fromLatin1(WriteFailed), QSerialPort::TimeoutError);
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(wait));
    }
}

QByteArray QtSerialLink::read(int maxBytes, int timeoutMs)
{
    if (!port_.isOpen())
        throw SerialError(QString::fromLatin1(ReadFailed), QSerialPort::NotOpenError);
    if (maxBytes <= 0)
        return {};
    HoldScope hold(holds_, [this] { deliverRestLater(); });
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
    // Never inside another delivery: a handler that runs the event loop (a modal box, a wait)
    // would otherwise be entered again, in the middle of its work, by the next arrival.
    if (holds_ > 0 || !port_.isOpen())
        return;
    if (!window_.isValid() || window_.elapsed() >= WindowMs) {
        window_.start();
        windowBytes_ = 0;
    }
    if (windowBytes_ >= BytesPerWindow) {
        scheduleDelivery(int(WindowMs - window_.elapsed()));
        return;
    }
    HoldScope hold(holds_, [this] { deliverRestLater(); });
    const QByteArray chunk = port_.read(ChunkBytes);
    if (!chunk.isEmpty()) {
        windowBytes_ += chunk.size();
        failedSinceOpen_ = false;
        emit received(chunk);
    }
}

void QtSerialLink::deliverRestLater()
{
    if (port_.isOpen() && port_.bytesAvailable() > 0)
        scheduleDelivery(0);
}

void QtSerialLink::scheduleDelivery(int delayMs)
{
    if (!deliveryTimer_.isActive())
        deliveryTimer_.start(qMax(0, delayMs));
}

void QtSerialLink::onError(QSerialPort::SerialPortError error)
{
    // Raised right after the failing call. "Resource temporarily unavailable" is a busy
    // descriptor, not a missing device, unless the line was hung up: errno does not tell that.
    const int err = errno;
    if (error == QSerialPort::ResourceError && (err == EAGAIN || err == EWOULDBLOCK) && !hungUp()) {
        // QSerialPort stops watching for input on this error: the next delivery, which reads
        // the port, has it watched again.
        port_.clearError();
        scheduleDelivery(0);
        return;
    }
    // A read that fails after the port reported data: the device may have gone (adapter
    // unplugged, the far end of a pty closed), or the error may pass. QSerialPort may report
    // it again on every event-loop turn; it is looked into once, from the event loop.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        queueDeviceCheck();
}

bool QtSerialLink::hungUp() const
{
    // A read on a hung-up terminal gives 0 bytes and leaves errno as some earlier call set it,
    // so only the descriptor itself tells a line that went from one that is merely busy.
    pollfd p{int(port_.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialLink::queueDeviceCheck()
{
    if (checkQueued_)
        return;
    checkQueued_ = true;
    QMetaObject::invokeMethod(this, &QtSerialLink::checkDevice, Qt::QueuedConnection);
}

void QtSerialLink::checkDevice()
{
    checkQueued_ = false;
    if (!port_.isOpen())
        return;
    // Lost: the device is gone, or it failed again after being reopened with nothing
    // received in between. A first error on a device that is still there is given one
    // reopening at once.
    if (!QFileInfo::exists(path_) || failedSinceOpen_) {
        markLost();
        return;
    }
    qCWarning(lcSerial) << "error on" << path_ << port_.errorString() << "- reopening";
    closePort();
    try {
        openPort();
        failedSinceOpen_ = true;
    } catch (const SerialError&) {
        markLost();
    }
}

void QtSerialLink::markLost()
{
    qCWarning(lcSerial) << "lost" << path_ << port_.errorString();
    closePort();
    reopenTimer_.start();
    emit lost();
}

void QtSerialLink::tryReopen()
{
    if (port_.isOpen()) {
        reopenTimer_.stop();
        return;
    }
    try {
        openPort(true);
    } catch (const SerialError&) {
        return; // still gone: tried again at the next tick
    }
    reopenTimer_.stop();
    failedSinceOpen_ = false;
    qCInfo(lcSerial) << "reopened" << path_;
    emit reopened();
}

} // namespace suite
