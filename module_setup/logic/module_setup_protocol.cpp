#include "module_setup_protocol.h"

#include "serial_link.h"

#include <algorithm>

namespace nodeconfig {

namespace {

// The three characters at `pos` as a number, or -1 when they are not three decimal digits.
int threeDigits(const QByteArray& text, qsizetype pos)
{
    int value = 0;
    for (qsizetype i = pos; i < pos + 3; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

const QStringList& baudItems()
{
    static const QStringList items = {
        QStringLiteral("1200bps"), QStringLiteral("2400bps"),  QStringLiteral("4800bps"),
        QStringLiteral("9600bps"), QStringLiteral("19200bps"), QStringLiteral("38400bps"),
    };
    return items;
}

QByteArray buildWriteCommand(int unitAddress, int baudIndex)
{
    return AddressField + QByteArray::number(unitAddress).rightJustified(3, '0') + BaudField +
           QByteArray::number(baudIndex + 1).rightJustified(3, '0') + ReadRequest;
}

ModuleSetupProtocol::ModuleSetupProtocol(suite::SerialLink& link, QObject* parent)
    : QObject(parent), link_(link)
{
    connect(&link_, &suite::SerialLink::received, this, &ModuleSetupProtocol::ComPort1RxChar);
    connect(&link_, &suite::SerialLink::reopened, this, &ModuleSetupProtocol::portOpened);
    answerTimer_.setSingleShot(true);
    answerTimer_.setInterval(AnswerTimeoutMs);
    connect(&answerTimer_, &QTimer::timeout, this, &ModuleSetupProtocol::answerTimeout);
}

void ModuleSetupProtocol::portOpened()
{
    rxText_.clear();
    addressRead_ = false;
    baudRead_ = false;
    awaiting_ = false;
    answerTimer_.stop();
}

void ModuleSetupProtocol::setUnitAddress(int address)
{
    address = std::clamp(address, 0, MaxUnitAddress);
    if (address == unitAddress_)
        return;
    unitAddress_ = address;
    emit unitAddressChanged(address);
}

void ModuleSetupProtocol::setBaudIndex(int index)
{
    if (index < 0 || index >= baudItems().size())
        index = -1;
    if (index == baudIndex_)
        return;
    baudIndex_ = index;
    emit baudIndexChanged(index);
}

bool ModuleSetupProtocol::readData()
{
    if (!link_.isOpen())
        return false;
    link_.write(QByteArray(1, ReadRequest));
    awaitAnswer();
    return true;
}

bool ModuleSetupProtocol::writeData()
{
    writeCmd_ = buildWriteCommand(unitAddress_, baudIndex_);
    if (!link_.isOpen())
        return false;
    link_.write(writeCmd_);
    writePending_ = true;
    awaitAnswer();
    return true;
}

void ModuleSetupProtocol::awaitAnswer()
{
    awaiting_ = true;
    answerTimer_.start();
}

void ModuleSetupProtocol::answerTimeout()
{
    answerTimer_.stop();
    if (!awaiting_)
        return;
    awaiting_ = false;
    emit noAnswer();
}

void ModuleSetupProtocol::ComPort1RxChar(const QByteArray& chunk)
{
    // Everything that arrived is kept: the end of one reply and the start of the next may come
    // in one arrival, and nothing on the line is purged.
    rxText_ += chunk;
    const bool answer = scan(chunk.size()) || chunk.contains(EOT);
    if (answer) {
        awaiting_ = false;
        answerTimer_.stop();
    }
    const qsizetype lastEot = rxText_.lastIndexOf(EOT);
    if (lastEot >= 0)
        rxText_.remove(0, lastEot + 1);
    if (rxText_.size() > MaxRxText)
        rxText_.remove(0, rxText_.size() - MaxRxText);
    if (answer)
        emit answered(); // once RxText is settled
}

bool ModuleSetupProtocol::scan(qsizetype fresh)
{
    // A field is taken only once one more character has arrived after its three digits; every
    // field in the text is taken, so the last one wins. Fields of an earlier arrival that are
    // taken again (a reply without EOT) answer nothing new.
    const qsizetype length = rxText_.size();
    bool newField = false;
    for (qsizetype p = 0; p + 4 < length; ++p) {
        const char c = rxText_.at(p);
        if (c != AddressField && c != BaudField)
            continue;
        const int value = threeDigits(rxText_, p + 1);
        if (value < 0)
            continue;
        newField = newField || p + 4 >= length - fresh;
        if (c == AddressField) {
            addressRead_ = true;
            setUnitAddress(value);
            continue;
        }
        baudRead_ = true;
        if (!writePending_ || value - 1 == baudIndex_) {
            // While a write waits, only the code it asked for confirms it.
            writePending_ = false;
            setBaudIndex(value - 1);
        }
    }
    return newField;
}

} // namespace nodeconfig
