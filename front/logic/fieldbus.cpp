/*
 * Builds the bytes the fieldbus module is sent on the relay line: the reply to a DP-address
 * request and the module serial-number write. addressAnswer parses the page's box text, caps or
 * refuses the value, logs what happened and frames it through answerBytes. serialWrite checks the
 * typed text against a length limit, printable ASCII and the set from commandCharacters. That set
 * holds every letter the protocol uses to start a command, plus the boot-loader keys. Both return
 * empty bytes and a reason when nothing may be sent.
 */
#include "logic/fieldbus.h"

#include "link/protocol.h"
#include "relay/conversions.h"

namespace zkfront::fieldbus {

namespace proto = protocol;

namespace {

// Boot-loader entry: "+" leaves normal operation, "-" is repeated until the prompt comes.
constexpr char BootEnter = '+';
constexpr char BootKick = '-';

// The flag is already merged by the caller: address 5 sent as new becomes 5 | 0x80 = 133 before
// framing.
QByteArray answerBytes(int value)
{
    QByteArray bytes(1, proto::DPAddressAnswer);
    bytes += IntTo3ByteStr(value).toLatin1();
    bytes += proto::EOT;
    return bytes;
}

} // namespace

AddressAnswer addressAnswer(const QString& boxText, bool sendEnabled)
{
    AddressAnswer a;
    a.log << QString::fromLatin1(RequestReceived);
    // A box text that does not parse counts as 1, for example "abc".
    int value = BoxMin;
    if (!ParseInt(boxText, value))
        value = BoxMin;
    // The cap applies only in send mode; with it off, 200 goes on to be refused below.
    if (sendEnabled && value > MaxAddress) {
        value = MaxAddress;
        a.limited = true;
        a.log << QString::fromLatin1(AboveLimit) << QString::fromLatin1(ResetTo126);
    }
    a.address = value;
    // Negative numbers are refused in both modes, for example "-3".
    if (value < MinAddress || value > MaxAddress) {
        a.refused = true;
        a.log << QString::fromLatin1(OutOfRange).arg(value);
        return a;
    }
    // In send mode, 126 is answered as 254.
    a.bytes = answerBytes(sendEnabled ? value | NewAddressFlag : value);
    return a;
}

QByteArray commandCharacters()
{
    QByteArray set;
    // Zero entries in the poll rotation are skipped; a letter polled several times is added once.
    for (char c : proto::PollRotation)
        if (c != 0 && !set.contains(c))
            set += c;
    set += QByteArray::fromRawData(proto::SettingsWriteLetters.data(),
                                   qsizetype(proto::SettingsWriteLetters.size()));
    set += QByteArray::fromRawData(proto::CalibrationWriteLetters.data(),
                                   qsizetype(proto::CalibrationWriteLetters.size()));
    set += QByteArray::fromRawData(proto::CounterWriteLetters.data(),
                                   qsizetype(proto::CounterWriteLetters.size()));
    // Of the clock letters only the first is added.
    for (char c : {proto::SerialWrite, proto::InitThermalCapWrite, proto::ClearFaultsWrite,
                   proto::ResetWrite, proto::IOMapWrite, proto::DPAddressAnswer,
                   proto::ModuleSerialWrite, proto::ClockWriteLetters[0], BootEnter, BootKick})
        set += c;
    // The letter tables can overlap, so this second pass leaves each character once.
    QByteArray unique;
    for (char c : set)
        if (!unique.contains(c))
            unique += c;
    return unique;
}

SerialWrite serialWrite(const QString& text)
{
    SerialWrite w;
    if (text.size() > proto::ModuleSerialMaxChars) {
        w.error = QStringLiteral("Serial number not sent: it has more than %1 characters.")
                      .arg(proto::ModuleSerialMaxChars);
        return w;
    }
    // Built once on the first call and reused afterwards.
    static const QByteArray commands = commandCharacters();
    QString refused;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Anything outside 0x20..0x7e is refused, including non-Latin characters, so toLatin1
        // below only ever sees ASCII.
        const bool printable = u >= 0x20 && u < 0x7f;
        if (!printable || commands.contains(char(u))) {
            // A printable character is listed once however often it occurs; a non-printable one is
            // listed in hex, a tab as "<0x09>".
            if (!refused.contains(c))
                refused += printable
                               ? QString(c)
                               : QStringLiteral("<0x%1>").arg(int(u), 2, 16, QLatin1Char('0'));
        }
    }
    if (!refused.isEmpty()) {
        w.error = QStringLiteral("Serial number not sent: the relay would take %1 as a command "
                                 "or control character.")
                      .arg(refused);
        return w;
    }
    w.bytes = QByteArray(1, proto::ModuleSerialWrite) + text.toLatin1() + proto::EOT;
    return w;
}

} // namespace zkfront::fieldbus
