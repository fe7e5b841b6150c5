// The multi-poll logic: one planned read per slave address 1 to 247 and a tick that asks one
// planned slave at a time, in address order, wrapping after the last slave that was checked
// when polling was enabled. The window (ui/multi_poll_window) draws what tick() returns.
//
// Plot feed: after each successful answer, tick() calls `answered` with the slave's address and
// its answer (PollBuffer's first `count` values, so position p of the answer is answer[p - 1]).
// A plot maps each channel to (address, position) and takes a point when both match and the
// position lies inside the answer.
#pragma once

#include "master_control.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace pollsim {

struct PollEntry {
    qint32 address = 0;  // slave to poll, 0 while not polled
    qint32 function = 0; // 0 coils (01), 1 inputs (02), 2 holding regs (03), 3 input regs (04)
    qint32 start = 0;
    qint32 count = 0;
};

struct TickResult {
    enum Kind { Idle, Answered, Failed };
    Kind kind = Idle;
    int index = -1; // plan entry asked
    int address = 0;
    int count = 0;
    int column = 0; // grid column of the answer
    int error = 0;  // LastErrorNumber after the request
    QString errorText;
};

class MultiPoll {
public:
    static constexpr int Slaves = 247;
    static constexpr int BufferSize = 92;

    explicit MultiPoll(MasterControl& control) : control_(control) {}

    // Entry i belongs to slave address i + 1; empty until planned.
    std::array<std::optional<PollEntry>, Slaves> PollPlan;
    std::array<qint16, BufferSize> PollBuffer{};
    int PollPosition = 0;
    int PollColumn = 0;
    int LastCheckedIndex = 0;
    int MaxPollCount = 0; // largest count ever applied, checked or loaded; never lowered

    std::function<void(int address, std::span<const qint16> answer)> answered;

    // Window shown: the plan stays, the turn starts again from the first entry.
    void show();
    // Window closed: every entry empty again (MaxPollCount stays).
    void discard();
    // Sets the settings of entry `index`, creating it unpolled when empty. A count outside 1 to
    // 92 is refused (Refusal) and nothing changes.
    void apply(int index, int function, int start, int count);
    // The user toggled the check mark of entry `index`; the settings shown are used when a new
    // entry is made. Refused like apply() when that count is out of range.
    void toggle(int index, bool checked, int function, int start, int count);
    // Polling enabled with `lastChecked` the index of the last checked item (0 when none).
    void enable(int lastChecked);
    // Plans the blocks of a configuration file's lines, calling `checked` for each planned
    // index; returns the message of the first bad block (empty when none).
    QString load(const QStringList& lines, const std::function<void(int index)>& checked);
    // One timer tick: asks the next planned slave.
    TickResult tick();

private:
    void raiseMax(int count) { MaxPollCount = std::max(MaxPollCount, count); }
    static void checkCount(int count);

    MasterControl& control_;
};

} // namespace pollsim
