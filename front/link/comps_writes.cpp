// The link engine's write-check jobs: counter read-back, I/O-map read-back, resend until ACK.
// Each writes only to an open port: a closed port (or a failing write) stops the job and the
// window is told that nothing was sent, so no check runs on unsent data. A confirmation is
// posted, not shown: a box opened inside a tick would run the event loop inside it.
#include "link/comps.h"

#include "dialogs.h"
#include "logic/io_map.h"
#include "logic/relay_commands.h"
#include "logic/settings_writes.h"

namespace zkfront {

namespace {

bool isOpen(const suite::SerialLink* port)
{
    return port && port->isOpen();
}

} // namespace

// Writes `bytes` for the job of `timer`; on a closed port or a failed write stops `timer` and
// tells the window. True when the bytes went out.
static bool resend(TComps& comps, QTimer* timer, const QByteArray& bytes)
{
    QString failure;
    if (!isOpen(comps.port())) {
        failure = QString::fromLatin1(NotSentMessage);
    } else {
        try {
            comps.port()->write(bytes);
            return true;
        } catch (const suite::SerialError& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    timer->stop();
    emit comps.resendStopped(failure);
    return false;
}

void TComps::Timer6Timer()
{
    const int kind = state_.CounterKind;
    if (kind == 0)
        return;
    // Confirmed only by a report that came after a write of the value.
    if (CounterWriteOut && CounterReports > CounterReportsAtWrite &&
        reportedCounter(state_, kind) == CounterValue) {
        Timer6->stop();
        suite::Dialogs::post(QString::fromLatin1(counterSpec(kind).confirmed),
                             suite::Icon::Information);
        return;
    }
    const QByteArray command =
        QByteArray(1, counterSpec(kind).letter) + state_.CounterText.toLatin1();
    if (resend(*this, Timer6, command) && !CounterWriteOut) {
        CounterWriteOut = true;
        CounterReportsAtWrite = CounterReports;
    }
}

void TComps::Timer7Timer()
{
    if (!isOpen(port_)) {
        resend(*this, Timer7, {});
        return;
    }
    if (QStringLiteral(">") + state_.IOMapReceived == state_.IOMapSent) {
        Timer7->stop();
        suite::Dialogs::post(QString::fromLatin1(IOMapDownloadedMessage), suite::Icon::Information);
        return;
    }
    resend(*this, Timer7, state_.IOMapSent.toLatin1());
}

void TComps::Timer8Timer()
{
    if (state_.AckReceived) {
        Timer8->stop();
        return;
    }
    resend(*this, Timer8, state_.LastCommand.toLatin1());
}

} // namespace zkfront
