/*
 * Parses the set-up traffic a PC sends to a fieldbus module and builds the module's answers, with
 * switchable faults. feed keeps unparsed bytes in pending_ between calls, so a request or write
 * may arrive in any number of pieces, and each complete one adds one reply to the returned bytes.
 * reply reads address_, code_, reportedCode_, silent_ and noEot_, which the setters and
 * executeCommand change at run time, so a change shows in the next answer.
 */
#include "module_simulator.h"

#include <QStringList>

namespace modulesim {

namespace {

constexpr char Eot = 0x04;
// A write command: "@", three digits, "}", three digits, "^".
constexpr qsizetype WriteLength = 9;

// True while the bytes seen so far can still be the start of a write; a prefix shorter than
// WriteLength passes, so "@01" waits for more instead of being dropped.
bool fitsWrite(const QByteArray& text)
{
    for (qsizetype i = 0; i < text.size() && i < WriteLength; ++i) {
        const char c = text.at(i);
        const bool ok = i == 0   ? c == '@'
                        : i == 4 ? c == '}'
                        : i == 8 ? c == '^'
                                 : c >= '0' && c <= '9';
        if (!ok)
            return false;
    }
    return true;
}

// Zero-pads to three digits, so 5 gives "005"; the setters keep every value reported here at 999
// or below, so the field never grows past three.
QByteArray triplet(int value)
{
    return QByteArray::number(value).rightJustified(3, '0');
}

} // namespace

bool ModuleSimulator::setUnitAddress(int address)
{
    if (address < 0 || address > MaxAddress)
        return false;
    address_ = address;
    return true;
}

bool ModuleSimulator::setBaudCode(int code)
{
    if (code < 1 || code > MaxCode)
        return false;
    code_ = code;
    return true;
}

// -1 is the only negative value taken and means "report code_"; executeCommand passes it for
// "report-code off".
bool ModuleSimulator::setReportedCode(int code)
{
    if (code < -1 || code > 999)
        return false;
    reportedCode_ = code;
    return true;
}

bool ModuleSimulator::setSplitSize(int size)
{
    if (size < 0)
        return false;
    split_ = size;
    return true;
}

QByteArray ModuleSimulator::reply() const
{
    if (silent_)
        return {};
    // With address 17, code 4 and no reported code, the answer is "@017}004" followed by EOT.
    QByteArray out =
        '@' + triplet(address_) + '}' + triplet(reportedCode_ >= 0 ? reportedCode_ : code_);
    if (!noEot_)
        out += Eot;
    return out;
}

// Each pass of the loop consumes one request, one write or one byte that cannot start a write, and
// the loop stops when pending_ is empty or holds an incomplete write.
QByteArray ModuleSimulator::feed(QByteArrayView bytes)
{
    pending_ += bytes;
    QByteArray out;
    for (;;) {
        // Anything before a request or a command is line noise to the module.
        qsizetype start = 0;
        while (start < pending_.size() && pending_[start] != '^' && pending_[start] != '@')
            ++start;
        pending_.remove(0, start);
        if (pending_.isEmpty())
            break;
        if (pending_[0] == '^') {
            pending_.remove(0, 1);
            log(QStringLiteral("rx ^"));
            out += reply();
            continue;
        }
        // For "@01x..." the check fails at the x: only the "@" is dropped, and the next pass skips
        // ahead to the next "^" or "@".
        if (!fitsWrite(pending_)) {
            pending_.remove(0, 1); // not a command after all; look again from the next byte
            continue;
        }
        if (pending_.size() < WriteLength)
            break; // the rest is still on its way
        const QByteArray command = pending_.left(WriteLength);
        pending_.remove(0, WriteLength);
        // Fixed positions in "@aaa}ccc^": the address is at 1..3 and the code at 5..7, both
        // already checked as digits by fitsWrite.
        const int address = command.mid(1, 3).toInt();
        const int code = command.mid(5, 3).toInt();
        // The module takes both values or neither, and answers either way.
        const bool taken = address <= MaxAddress && code >= 1 && code <= MaxCode;
        // For "@300}004^", 300 is above MaxAddress, so neither value changes and the reply repeats
        // the old ones.
        if (taken) {
            address_ = address;
            code_ = code;
        }
        log(QStringLiteral("rx %1%2").arg(QString::fromLatin1(command),
                                          taken ? QString() : QStringLiteral(" refused")));
        out += reply();
    }
    return out;
}

// The first word is the command and the rest its argument; a wrong word count or argument leaves
// ok false and yields the error text. An empty or blank line is ok with no message, so nothing
// gets printed for it.
CommandResult ModuleSimulator::executeCommand(const QString& line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CommandResult result;
    if (words.isEmpty()) {
        result.ok = true;
        return result;
    }
    const QString& name = words[0];
    const bool oneArg = words.size() == 2;
    const QString arg = oneArg ? words[1] : QString();
    const bool on = arg == QLatin1String("on");
    const bool onOff = on || arg == QLatin1String("off");
    bool isNumber = false;
    const int number = arg.toInt(&isNumber);
    if (name == QLatin1String("silent") && onOff) {
        silent_ = on;
        result.ok = true;
    } else if (name == QLatin1String("eot") && onOff) {
        noEot_ = !on;
        result.ok = true;
    } else if (name == QLatin1String("split") && oneArg) {
        result.ok =
            arg == QLatin1String("off") ? setSplitSize(0) : isNumber && setSplitSize(number);
    } else if (name == QLatin1String("report-code") && oneArg) {
        result.ok =
            arg == QLatin1String("off") ? setReportedCode(-1) : isNumber && setReportedCode(number);
    } else if (name == QLatin1String("address") && oneArg) {
        result.ok = isNumber && setUnitAddress(number);
    } else if (name == QLatin1String("baud-code") && oneArg) {
        result.ok = isNumber && setBaudCode(number);
    } else if (name == QLatin1String("state") && words.size() == 1) {
        result.ok = true;
        // Returns before the common message below, so the reply is the state line instead of "ok
        // state".
        result.message = QStringLiteral("state address %1 baud-code %2").arg(address_).arg(code_);
        return result;
    } else if (name == QLatin1String("quit") && words.size() == 1) {
        result.quit = true;
        result.ok = true;
    }
    // Words are rejoined with single spaces, so "address   7" is confirmed as "ok address 7".
    result.message = result.ok ? QStringLiteral("ok ") + words.join(QLatin1Char(' '))
                               : QStringLiteral("error: bad command: ") + line.trimmed();
    return result;
}

void ModuleSimulator::log(const QString& line) const
{
    if (log_)
        log_(line);
}

} // namespace modulesim
