// The simulator's end of the serial line: a pseudo-terminal it creates itself, or a tty
// device it is given. Event-driven; survives the PC side closing and reopening the line.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace relaysim {

class SimLine : public QObject {
    Q_OBJECT
public:
    explicit SimLine(QObject* parent = nullptr);
    ~SimLine() override;

    // Creates a pseudo-terminal in raw mode; `slavePath` receives the device the PC opens.
    bool openPty(QString* slavePath, QString* error);
    // Opens a tty at 19200 8N1, raw, no flow control.
    bool openDevice(const QString& path, QString* error);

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
