/*
 * Plays an XMODEM boot loader that shares the line with the relay simulator through route. step
 * runs a state machine over the bytes buffered in pending_: Off waits for the enter byte, Entry
 * counts prompt requests until it sends the ready text, Prompted or Done takes either a size
 * announcement that starts Receiving or the start byte that leaves, and Receiving takes blocks and
 * the closing EOT. takeBlock checks each block and answers according to script_ and silentFrom_.
 * Everything seen is recorded in report_, which summary prints.
 */
#include "boot_loader.h"

#include "firmware/xmodem.h"
#include "link/protocol.h"

namespace relaysim {

namespace proto = zkfront::protocol;
namespace xm = zkfront::xmodem;

namespace {

// Cap on the bytes kept in afterLeave, the relay traffic seen after the loader was left.
constexpr qsizetype AfterLeaveKept = 4096;

QString hex(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes.toHex());
}

} // namespace

QByteArray BootLoader::startSignal() const
{
    return awaitingStart() ? QByteArray(1, proto::NAK) : QByteArray();
}

QByteArray BootLoader::feed(QByteArrayView bytes)
{
    QByteArray out;
    pending_.append(bytes.data(), bytes.size());
    // step returns false when the front unit is still incomplete, leaving it in pending_ for the
    // next call.
    while (!pending_.isEmpty() && step(out)) {
    }
    return out;
}

// Bytes go to the loader while running() holds and for each enter byte; runs of other bytes are
// batched and fed to the relay in one call.
QByteArray BootLoader::route(QByteArrayView bytes, RelaySimulator& relay)
{
    QByteArray out;
    QByteArray forRelay;
    const auto flushRelay = [&] {
        if (forRelay.isEmpty())
            return;
        // Records relay traffic that follows the start byte, at most AfterLeaveKept bytes in all;
        // qMax keeps the count at zero once the cap is reached.
        if (report_.left)
            report_.afterLeave.append(
                forRelay.left(qMax<qsizetype>(0, AfterLeaveKept - report_.afterLeave.size())));
        out += relay.feed(forRelay);
        forRelay.clear();
    };
    for (char c : bytes) {
        if (running() || c == xm::EnterBootLoader) {
            // Flushing first keeps the answers in line order and records the relay bytes before an
            // enter byte clears left.
            flushRelay();
            out += feed(QByteArrayView(&c, 1));
        } else {
            forRelay.append(c);
        }
    }
    flushRelay();
    return out;
}

bool BootLoader::step(QByteArray& out)
{
    const char c = pending_.front();
    switch (state_) {
    case State::Off:
        pending_.remove(0, 1);
        if (c == xm::EnterBootLoader) {
            state_ = State::Entry;
            report_.left = false;
        }
        return true;
    case State::Entry:
        pending_.remove(0, 1);
        if (c != xm::PromptRequest) {
            report_.stray.append(c);
            return true;
        }
        ++report_.promptRequests;
        // With promptAfter_ at zero or below, no number of requests brings the ready text.
        if (promptAfter_ > 0 && report_.promptRequests >= promptAfter_) {
            out += QByteArray(proto::BootReady.data(), qsizetype(proto::BootReady.size()));
            report_.prompted = true;
            state_ = State::Prompted;
        }
        return true;
    case State::Prompted:
    case State::Done:
        if (c == xm::Announce) {
            if (pending_.size() < 3)
                return false;
            // Two size bytes follow the announce byte, high byte first: 0x01, 0x2C gives 300.
            report_.announcedSize = (quint8(pending_[1]) << 8) | quint8(pending_[2]);
            pending_.remove(0, 3);
            out += xm::Announce;
            out += QByteArray(proto::BootSendReady.data(), qsizetype(proto::BootSendReady.size()));
            // A new announcement starts a fresh transfer: the block count, the receipt counts and
            // the image restart, while the report's counters keep adding up.
            state_ = State::Receiving;
            blockSeen_ = false;
            accepted_ = 0;
            receiptsOf_.clear();
            report_.image.clear();
            return true;
        }
        pending_.remove(0, 1);
        if (c == xm::StartFirmware) {
            out += xm::StartFirmware;
            report_.left = true;
            state_ = State::Off;
        } else if (c == xm::PromptRequest) {
            ++report_.promptRequests; // sent before the prompt reached the PC
        } else {
            report_.stray.append(c);
        }
        return true;
    case State::Receiving:
        // A block is taken only once BlockSize bytes have arrived; until then step returns false.
        if (c == proto::SOH) {
            if (pending_.size() < xm::BlockSize)
                return false;
            const QByteArray block = pending_.left(xm::BlockSize);
            pending_.remove(0, xm::BlockSize);
            takeBlock(block, out);
            return true;
        }
        pending_.remove(0, 1);
        if (c == proto::EOT) {
            ++report_.eots;
            out += proto::ACK;
            state_ = State::Done;
        } else {
            report_.stray.append(c);
        }
        return true;
    }
    return true;
}

BootLoader::Answer BootLoader::answerFor(int index)
{
    // Counts the receipts of each block index, so a script can answer repeats differently: "script
    // 2 corrupt,good" NAKs block 2 once and takes it the next time. Only blocks that passed the
    // checks in takeBlock get this far.
    const int receipt = receiptsOf_[index]++;
    // Silence comes before the script and applies to every block from silentFrom_ on.
    if (silentFrom_ > 0 && index >= silentFrom_)
        return Answer::Silent;
    const auto it = script_.find(index);
    if (it == script_.end() || receipt >= it->second.size())
        return Answer::Good;
    return it->second[receipt];
}

void BootLoader::takeBlock(QByteArrayView block, QByteArray& out)
{
    blockSeen_ = true;
    const int number = quint8(block[1]);
    report_.receipts << number;
    // index is the block expected next; numbers on the line wrap at 256, so block 256 carries
    // number 0.
    const int index = accepted_ + 1;
    const auto refuse = [&](const QString& why) {
        report_.errors << QStringLiteral("block %1: %2").arg(index).arg(why);
        ++report_.naks;
        out += proto::NAK;
    };
    switch (xm::checkBlock(block)) {
    case xm::BlockCheck::Framing:
        return refuse(QStringLiteral("framing"));
    case xm::BlockCheck::Complement:
        return refuse(QStringLiteral("complement"));
    case xm::BlockCheck::Checksum:
        return refuse(QStringLiteral("checksum"));
    case xm::BlockCheck::Ok:
        break;
    }
    // For example, after three accepted blocks a repeated block 3 is acknowledged but not
    // appended.
    if (accepted_ > 0 && number == (accepted_ & 0xFF)) {
        // The sender missed our ACK and repeated the block: taken once, acknowledged again.
        ++report_.duplicates;
        ++report_.acks;
        out += proto::ACK;
        return;
    }
    if (number != (index & 0xFF))
        return refuse(QStringLiteral("number %1 out of sequence").arg(number));
    // Silent and Corrupt return before accepted_ grows, so the sender's repeat arrives under the
    // same index.
    switch (answerFor(index)) {
    case Answer::Silent:
        return;
    case Answer::Corrupt:
        ++report_.naks;
        out += proto::NAK;
        return;
    case Answer::DuplicateAck:
        report_.acks += 2;
        out += proto::ACK;
        out += proto::ACK;
        break;
    case Answer::Good:
        ++report_.acks;
        out += proto::ACK;
        break;
    }
    ++accepted_;
    // The data follow the start byte, the block number and its complement.
    report_.image.append(block.sliced(3, xm::DataSize).toByteArray());
}

QByteArray BootLoader::receivedImage() const
{
    // The image holds whole blocks; with an announced size, bytes of the last block beyond that
    // size are dropped.
    return report_.announcedSize < 0 ? report_.image : report_.image.left(report_.announcedSize);
}

QString BootLoader::summary() const
{
    const Report& r = report_;
    QStringList receipts;
    for (int n : r.receipts)
        receipts << QString::number(n);
    // A single line; empty byte lists print as "-".
    return QStringLiteral("boot size=%1 blocks=%2 receipts=%3 acks=%4 naks=%5 duplicates=%6 "
                          "eots=%7 left=%8 prompts=%9 stray=%10 afterleave=%11 errors=%12 "
                          "image=%13")
        .arg(r.announcedSize)
        .arg(accepted_)
        .arg(receipts.isEmpty() ? QStringLiteral("-") : receipts.join(QLatin1Char(',')))
        .arg(r.acks)
        .arg(r.naks)
        .arg(r.duplicates)
        .arg(r.eots)
        .arg(r.left ? 1 : 0)
        .arg(r.promptRequests)
        .arg(hex(r.stray), hex(r.afterLeave))
        .arg(r.errors.size())
        .arg(hex(receivedImage()));
}

// The first word is skipped and the second is the verb; numbers must be whole and zero or more,
// and script also needs N above zero and known answer words. reset replaces the whole loader with
// a new one, dropping the script, the counters and the state.
CommandResult BootLoader::executeCommand(const QString& line)
{
    CommandResult result;
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto fail = [&](const QString& text) {
        result.message = QStringLiteral("error: %1").arg(text);
        return result;
    };
    const auto number = [&](int at, int* value) {
        bool ok = false;
        *value = words.value(at).toInt(&ok);
        return ok && *value >= 0;
    };
    const QString verb = words.value(1);
    int n = 0;
    if (verb == QLatin1String("script") && words.size() == 4 && number(2, &n) && n > 0) {
        QList<Answer> answers;
        for (const QString& w : words[3].split(QLatin1Char(','))) {
            if (w == QLatin1String("good"))
                answers << Answer::Good;
            else if (w == QLatin1String("corrupt"))
                answers << Answer::Corrupt;
            else if (w == QLatin1String("silent"))
                answers << Answer::Silent;
            else if (w == QLatin1String("dup"))
                answers << Answer::DuplicateAck;
            else
                return fail(QStringLiteral("unknown answer %1").arg(w));
        }
        script(n, answers);
    } else if (verb == QLatin1String("silent-from") && words.size() == 3 && number(2, &n)) {
        silentFrom(n);
    } else if (verb == QLatin1String("prompt-after") && words.size() == 3 && number(2, &n)) {
        setPromptAfter(n);
    } else if (verb == QLatin1String("report") && words.size() == 2) {
        result.ok = true;
        result.message = summary();
        return result;
    } else if (verb == QLatin1String("reset") && words.size() == 2) {
        *this = BootLoader();
    } else {
        return fail(QStringLiteral("boot commands: script N good|corrupt|silent|dup[,...], "
                                   "silent-from N, prompt-after N, report, reset"));
    }
    result.ok = true;
    result.message = QStringLiteral("ok %1").arg(words.join(QLatin1Char(' ')));
    return result;
}

} // namespace relaysim
