/*
 * Holds one optional read per slave and asks them one per tick. apply(), toggle() and load() fill
 * PollPlan, each refusing a count that would not fit PollBuffer and raising MaxPollCount. show()
 * and enable() restart the turn at entry 0. tick() walks PollPosition forward to the next entry
 * with a nonzero address, reads into PollBuffer through control_, and moves PollPosition and
 * PollColumn on.
 */
#include "multi_poll.h"

#include "int_text.h"
#include "poll_config.h"

namespace pollsim {

void MultiPoll::show()
{
    PollPosition = 0;
    PollColumn = 0;
}

void MultiPoll::discard()
{
    PollPlan.fill(std::nullopt);
}

void MultiPoll::checkCount(int count)
{
    if (count < 1 || count > BufferSize)
        throw Refusal(QStringLiteral("Count %1 is outside 1 to %2: the answer must fit in the "
                                     "%2 values of the receive buffer.")
                          .arg(count)
                          .arg(BufferSize));
}

void MultiPoll::apply(int index, int function, int start, int count)
{
    if (index < 0 || index >= Slaves)
        return;
    // Checked before the entry is touched, so a refused count leaves the plan as it was.
    checkCount(count);
    auto& entry = PollPlan[size_t(index)];
    if (!entry)
        entry = PollEntry{};
    entry->function = function;
    entry->start = start;
    entry->count = count;
    raiseMax(count);
}

void MultiPoll::toggle(int index, bool checked, int function, int start, int count)
{
    if (index < 0 || index >= Slaves)
        return;
    auto& entry = PollPlan[size_t(index)];
    if (!checked) {
        // Unchecking keeps function, start and count, so checking again restores them.
        if (entry)
            entry->address = 0;
        return;
    }
    if (entry) {
        // An existing entry keeps its own settings; the values passed in are used only when a new
        // entry is made.
        entry->address = index + 1;
        return;
    }
    checkCount(count);
    entry = PollEntry{index + 1, function, start, count};
    raiseMax(count);
}

void MultiPoll::enable(int lastChecked)
{
    LastCheckedIndex = lastChecked;
    PollPosition = 0;
    PollColumn = 0;
}

QString MultiPoll::load(const QStringList& lines, const std::function<void(int index)>& checked)
{
    return readBlocks(lines, [&](const ConfigBlock& b) {
        // readBlocks hands on only blocks with address 1 to 247, so index lies in 0 to 246.
        const int index = b.address - 1;
        PollPlan[size_t(index)] = PollEntry{b.address, b.function, b.start, b.count};
        raiseMax(b.count);
        if (checked)
            checked(index);
    });
}

TickResult MultiPoll::tick()
{
    TickResult r;
    int index = std::max(PollPosition, 0);
    // Skips empty and unchecked entries. When none is left before the end, the tick asks nothing
    // and leaves the turn as it was.
    while (index < Slaves && !(PollPlan[size_t(index)] && PollPlan[size_t(index)]->address > 0))
        ++index;
    if (index >= Slaves)
        return r;

    const PollEntry e = *PollPlan[size_t(index)];
    r.index = index;
    r.address = e.address;
    r.count = e.count;
    r.column = PollColumn + 1;
    const std::span<qint16> buffer(PollBuffer);
    switch (e.function) {
    case 0:
        control_.MbReadCoilStatus(e.address, e.start, e.count, buffer);
        break;
    case 1:
        control_.MbReadInputStatus(e.address, e.start, e.count, buffer);
        break;
    case 2:
        control_.MbReadHoldingRegs(e.address, e.start, e.count, buffer);
        break;
    case 3:
        control_.MbReadInputRegs(e.address, e.start, e.count, buffer);
        break;
    default:
        break; // never planned: blocks are checked when they are loaded
    }
    r.error = (e.function >= 0 && e.function <= 3) ? control_.LastErrorNumber()
                                                   : int(IllegalControlValue);
    r.errorText = mbErrorText(r.error);
    r.kind = r.error == NoError ? TickResult::Answered : TickResult::Failed;
    if (r.kind == TickResult::Answered && answered)
        answered(e.address, std::span<const qint16>(PollBuffer.data(), size_t(e.count)));

    // Example: LastCheckedIndex 4 with entries 1 and 4 checked asks index 1 in column 1, then
    // index 4 in column 2, then starts again at 0 with column 1.
    ++PollColumn;
    if (index == LastCheckedIndex) {
        PollPosition = 0;
        PollColumn = 0;
    } else {
        PollPosition = index + 1;
    }
    return r;
}

} // namespace pollsim
