#include "firmware/firmware_download.h"

#include "firmware/xmodem.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"

#include "dialogs.h"
#include "local_file.h"
#include "serial_link.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace zkfront {

namespace {

QTimer* makeTimer(QObject* owner, int interval)
{
    auto* t = new QTimer(owner);
    t->setInterval(interval);
    return t;
}

} // namespace

FirmwareDownload::FirmwareDownload(MainState& state, TComps& comps, suite::SerialLink& port,
                                   QObject* parent)
    : QObject(parent), state_(state), comps_(comps), port_(port)
{
    Timer1a = makeTimer(this, 1000);
    Timer1 = makeTimer(this, 100);
    Timer2 = makeTimer(this, 1);
    Timer3 = makeTimer(this, 1000);
    SendWatch = makeTimer(this, SendReadyTimeoutMs);
    SendWatch->setSingleShot(true);
    connect(Timer1a, &QTimer::timeout, this, &FirmwareDownload::Timer1aTimer);
    connect(Timer1, &QTimer::timeout, this, &FirmwareDownload::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &FirmwareDownload::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &FirmwareDownload::Timer3Timer);
    connect(SendWatch, &QTimer::timeout, this,
            [this] { giveUp(QString::fromLatin1(NoBootLoaderText)); });

    connect(&comps, &TComps::bootLoaderReady, this, &FirmwareDownload::bootLoaderReady);
    connect(&comps, &TComps::bootLoaderD, this, &FirmwareDownload::bootLoaderD);
    connect(&comps, &TComps::bootLoaderSendReady, this, &FirmwareDownload::bootLoaderSendReady);
    connect(&comps, &TComps::bootLoaderLeft, this, &FirmwareDownload::bootLoaderLeft);
}

void FirmwareDownload::setPhase(Phase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged(phase);
}

void FirmwareDownload::clearOutput()
{
    output_.clear();
    emit outputCleared();
}

void FirmwareDownload::addOutput(const QString& line)
{
    output_ << line;
    emit outputAdded(line);
}

void FirmwareDownload::openFile(const QString& path)
{
    const QFileInfo info(path);
    state_.FirmwareFile = path;
    figures_.fileName = info.fileName();
    const qint64 size = info.size();
    if (const QString why = suite::notAFileReason(path); !why.isEmpty()) {
        // A named pipe would hold the transfer's read: nothing of it is sent.
        state_.FirmwareSize = 0;
        emit figuresChanged();
        suite::Dialogs::error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, why));
        clearOutput();
        addOutput(QString::fromLatin1(LoadErrorText));
        return;
    }
    if (size >= xmodem::SizeLimit) {
        // Its low 16 bits would announce a different size: nothing of it may be sent.
        state_.FirmwareSize = 0;
        emit figuresChanged();
        suite::Dialogs::error(QString::fromLatin1(TooLargeText));
        clearOutput();
        addOutput(QString::fromLatin1(LoadErrorText));
        return;
    }
    state_.FirmwareSize = quint16(size);
    if (state_.FirmwareSize == 0) {
        emit figuresChanged();
        clearOutput();
        addOutput(QString::fromLatin1(LoadErrorText));
        return;
    }
    Figures f;
    f.fileName = figures_.fileName;
    f.fileSize = size;
    f.progressMax = size;
    f.totalBlocks = xmodem::blockCount(size);
    figures_ = f;
    emit figuresChanged();
    clearOutput();
    addOutput(QString::fromLatin1(LoadedFormat).arg(path));
}

bool FirmwareDownload::refuseTooLarge()
{
    const QFileInfo info(state_.FirmwareFile);
    if (state_.FirmwareFile.isEmpty() || !info.exists() || info.size() < xmodem::SizeLimit)
        return false;
    suite::Dialogs::error(QString::fromLatin1(TooLargeText));
    addOutput(QString::fromLatin1(LoadErrorText));
    return true;
}

void FirmwareDownload::send(QByteArrayView bytes)
{
    port_.write(bytes);
}

bool FirmwareDownload::sendIfOpen(QByteArrayView bytes)
{
    if (!port_.isOpen())
        return true;
    try {
        send(bytes);
        return true;
    } catch (const suite::SerialError& e) {
        giveUp(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void FirmwareDownload::holdLink()
{
    resumeCounter_ = comps_.counterWritePending();
    resumeIOMap_ = comps_.ioMapWritePending();
    resumeCommand_ = comps_.commandWritePending();
    for (QTimer* t : {comps_.Timer1, comps_.Timer2, comps_.Timer3, comps_.Timer4, comps_.Timer5,
                      comps_.Timer6, comps_.Timer7, comps_.Timer8})
        t->stop();
}

void FirmwareDownload::resumeLink()
{
    for (QTimer* t : {Timer1a, Timer1, Timer2, Timer3, SendWatch})
        t->stop();
    // Whatever the relay answered, the link engine takes ACK, "D" and "J" as its own again.
    comps_.BootMode = false;
    comps_.AckSeen = false;
    for (QTimer* t : {comps_.Timer1, comps_.Timer2, comps_.Timer3, comps_.Timer4, comps_.Timer5})
        t->start();
    // A confirmed write is never sent again: only the checks still waiting restart.
    if (resumeCounter_)
        comps_.Timer6->start();
    if (resumeIOMap_)
        comps_.Timer7->start();
    if (resumeCommand_)
        comps_.Timer8->start();
    resumeCounter_ = resumeIOMap_ = resumeCommand_ = false;
    setPhase(Phase::Idle);
}

void FirmwareDownload::giveUp(const QString& message)
{
    for (QTimer* t : {Timer1a, Timer1, Timer2, SendWatch})
        t->stop();
    // Reached from the boot loader's prompt (a delivery of received bytes) and from the entry
    // timers: the box waits until they have returned.
    suite::Dialogs::post(message, suite::Icon::Error);
    addOutput(message);
    resumeLink();
}

void FirmwareDownload::sbWriteClick()
{
    // One download at a time; a second "Write" would lose which writes must resume.
    if (lineHeld())
        return;
    if (refuseTooLarge())
        return;
    holdLink();
    entryTicks_ = 0;
    setPhase(Phase::Entering);
    Timer1a->start();
}

void FirmwareDownload::Timer1aTimer()
{
    Timer1a->stop();
    if (phase_ != Phase::Entering)
        return;
    Timer1->start();
    sendIfOpen(QByteArrayView("+", 1));
}

void FirmwareDownload::Timer1Timer()
{
    if (phase_ != Phase::Entering) {
        Timer1->stop();
        return;
    }
    if (++entryTicks_ > EntryTries) {
        giveUp(QString::fromLatin1(NoBootLoaderText));
        return;
    }
    sendIfOpen(QByteArrayView("-", 1));
}

void FirmwareDownload::bootLoaderReady()
{
    addOutput(QString::fromLatin1(InBootModeText));
    // Only a prompt that this download asked for is answered: a size announcement while the
    // link engine runs would put two writers on the line.
    if (phase_ != Phase::Entering || !port_.isOpen())
        return;
    if (!sendIfOpen(xmodem::sizeAnnouncement(state_.FirmwareSize)))
        return;
    Timer1->stop();
    comps_.BootMode = true;
    setPhase(Phase::Announced);
    SendWatch->start(SendReadyTimeoutMs);
}

void FirmwareDownload::bootLoaderD()
{
    addOutput(QString::fromLatin1(HexSelectedText));
}

void FirmwareDownload::bootLoaderSendReady()
{
    if (phase_ != Phase::Announced && phase_ != Phase::InBootMode)
        return;
    SendWatch->stop();
    Timer2->start();
    addOutput(QString::fromLatin1(ReadyText));
}

void FirmwareDownload::drainInput()
{
    QCoreApplication::processEvents();
    while (!port_.read(4096, 0).isEmpty()) {
    }
}

void FirmwareDownload::Timer2Timer()
{
    // The transfer runs inside this tick and reads the line itself: its failures are told in
    // boxes posted to show once the tick has returned and the receiver was ended.
    Timer2->stop();
    if (phase_ != Phase::Announced && phase_ != Phase::InBootMode)
        return;
    QFile file(state_.FirmwareFile);
    if (state_.FirmwareFile.isEmpty() || !file.exists())
        return;
    if (file.size() >= xmodem::SizeLimit) {
        // Changed on disk since it was chosen: nothing of it goes out, the receiver is ended.
        suite::Dialogs::post(QString::fromLatin1(TooLargeText), suite::Icon::Error);
        endFailedTransfer();
        return;
    }
    if (const QString why = suite::openLocalFile(file); !why.isEmpty()) {
        suite::Dialogs::post(
            QStringLiteral("Cannot open file \"%1\". %2").arg(state_.FirmwareFile, why),
            suite::Icon::Error);
        endFailedTransfer();
        return;
    }
    setPhase(Phase::Transferring);
    bool done = false;
    try {
        done = transfer(file);
    } catch (const suite::SerialError& e) {
        file.close();
        suite::Dialogs::post(QString::fromLocal8Bit(e.what()), suite::Icon::Error);
        endFailedTransfer();
        return;
    }
    file.close();
    if (!done) {
        endFailedTransfer();
        return;
    }
    try {
        send(QByteArrayView(&protocol::EOT, 1));
    } catch (const suite::SerialError& e) {
        suite::Dialogs::post(QString::fromLocal8Bit(e.what()), suite::Icon::Error);
    }
    addOutput(QString::fromLatin1(DownloadedText));
    setPhase(Phase::InBootMode);
}

void FirmwareDownload::endFailedTransfer()
{
    // The receiver is ended with EOT, but the relay stays in its boot loader: the line stays
    // held, so that no poll request reaches the boot loader, until "Execute" starts the relay's
    // program. A port that fails here is told already; the EOT is then tried and let go.
    if (port_.isOpen()) {
        try {
            send(QByteArrayView(&protocol::EOT, 1));
        } catch (const suite::SerialError&) {
        }
    }
    addOutput(QString::fromLatin1(DownloadErrorText));
    addOutput(QString::fromLatin1(StillInBootLoaderText));
    setPhase(Phase::InBootMode);
}

bool FirmwareDownload::transfer(QFile& file)
{
    const qint64 size = file.size();
    Figures& f = figures_;
    f.fileName = QFileInfo(state_.FirmwareFile).fileName();
    f.fileSize = size;
    f.totalBlocks = xmodem::blockCount(size);
    f.progressMax = size;
    f.progress = f.bytesTx = f.blocksTx = 0;
    f.bytesRem = size;
    f.blocksRem = f.totalBlocks;
    f.totalErr = 0;
    emit figuresChanged();

    // The receiver's start signal: whatever byte it is, or none in time, the transfer goes on.
    port_.read(1, StartTimeoutMs);
    QCoreApplication::processEvents();

    for (int number = 1;; ++number) {
        const QByteArray data = file.read(xmodem::DataSize);
        if (data.isEmpty())
            return true;
        const QByteArray block = xmodem::buildBlock(number, data);
        for (int tries = 0;;) {
            drainInput();
            // Only an ACK that arrives after this send counts for this block.
            comps_.AckSeen = false;
            send(block);
            const QByteArray answer = port_.read(1, AnswerTimeoutMs);
            QCoreApplication::processEvents();
            // The answer the sender read decides; the link's ACK flag stands in only when the
            // ACK reached the extractors instead.
            const bool acked = answer.isEmpty() ? comps_.AckSeen : answer[0] == protocol::ACK;
            if (acked)
                break;
            f.totalErr = ++tries;
            emit figuresChanged();
            if (tries >= xmodem::MaxTries) {
                suite::Dialogs::post(QString::fromLatin1(TooManyErrorsText) + QLatin1Char('\r') +
                                         QString::fromLatin1(CanceledText),
                                     suite::Icon::Error);
                addOutput(QString::fromLatin1(TooManyErrorsText));
                addOutput(QString::fromLatin1(CanceledText));
                return false;
            }
        }
        f.bytesTx += data.size();
        f.progress = f.bytesTx;
        f.bytesRem = size - f.bytesTx;
        f.blocksTx = number;
        f.blocksRem = f.totalBlocks - number;
        emit figuresChanged();
    }
}

void FirmwareDownload::sbExecuteClick()
{
    // Not in the middle of a transfer, and not while the link engine runs: a lone "J" is the
    // start of a settings write to a running relay.
    if (!lineHeld() || phase_ == Phase::Transferring)
        return;
    // With the port closed nothing happens: the relay cannot be told to start its program, so
    // the line stays held until it can.
    if (!port_.isOpen())
        return;
    for (QTimer* t : {Timer1a, Timer1, SendWatch})
        t->stop();
    try {
        send(QByteArrayView("J", 1));
    } catch (const suite::SerialError& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
        return;
    }
    setPhase(Phase::Leaving);
    Timer3->start();
}

void FirmwareDownload::bootLoaderLeft()
{
    addOutput(QString::fromLatin1(BackInExecutionText));
    comps_.BootMode = false;
}

void FirmwareDownload::Timer3Timer()
{
    Timer3->stop();
    if (lineHeld())
        resumeLink();
}

} // namespace zkfront
