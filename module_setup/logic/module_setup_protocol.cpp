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
    return true;
}

bool ModuleSetupProtocol::writeData()
{
    writeCmd_ = buildWriteCommand(unitAddress_, baudIndex_);
    if (!link_.isOpen())
        return false;
    link_.write(writeCmd_);
    writePending_ = true;
    return true;
}

void ModuleSetupProtocol::ComPort1RxChar(const QByteArray& chunk)
{
    // Everything that arrived is kept: the end of one reply and the start of the next may come
    // in one arrival, and nothing on the line is purged.
    rxText_ += chunk;
    scan();
    const qsizetype lastEot = rxText_.lastIndexOf(EOT);
    if (lastEot >= 0)
        rxText_.remove(0, lastEot + 1);
    if (rxText_.size() > MaxRxText)
        rxText_.remove(0, rxText_.size() - MaxRxText);
}

void ModuleSetupProtocol::scan()
{
    // A field is taken only once one more character has arrived after its three digits; every
    // field in the text is taken, so the last one wins.
    const qsizetype length = rxText_.size();
    for (qsizetype p = 0; p + 4 < length; ++p) {
        const char c = rxText_.at(p);
        if (c != AddressField && c != BaudField)
            continue;
        const int value = threeDigits(rxText_, p + 1);
        if (value < 0)
            continue;
        if (c == AddressField) {
            setUnitAddress(value);
        } else if (!writePending_ || value - 1 == baudIndex_) {
            // While a write waits, only the code it asked for confirms it.
            writePending_ = false;
            setBaudIndex(value - 1);
        }
    }
}

} // namespace nodeconfig
