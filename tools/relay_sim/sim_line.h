// The simulator's end of the serial line: a pseudo-terminal it creates itself, or a tty
// device it is given. Event-driven; survives the PC side closing and reopening the line.
// Also the simulators' console: command lines from standard input, lines to print.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace relaysim {

// Writes one line and flushes it, so a test reading the pipe sees it at once.
void printLine(FILE* stream, const QString& line);

// Hands each line typed on standard input to `handle`; a handler that returns false quits the
// application. When standard input ends, the simulator goes on serving until it is killed.
class StdinCommands : public QObject {
    Q_OBJECT
public:
    explicit StdinCommands(std::function<bool(const QString&)> handle, QObject* parent = nullptr);

private:
    void onReadable();

    std::function<bool(const QString&)> handle_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

class SimLine : public QObject {
    Q_OBJECT
public:
    explicit SimLine(QObject* parent = nullptr);
    ~SimLine() override;

    // Creates a pseudo-terminal in raw mode; `slavePath` receives the device the PC opens.
    bool openPty(QString* slavePath, QString* error);
    // Opens a tty at 19200 8N1, raw, no flow control.
    bool openDevice(const QString& path, QString* error);

    // Opens `device`, or a new pseudo-terminal when it is empty, and prints the device on the
    // first line of standard output for the PC side (or the reason, after `program`, on
    // standard error).
    bool openAndAnnounce(const QString& device, const QString& program);

    // Queues bytes for the line; they go out as fast as the line takes them.
    void send(const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes);

private:
    void start();
    void onReadable();
    void onWritable();
    void flushOut();

    int fd_ = -1;
    int keptSlave_ = -1; // our own hold on the pty slave, so the master never sees a hang-up
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer retryTimer_; // back-off while the other side is gone
    QByteArray out_;
};

} // namespace relaysim
