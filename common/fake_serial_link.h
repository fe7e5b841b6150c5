// An in-memory SerialLink for tests: records what the program writes, and hands the program
// whatever the test injects, as if it had arrived on the line.
#pragma once

#include "serial_link.h"

#include <QList>

#include <functional>

namespace suite {

class FakeSerialLink final : public SerialLink {
    Q_OBJECT
public:
    using SerialLink::SerialLink;

    // Every write, in order, and all of them joined.
    QList<QByteArray> writes;
    QByteArray written() const { return writes.join(); }

    // Bytes the blocking read returns, taken from the front.
    QByteArray readable;

    // Make open or write fail with a SerialError, as a busy port or a broken line would.
    bool failOpen = false;
    bool failWrites = false;
    // The system's reason a failing open gives.
    QString openFailure = QStringLiteral("Device or resource busy");

    // Called after each recorded write, e.g. to inject the peer's answer.
    std::function<void(const QByteArray&)> onWrite;

    // How often each operation ran.
    int opens = 0;
    int closes = 0;
    int inputPurges = 0;
    int outputPurges = 0;
    int aborts = 0;

    // Emits received(chunk) at once, as one arrival (whether or not the link is open).
    void inject(const QByteArray& chunk) { emit received(chunk); }

    void open() override
    {
        if (open_)
            return;
        if (failOpen)
            throw SerialError(QString::fromLatin1(OpenFailed), 2, openFailure);
        open_ = true;
        ++opens;
    }
    void close() override
    {
        if (!open_)
            return;
        open_ = false;
        ++closes;
    }
    bool isOpen() const override { return open_; }

    void write(QByteArrayView bytes) override
    {
        if (!open_ || failWrites)
            throw SerialError(QString::fromLatin1(WriteFailed), open_ ? 7 : 13);
        writes.append(bytes.toByteArray());
        if (onWrite)
            onWrite(writes.constLast());
    }
    QByteArray read(int maxBytes, int) override
    {
        if (!open_)
            throw SerialError(QString::fromLatin1(ReadFailed), 13);
        const QByteArray out = readable.left(qMax(0, maxBytes));
        readable.remove(0, out.size());
        return out;
    }
    void purgeInput() override { ++inputPurges; }
    void purgeOutput() override { ++outputPurges; }
    void abort() override { ++aborts; }

private:
    bool open_ = false;
};

} // namespace suite
