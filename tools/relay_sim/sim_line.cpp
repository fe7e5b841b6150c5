/*
 * Opens one end of a serial line, either a new pseudo-terminal or a given tty, in raw mode and
 * moves bytes through it with nonblocking reads and writes driven by Qt socket notifiers. Incoming
 * chunks are emitted as received. Outgoing bytes wait in out_ and are flushed as the descriptor
 * accepts them, and the write notifier is armed only while a write would block. After end of file
 * or a line error, one single-shot timer re-enables reading and retries the flush. Standard input
 * is split into lines for a command handler.
 */
#include "sim_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace relaysim {

namespace {

// One timer period serves both read and write retries, so a missing peer is polled five times a
// second.
constexpr int RetryMs = 200;
// What may wait for a line nobody reads; beyond it replies are dropped, as on a dead cable.
constexpr qsizetype MaxQueued = 64 * 1024;

QString errnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// VMIN 1 with VTIME 0 lets a read return as soon as any byte arrives. The speed is set only when
// setSpeed is true, which openDevice passes and openPty does not.
bool makeRaw(int fd, bool setSpeed)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    // CSIZE is cleared before CS8 is set, and clearing CSTOPB, PARENB and CRTSCTS gives one stop
    // bit, no parity and no hardware flow control.
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (setSpeed && (cfsetispeed(&tio, B19200) != 0 || cfsetospeed(&tio, B19200) != 0))
        return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

SimLine::SimLine(QObject* parent) : QObject(parent)
{
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(RetryMs);
    connect(&retryTimer_, &QTimer::timeout, this, [this] {
        if (readNotifier_)
            readNotifier_->setEnabled(true);
        flushOut();
    });
}

// The notifiers are deleted before the descriptor is closed, so none is left watching a closed
// descriptor.
SimLine::~SimLine()
{
    delete readNotifier_;
    delete writeNotifier_;
    if (fd_ >= 0)
        ::close(fd_);
    if (keptSlave_ >= 0)
        ::close(keptSlave_);
}

bool SimLine::openPty(QString* slavePath, QString* error)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        *error = errnoText("posix_openpt");
        return false;
    }
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        *error = errnoText("grantpt/unlockpt/ptsname");
        ::close(master);
        return false;
    }
    *slavePath = QString::fromLocal8Bit(name);
    // Holding the slave open keeps the master readable (no EIO) while the PC has it closed,
    // and keeps the raw settings between the PC's opens.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0 || !makeRaw(slave, false)) {
        *error = errnoText("pty slave");
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return false;
    }
    // With a nonblocking master, the read and write loops end on EAGAIN instead of stalling the
    // event loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fd_ = master;
    keptSlave_ = slave;
    start();
    return true;
}

bool SimLine::openDevice(const QString& path, QString* error)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = errnoText("open");
        return false;
    }
    if (!makeRaw(fd, true)) {
        *error = errnoText("termios");
        ::close(fd);
        return false;
    }
    fd_ = fd;
    start();
    return true;
}

void SimLine::start()
{
    // The notifiers have no parent and are deleted in the destructor. The write notifier starts
    // disabled because an empty queue has nothing to wait for.
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    connect(readNotifier_, &QSocketNotifier::activated, this, &SimLine::onReadable);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &SimLine::onWritable);
}

void SimLine::send(const QByteArray& bytes)
{
    if (bytes.isEmpty() || fd_ < 0)
        return;
    // A chunk that does not fit is dropped whole, so the queue never exceeds MaxQueued. For
    // example, 60000 queued bytes plus 8000 new bytes makes 68000, which is over 65536, so all
    // 8000 are discarded.
    if (out_.size() + bytes.size() > MaxQueued)
        return;
    out_ += bytes;
    flushOut();
}

void SimLine::onReadable()
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            emit received(QByteArray(buf, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file or EIO: the other side is gone for now. Wait instead of spinning.
        readNotifier_->setEnabled(false);
        retryTimer_.start();
        return;
    }
}

void SimLine::onWritable()
{
    flushOut();
}

void SimLine::flushOut()
{
    while (!out_.isEmpty()) {
        const ssize_t n = ::write(fd_, out_.constData(), static_cast<size_t>(out_.size()));
        if (n > 0) {
            // On a partial write, for example 40 of 100 bytes, the 40 are removed and the loop
            // retries the remaining 60.
            out_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writeNotifier_->setEnabled(true);
            return;
        }
        // The line is not there; try again later.
        writeNotifier_->setEnabled(false);
        // An active timer is not restarted, so repeated failures do not push the retry further
        // out.
        if (!retryTimer_.isActive())
            retryTimer_.start();
        return;
    }
    // With the queue empty the notifier is disarmed, because a writable descriptor would otherwise
    // fire it continuously.
    writeNotifier_->setEnabled(false);
}

bool SimLine::openAndAnnounce(const QString& device, const QString& program)
{
    QString path = device;
    QString error;
    // When device is empty, path is replaced by the pty slave path, and that path is what gets
    // printed.
    const bool opened = device.isEmpty() ? openPty(&path, &error) : openDevice(device, &error);
    if (!opened) {
        printLine(stderr, QStringLiteral("%1: %2").arg(program, error));
        return false;
    }
    printLine(stdout, path);
    return true;
}

void printLine(FILE* stream, const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

StdinCommands::StdinCommands(std::function<bool(const QString&)> handle, QObject* parent)
    : QObject(parent), handle_(std::move(handle)),
      notifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &StdinCommands::onReadable);
}

void StdinCommands::onReadable()
{
    char buf[256];
    // Only one read happens per activation; any further input fires the notifier again.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
        return;
    // At end of input the notifier is disabled so it does not fire repeatedly, and the process
    // keeps running.
    if (n <= 0) {
        notifier_.setEnabled(false);
        return;
    }
    pending_.append(buf, n);
    qsizetype eol;
    // A partial line stays in pending_ until its newline arrives. For example, "on\noff" handles
    // "on" and keeps "off".
    while ((eol = pending_.indexOf('\n')) >= 0) {
        const QString command = QString::fromLocal8Bit(pending_.left(eol));
        pending_.remove(0, eol + 1);
        // Lines still queued after a false return are not handled.
        if (!handle_(command)) {
            QCoreApplication::quit();
            return;
        }
    }
}

} // namespace relaysim
