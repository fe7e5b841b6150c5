/*
 * The simulated relay takes the PC's bytes one at a time. take() lets each byte either open a
 * message through startMessage() or extend the message held in pending_, checking the byte against
 * the layout for kind_. startMessage() answers read requests at once, acts on the one-byte writes
 * and otherwise records the kind. A finished message goes to completeMessage(), which checks its
 * triplets and stores the values. Replies are built from that state by readReply(), relayGroup()
 * and fieldText(), and all outgoing bytes pass through emitBytes(), where the fault modes apply.
 * kind_ and pending_ persist between feed() calls, so a message may arrive split across any number
 * of reads.
 */
#include "relay_simulator.h"

#include "link/protocol.h"
#include "relay/conversions.h"

#include <QStringList>

#include <algorithm>

namespace relaysim {

namespace proto = zkfront::protocol;

namespace {

// A letter's position in this string selects the fault record slot: 'h' is slot 0 and 'k' is slot
// 3.
constexpr std::string_view FaultRecordLetters = "hijk";
// Appended to the request letter so that the module's message carries three characters after it.
constexpr char ModuleRequestFiller[] = "000";

// Returns the integer parsed from the BCD text of the value; the clock and fault-record bytes are
// stored in this form.
int bcd(int value)
{
    return zkfront::ToBcdText(static_cast<quint16>(value)).toInt();
}

QByteArray triplet(int value)
{
    return zkfront::IntTo3ByteStr(value).toLatin1();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Value of the three digits at `pos`; the caller has checked that they are digits.
int tripletAt(const QByteArray& text, int pos)
{
    // Example: for "B050" at pos 1, this gives 0*100 + 5*10 + 0 = 50.
    return (text[pos] - '0') * 100 + (text[pos + 1] - '0') * 10 + (text[pos + 2] - '0');
}

bool contains(std::string_view set, char c)
{
    return set.find(c) != std::string_view::npos;
}

} // namespace

QString printable(QByteArrayView bytes)
{
    QString out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == proto::EOT)
            out += QLatin1String("<EOT>");
        else if (c == proto::ACK)
            out += QLatin1String("<ACK>");
        else if (u < 0x20 || u > 0x7e)
            out += QStringLiteral("<0x%1>").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return out;
}

// The generator is seeded from random_device, so noise differs from run to run until seedNoise()
// fixes it.
RelaySimulator::RelaySimulator() : rng_(std::random_device{}())
{
    // A motor running near full load with a few trips behind it.
    auto set = [this](std::string_view letters, std::initializer_list<int> values) {
        // Each letter takes the value at the same position, so the two lists must be the same
        // length or the values would shift onto the wrong letters.
        Q_ASSERT(letters.size() == values.size());
        auto value = values.begin();
        for (char letter : letters)
            bytes_[letter] = *value++;
    };
    set("ACDEHILMRWXYabcl", {45, 24, 25, 23, 198, 3, 0, 0, 2, 6, 5, 7, 0, 0, 1, 1});
    // "F" and "s" are each reported in two groups and kept once.
    set("BFGJKNO.PQSTVUZ", {100, 5, 10, 25, 4, 1, 0, 0, 2, 20, 20, 100, 60, 150, 0});
    set("stuvwxyz", {9, 23, 100, 101, 99, 128, 100, 128});
    // The clock as BCD bytes: 2026-03-15 14:07.
    set("rqpon", {bcd(26), bcd(3), bcd(15), bcd(14), bcd(7)});
    counters_ = {{'e', 1234}, {'f', 7}, {'g', 42}};

    // The 16-bit flags are split into a high and a low byte: 0x0008 becomes 0x00 and 0x08.
    auto dated = [](int flags, int year, int month, int day, int hour, int minute) {
        return FaultRecord{std::uint8_t(flags >> 8), std::uint8_t(flags & 0xff),
                           std::uint8_t(bcd(year)),  std::uint8_t(bcd(month)),
                           std::uint8_t(bcd(day)),   std::uint8_t(bcd(hour)),
                           std::uint8_t(bcd(minute))};
    };
    // Single-phase trip in January, overcurrent in November; the other two slots empty.
    faultRecords_[0] = dated(0x0008, 26, 1, 14, 7, 12);
    faultRecords_[1] = dated(0x0001, 25, 11, 3, 16, 45);
    const FaultRecord stamp = dated(0, 26, 2, 2, 6, 30);
    // Only the date part of a record is used for the start-up stamp; the two flag bytes are
    // skipped.
    std::copy(stamp.begin() + 2, stamp.end(), startUp_.begin());
    serial_ = "00012345";
    // relay 2 timer 240, relay 3 timer 100, relay 2 on D1, relay 3 on D2, in service
    ioMap_ = "000240000100000001000002001";
    initialThermalCapacity_ = 100;
    moduleDpAddress_ = 5;
    moduleRevision_ = "0210";
    moduleSerial_ = "000012345";
}

bool RelaySimulator::setNoise(double p)
{
    // The negated form also rejects NaN, since every comparison with NaN is false.
    if (!(p >= 0.0 && p <= 1.0))
        return false;
    faults_.noise = p;
    return true;
}

int RelaySimulator::byteField(char letter) const
{
    const auto it = bytes_.find(letter);
    return it == bytes_.end() ? -1 : it->second;
}

int RelaySimulator::counter(char letter) const
{
    const auto it = counters_.find(letter);
    return it == counters_.end() ? -1 : it->second;
}

QByteArray RelaySimulator::feed(QByteArrayView bytes)
{
    QByteArray out;
    for (char c : bytes)
        out += take(c);
    return out;
}

QByteArray RelaySimulator::moduleRequest()
{
    log(QStringLiteral("tx module address request"));
    QByteArray msg(1, proto::ModuleAddressRequest.letter);
    msg += ModuleRequestFiller;
    return emitBytes(msg, false);
}

QByteArray RelaySimulator::take(char c)
{
    if (kind_ == Kind::None)
        return startMessage(c);

    // pending_ already holds the letter at index 0, so the first byte after the letter has pos 1.
    const int pos = static_cast<int>(pending_.size());
    bool fits = false;
    int length = 0;
    switch (kind_) {
    case Kind::ByteWrite:
        length = proto::ByteWriteLength;
        fits = isDigit(c);
        break;
    case Kind::SerialWrite:
        length = proto::SerialWriteLength;
        fits = isDigit(c);
        break;
    case Kind::CounterWrite:
        length = proto::CounterWriteLength;
        fits = isDigit(c);
        break;
    case Kind::ClockWrite:
        length = proto::ClockWriteLength;
        // Positions 0, 4, 8 and so on must carry the next clock letter in order; for example, pos
        // 4 expects ClockWriteLetters[1]. Every other position must be a digit.
        fits = pos % 4 == 0 ? c == proto::ClockWriteLetters[pos / 4] : isDigit(c);
        break;
    case Kind::IOMapWrite:
        length = proto::IOMapWriteLength;
        fits = isDigit(c);
        break;
    case Kind::DpAddress:
        length = proto::DPAddressAnswerLength;
        // The closing position must be the EOT, and every position before it a digit.
        fits = pos == length - 1 ? c == proto::EOT : isDigit(c);
        break;
    case Kind::ModuleSerial:
        // Free text up to its EOT; nothing but the EOT may follow the ninth character.
        if (c == proto::EOT) {
            pending_ += c;
            return completeMessage();
        }
        // Index 0 holds the letter, so text bytes fill positions 1 through ModuleSerialMaxChars. A
        // further byte that is not EOT abandons the message.
        if (pos <= proto::ModuleSerialMaxChars) {
            pending_ += c;
            return {};
        }
        abandon("no EOT after nine characters");
        // The byte that broke the message is not lost: it may begin the next one.
        return startMessage(c);
    case Kind::None:
        break;
    }
    if (!fits) {
        // A message cut short: drop what was collected and let this byte start afresh,
        // so that a request sent after a broken write is still answered.
        abandon("unexpected character");
        return startMessage(c);
    }
    pending_ += c;
    // length counts the letter, so the message completes when this byte fills the last position.
    return pos + 1 == length ? completeMessage() : QByteArray();
}

QByteArray RelaySimulator::startMessage(char c)
{
    if (contains(proto::ReadRequests, c)) {
        log(QStringLiteral("rx ") + printable(QByteArrayView(&c, 1)));
        return readReply(c);
    }
    if (c == proto::ClearFaultsWrite) {
        log(QStringLiteral("rx %"));
        // Clearing the faults empties all four record slots and sends no answer.
        faultRecords_ = {};
        return {};
    }
    if (c == proto::ResetWrite) {
        log(QStringLiteral("rx $"));
        // Reset only logs; no field is changed.
        log(QStringLiteral("reset requested (state kept)"));
        return {};
    }

    // The letter's sets are tested in this order, so a letter found in an earlier set takes that
    // kind.
    Kind kind = Kind::None;
    if (contains(proto::SettingsWriteLetters, c) || contains(proto::CalibrationWriteLetters, c) ||
        c == proto::InitThermalCapWrite)
        kind = Kind::ByteWrite;
    else if (c == proto::SerialWrite)
        kind = Kind::SerialWrite;
    else if (contains(proto::CounterWriteLetters, c))
        kind = Kind::CounterWrite;
    else if (c == proto::ClockWriteLetters[0])
        kind = Kind::ClockWrite;
    else if (c == proto::IOMapWrite)
        kind = Kind::IOMapWrite;
    else if (c == proto::DPAddressAnswer)
        kind = Kind::DpAddress;
    else if (c == proto::ModuleSerialWrite)
        kind = Kind::ModuleSerial;

    // An unknown letter is dropped and opens no message.
    if (kind == Kind::None) {
        log(QStringLiteral("drop ") + printable(QByteArrayView(&c, 1)));
        return {};
    }
    kind_ = kind;
    pending_ = QByteArray(1, c);
    return {};
}

void RelaySimulator::abandon(const char* why)
{
    log(QStringLiteral("rx %1 refused: %2").arg(printable(pending_), QLatin1String(why)));
    pending_.clear();
    kind_ = Kind::None;
}

QByteArray RelaySimulator::completeMessage()
{
    // The state is cleared before the checks, so a refused write also leaves the next byte free to
    // start a new message.
    const QByteArray msg = pending_;
    const Kind kind = kind_;
    pending_.clear();
    kind_ = Kind::None;

    // The relay stores bytes: a triplet above 255 makes the whole write void.
    auto bytesFit = [&msg](std::initializer_list<int> positions) {
        for (int pos : positions)
            if (tripletAt(msg, pos) > 255)
                return false;
        return true;
    };
    auto refuse = [this, &msg]() {
        log(QStringLiteral("rx %1 refused: value above 255").arg(printable(msg)));
        return QByteArray();
    };
    const QByteArray ack(1, proto::ACK);

    switch (kind) {
    case Kind::ByteWrite: {
        // Only byte writes and the serial write answer with an ACK; the other writes return
        // nothing.
        if (!bytesFit({1}))
            return refuse();
        log(QStringLiteral("rx ") + printable(msg));
        const int value = tripletAt(msg, 1);
        if (msg[0] == proto::InitThermalCapWrite)
            initialThermalCapacity_ = value;
        else
            bytes_[msg[0]] = value;
        return emitBytes(ack, false);
    }
    case Kind::SerialWrite:
        log(QStringLiteral("rx ") + printable(msg));
        serial_ = msg.mid(1);
        return emitBytes(ack, false);
    case Kind::CounterWrite:
        if (!bytesFit({1, 4}))
            return refuse();
        log(QStringLiteral("rx ") + printable(msg));
        // Two triplets form a 16-bit value, high*256 + low. For example, "e001044" stores 1*256 +
        // 44 = 300.
        counters_[msg[0]] = tripletAt(msg, 1) * 256 + tripletAt(msg, 4);
        return {};
    case Kind::ClockWrite:
        if (!bytesFit({1, 5, 9, 13, 17}))
            return refuse();
        log(QStringLiteral("rx ") + printable(msg));
        // Each clock letter at positions 0, 4, 8, 12 and 16 stores its triplet in bytes_ under
        // that letter, so the read groups report it back under the same letter.
        for (int pos = 0; pos < proto::ClockWriteLength; pos += 4)
            bytes_[msg[pos]] = tripletAt(msg, pos + 1);
        return {};
    case Kind::IOMapWrite:
        // Every one of the nine triplets must fit in a byte before the map is replaced.
        for (int pos = 1; pos < proto::IOMapWriteLength; pos += 3)
            if (tripletAt(msg, pos) > 255)
                return refuse();
        log(QStringLiteral("rx ") + printable(msg));
        ioMap_ = msg.mid(1);
        return {};
    case Kind::DpAddress:
        if (!bytesFit({1}))
            return refuse();
        log(QStringLiteral("rx ") + printable(msg));
        moduleDpAddress_ = tripletAt(msg, 1);
        return {};
    case Kind::ModuleSerial: {
        log(QStringLiteral("rx ") + printable(msg));
        // The module reports nine characters; a shorter number is kept right-aligned.
        const QByteArray text = msg.mid(1, msg.size() - 2);
        moduleSerial_ = QByteArray(proto::ModuleSerialMaxChars - text.size(), '0') + text;
        return {};
    }
    case Kind::None:
        break;
    }
    return {};
}

QByteArray RelaySimulator::readReply(char request)
{
    QByteArray reply;
    bool group = false;
    // Module answers are not reply groups, so the noEot fault never touches them.
    switch (request) {
    case proto::ReqDPAddress:
        reply = QByteArray(1, proto::ModuleDPAddress.letter) + triplet(moduleDpAddress_);
        break;
    case proto::ReqModuleRevision:
        reply = QByteArray(1, proto::ModuleRevision.letter) + moduleRevision_;
        break;
    case proto::ReqModuleSerial:
        reply = QByteArray(1, proto::ModuleSerial.letter) + moduleSerial_;
        break;
    default:
        reply = relayGroup(request);
        group = true;
        break;
    }
    return emitBytes(reply, group);
}

QByteArray RelaySimulator::relayGroup(char request) const
{
    // The group is built from the layout whose request letter matches: each field is written as
    // its letter followed by its text, and an EOT closes the group.
    for (const proto::ReplyGroupLayout* layout : proto::RelayGroups) {
        if (layout->request != request)
            continue;
        QByteArray group;
        for (int i = 0; i < layout->fieldCount; ++i) {
            const proto::FieldLayout& field = layout->fields[i];
            group += field.letter;
            group += fieldText(field.letter, field.digits);
        }
        group += proto::EOT;
        Q_ASSERT(group.size() == layout->length());
        return group;
    }
    return {};
}

QByteArray RelaySimulator::fieldText(char letter, int digits) const
{
    switch (digits) {
    case proto::ByteDigits:
        return triplet(byteField(letter));
    case proto::CounterDigits: {
        const int value = counter(letter);
        // The counter is split back into two triplets: 300 becomes "001" and "044".
        return triplet(value / 256) + triplet(value % 256);
    }
    case proto::FaultRecordDigits: {
        QByteArray text;
        const auto index = FaultRecordLetters.find(letter);
        for (std::uint8_t b : faultRecords_.at(index))
            text += triplet(b);
        return text;
    }
    case proto::StartUpStampDigits: {
        QByteArray text;
        for (std::uint8_t b : startUp_)
            text += triplet(b);
        return text;
    }
    case proto::SerialDigits:
        return serial_;
    case proto::IOMapDigits:
        return ioMap_;
    default:
        // A field of any other width is filled with that many zeros.
        return QByteArray(digits, '0');
    }
}

QByteArray RelaySimulator::emitBytes(QByteArray bytes, bool group)
{
    // While silent, replies are withheld, but the incoming write has already been stored.
    if (faults_.silent)
        return {};
    // The EOT is dropped only from relay groups; ACKs and module answers keep their bytes.
    if (group && faults_.noEot && bytes.endsWith(proto::EOT))
        bytes.chop(1);
    if (faults_.noise > 0.0) {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::uniform_int_distribution<int> printableChar(0x20, 0x7e);
        // Each byte is replaced independently with chance noise, and the replacement is drawn from
        // the printable range 0x20 to 0x7e.
        for (char& c : bytes)
            if (chance(rng_) < faults_.noise)
                c = static_cast<char>(printableChar(rng_));
    }
    return bytes;
}

void RelaySimulator::log(const QString& line) const
{
    if (log_)
        log_(line);
}

bool RelaySimulator::setByWrite(const QByteArray& command)
{
    // A read request is refused here because it would produce a reply, and this path answers
    // nothing.
    if (command.isEmpty() || contains(proto::ReadRequests, command[0]))
        return false;
    // A message the line has half delivered stays pending around this one.
    const Kind kind = kind_;
    const QByteArray pending = pending_;
    kind_ = Kind::None;
    pending_.clear();
    const auto lineLog = log_;
    // While the command runs, "rx " log lines are relabelled "set " so that injected writes can be
    // told apart from line traffic.
    if (lineLog)
        log_ = [lineLog](const QString& text) {
            lineLog(text.startsWith(QLatin1String("rx ")) ? QStringLiteral("set ") + text.mid(3)
                                                          : text);
        };
    // feed()'s return value is discarded, so even a byte write's ACK never reaches the line.
    feed(command);
    // If feed() left a message open, the text did not end with a whole command.
    const bool whole = kind_ == Kind::None;
    log_ = lineLog;
    kind_ = kind;
    pending_ = pending;
    return whole;
}

CommandResult RelaySimulator::executeCommand(const QString& line)
{
    // simplified() collapses runs of whitespace, so "noise   0.1" splits into two words.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CommandResult result;
    if (words.isEmpty()) {
        result.ok = true;
        return result;
    }
    const QString& name = words[0];
    auto onOff = [&words](bool& value) {
        if (words.size() != 2 ||
            (words[1] != QLatin1String("on") && words[1] != QLatin1String("off")))
            return false;
        value = words[1] == QLatin1String("on");
        return true;
    };
    bool on = false;
    if (name == QLatin1String("silent") && onOff(on)) {
        faults_.silent = on;
        result.ok = true;
    } else if (name == QLatin1String("eot") && onOff(on)) {
        // "eot on" means groups keep their EOT, so noEot holds the inverse.
        faults_.noEot = !on;
        result.ok = true;
    } else if (name == QLatin1String("noise") && words.size() == 2) {
        bool isNumber = false;
        const double p = words[1].toDouble(&isNumber);
        result.ok = isNumber && setNoise(p);
    } else if (name == QLatin1String("seed") && words.size() == 2) {
        bool isNumber = false;
        const uint seed = words[1].toUInt(&isNumber);
        if (isNumber)
            seedNoise(seed);
        result.ok = isNumber;
    } else if (name == QLatin1String("set") && words.size() == 2) {
        result.ok = setByWrite(words[1].toLatin1());
    } else if (name == QLatin1String("module-request") && words.size() == 1) {
        result.output = moduleRequest();
        result.ok = true;
    } else if (name == QLatin1String("quit") && words.size() == 1) {
        result.quit = true;
        result.ok = true;
    }
    // The confirmation echoes the normalized words, while an error quotes the line as it was
    // given, trimmed.
    result.message = result.ok ? QStringLiteral("ok ") + words.join(QLatin1Char(' '))
                               : QStringLiteral("error: bad command: ") + line.trimmed();
    return result;
}

} // namespace relaysim
