/*
 * Wires the page to the link engine's module signals, so address requests, address reports,
 * revision texts and serial texts reach their handlers whatever page is visible. Answers go out
 * through writeToPort on the port given in attach, and the shared ProfiSendEnabled flag decides
 * what addressAnswer builds and whether a sent line is logged. Log lines wait in waitingLines_ and
 * are flushed into the memo by a single-shot timer. Until setComps gets the engine, no module
 * message reaches the handlers; without attach, writes return false and the send toggle does
 * nothing.
 */
#include "ui/page_profibus.h"

#include "dialogs.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"
#include "logic/fieldbus.h"
#include "serial_link.h"
#include "ui/password_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace zkfront {

namespace {

// One tooltip shared by the revision caption, the revision label and the serial caption.
const QString NotSupportedHint = QStringLiteral("Not supported on all revisions.");

} // namespace

PageProfibusWidget::PageProfibusWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageProfibus"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("Current Address :"), this), 0, 0);
    lbProfiAdr = makeLabel(this, QStringLiteral("lbProfiAdr"), QStringLiteral("None"));
    left->addWidget(lbProfiAdr, 1, 0);
    left->addWidget(new QLabel(QStringLiteral("New Address :"), this), 2, 0);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The typed text may still fall outside what addressAnswer accepts; the request handler then
    // writes the limited address back into this box.
    SpinEdit1->setRange(fieldbus::BoxMin, fieldbus::BoxMax);
    SpinEdit1->setValue(1);
    left->addWidget(SpinEdit1, 3, 0);
    btSendEn = new QPushButton(QStringLiteral("Sending Disabled"), this);
    btSendEn->setObjectName(QStringLiteral("btSendEn"));
    left->addWidget(btSendEn, 4, 0);
    left->addWidget(new QLabel(QStringLiteral("Port :"), this), 5, 0);
    lbPort = makeLabel(this, QStringLiteral("lbPort"), QStringLiteral("COM1"));
    left->addWidget(lbPort, 6, 0);
    left->setRowStretch(7, 1);
    layout->addLayout(left);

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("Process :"), this), 0, 0, Qt::AlignTop);
    MemoProcess = new QPlainTextEdit(this);
    MemoProcess->setObjectName(QStringLiteral("MemoProcess"));
    MemoProcess->setReadOnly(true);
    // A module that repeats its request at line speed would otherwise grow the log without end.
    MemoProcess->setMaximumBlockCount(MemoLines);
    MemoProcess->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    right->addWidget(MemoProcess, 0, 1, 1, 2);
    auto* revCaption = new QLabel(QStringLiteral("Mod. Rev :"), this);
    revCaption->setToolTip(NotSupportedHint);
    right->addWidget(revCaption, 1, 0);
    lbModRev = makeLabel(this, QStringLiteral("lbModRev"), QStringLiteral("None"));
    lbModRev->setToolTip(NotSupportedHint);
    right->addWidget(lbModRev, 1, 1);
    lbProfiMSerial = new ClickLabel(QStringLiteral("Mod. Serial no. :"), this);
    lbProfiMSerial->setObjectName(QStringLiteral("lbProfiMSerial"));
    lbProfiMSerial->setToolTip(NotSupportedHint);
    right->addWidget(lbProfiMSerial, 2, 0);
    lbModSerial = makeLabel(this, QStringLiteral("lbModSerial"), QStringLiteral("None"));
    right->addWidget(lbModSerial, 2, 1);
    // Starts hidden together with its Send button; the unlock handler connected in
    // setProfiPassword fills it from lbModSerial and shows both.
    edProfiSerial = new QLineEdit(QStringLiteral("000000000"), this);
    edProfiSerial->setObjectName(QStringLiteral("edProfiSerial"));
    edProfiSerial->setMaxLength(protocol::ModuleSerialMaxChars);
    edProfiSerial->hide();
    right->addWidget(edProfiSerial, 3, 1);
    btProfiSend = new QPushButton(QStringLiteral("Send"), this);
    btProfiSend->setObjectName(QStringLiteral("btProfiSend"));
    btProfiSend->hide();
    right->addWidget(btProfiSend, 3, 2);
    right->setColumnStretch(1, 1);
    layout->addLayout(right, 1);

    LogTimer = new QTimer(this);
    // Single-shot, and log() starts it only when it is idle, so a steady stream of lines is still
    // flushed every LogIntervalMs instead of being postponed by each new line.
    LogTimer->setSingleShot(true);
    LogTimer->setInterval(LogIntervalMs);
    connect(LogTimer, &QTimer::timeout, this, &PageProfibusWidget::LogTimerTimer);

    connect(btSendEn, &QPushButton::clicked, this, &PageProfibusWidget::btSendEnClick);
    connect(btProfiSend, &QPushButton::clicked, this, &PageProfibusWidget::btProfiSendClick);
    connect(lbProfiMSerial, &ClickLabel::doubleClicked, this,
            &PageProfibusWidget::lbProfiMSerialDblClick);
}

void PageProfibusWidget::attach(MainState& state, suite::SerialLink& port)
{
    state_ = &state;
    port_ = &port;
}

void PageProfibusWidget::setComps(TComps* comps)
{
    // A null engine leaves every module handler unconnected.
    if (!comps)
        return;
    connect(comps, &TComps::dpAddressRequested, this, &PageProfibusWidget::ComDataPacket59Packet);
    connect(comps, &TComps::dpAddressReported, this, &PageProfibusWidget::ComDataPacket60Packet);
    connect(comps, &TComps::moduleRevisionReported, this,
            &PageProfibusWidget::ComDataPacket67Packet);
    connect(comps, &TComps::moduleSerialReported, this, &PageProfibusWidget::ComDataPacket70Packet);
}

void PageProfibusWidget::setProfiPassword(TProfiPassword* dlg)
{
    // Connections to a previous dialog are dropped first, so an unlock from it no longer shows the
    // edit; a null dialog just clears the link.
    if (profiPassword_)
        disconnect(profiPassword_, nullptr, this, nullptr);
    profiPassword_ = dlg;
    if (!dlg)
        return;
    connect(dlg, &TProfiPassword::profiUnlocked, this, [this] {
        // The edit starts from the serial the module last reported, or "None" before any report.
        edProfiSerial->setText(lbModSerial->text());
        edProfiSerial->show();
        btProfiSend->show();
    });
}

void PageProfibusWidget::showEvent(QShowEvent* event)
{
    // The port in use, which the port set-up may have changed since the last visit.
    if (port_)
        lbPort->setText(port_->settings().Port);
    QWidget::showEvent(event);
}

void PageProfibusWidget::log(const QString& line)
{
    waitingLines_ << line;
    // Older lines would only be pushed out of the memo by the newer ones.
    if (waitingLines_.size() > MemoLines)
        waitingLines_.removeFirst();
    if (!LogTimer->isActive())
        LogTimer->start();
}

void PageProfibusWidget::LogTimerTimer()
{
    // Stopping also covers a direct call while the timer runs, so the next log() starts a fresh
    // interval.
    LogTimer->stop();
    if (waitingLines_.isEmpty())
        return;
    // All waiting lines go in as one append, joined by newlines; the memo's block limit then drops
    // its oldest lines.
    MemoProcess->appendPlainText(waitingLines_.join(QLatin1Char('\n')));
    waitingLines_.clear();
}

bool PageProfibusWidget::writeToPort(const QByteArray& bytes)
{
    // Without an attached or open port nothing is written and false comes back, with no message
    // shown.
    if (!port_ || !port_->isOpen())
        return false;
    try {
        port_->write(bytes);
        return true;
    } catch (const suite::SerialError& e) {
        // Posted: the answers are written from inside a delivery of received bytes, which a
        // box's event loop must not run into. While it is open the module's requests go on
        // arriving and being answered; the same failure does not stack another box on it.
        suite::Dialogs::post(QString::fromLocal8Bit(e.what()), suite::Icon::Error);
        return false;
    }
}

void PageProfibusWidget::btSendEnClick()
{
    if (!state_)
        return;
    // Toggles the shared flag; the button text, the power hint in the log and the status message
    // all follow the new value.
    const bool enable = !state_->ProfiSendEnabled;
    btSendEn->setText(enable ? QStringLiteral("Sending Enabled")
                             : QStringLiteral("Sending Disabled"));
    log(QString::fromLatin1(fieldbus::PowerHint));
    emit statusMessage(enable ? QStringLiteral("Sending to Tavro module is Enabled!")
                              : QStringLiteral("Sending to Tavro module is Disabled!"));
    state_->ProfiSendEnabled = enable;
}

void PageProfibusWidget::ComDataPacket59Packet()
{
    // Without attached state, sending counts as disabled.
    const bool enabled = state_ && state_->ProfiSendEnabled;
    // The spin box's typed text, not its value, is what addressAnswer checks, so an entry it
    // limits is set back into the box.
    const fieldbus::AddressAnswer answer = fieldbus::addressAnswer(SpinEdit1->cleanText(), enabled);
    if (answer.limited)
        SpinEdit1->setValue(answer.address);
    for (const QString& line : answer.log)
        log(line);
    // A refused answer leaves only its log lines. Otherwise the bytes are written even with
    // sending disabled, and the sent line is logged only when both the write succeeded and sending
    // is enabled.
    if (answer.refused)
        return;
    if (writeToPort(answer.bytes) && enabled)
        log(QString::fromLatin1(fieldbus::AddressSent));
}

void PageProfibusWidget::ComDataPacket60Packet()
{
    // The address shown is read from the shared DP object rather than carried by the signal;
    // without state only the log line is added.
    if (state_)
        lbProfiAdr->setText(QString::number(state_->DP.Address()));
    log(QString::fromLatin1(fieldbus::AddressUpdated));
}

void PageProfibusWidget::ComDataPacket67Packet(const QByteArray& text)
{
    // The reported bytes are shown as Latin-1 text, unchanged.
    lbModRev->setText(QString::fromLatin1(text));
}

void PageProfibusWidget::ComDataPacket70Packet(const QByteArray& text)
{
    lbModSerial->setText(QString::fromLatin1(text));
}

void PageProfibusWidget::lbProfiMSerialDblClick()
{
    // Runs the password dialog modally through the shared dialog helper; an unlock then shows the
    // serial edit through the connection made in setProfiPassword.
    if (profiPassword_)
        suite::Dialogs::get().exec(*profiPassword_);
}

void PageProfibusWidget::btProfiSendClick()
{
    // serialWrite checks the text and builds the frame; a non-empty error means nothing is
    // written.
    const fieldbus::SerialWrite write = fieldbus::serialWrite(edProfiSerial->text());
    if (!write.error.isEmpty()) {
        // The edit stays open so the number can be corrected.
        suite::Dialogs::warn(write.error);
        return;
    }
    // The edit and button are hidden again whether or not the write succeeded, so another change
    // needs a new unlock.
    writeToPort(write.bytes);
    edProfiSerial->hide();
    btProfiSend->hide();
}

} // namespace zkfront
