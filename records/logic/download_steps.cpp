/*
 * Drives the download of a stored record into a connected relay one frame per step, verifying each
 * frame before moving on. start turns away an empty choice or a record that checkDownload rejects.
 * Otherwise it stops the link's timers, builds the frames, writes the first one and starts
 * txTimer. Each call of tick writes the current step's frame and compares the relay's value, as
 * MainState holds it, with the record. On a match it advances state.DownloadStep; otherwise it
 * sends the group's read request and tries again. A step still failing after DownloadStepTickLimit
 * ticks ends the run through stop, and complete, stop and cancel all put the link's timers back as
 * they were before the start.
 */
#include "download_steps.h"

#include "dialogs.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"
#include "relay/conversions.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>

namespace records {

namespace proto = zkfront::protocol;
using zkfront::IntOf;
using zkfront::IntTo3ByteStr;

namespace {

// Group order is step order, and GroupCount sizes the arrays indexed by group.
enum Group { Settings, Calibration, Serial, Counters, IOMap, GroupCount };

// These names are used only in the progress text built by where().
const char* const GroupNames[GroupCount] = {"settings", "calibration", "serial number", "counters",
                                            "I/O map"};

// The first step of each group.
constexpr int FirstStep[GroupCount] = {0, 14, 21, 22, 25};

// The record field each frame carries; the option bytes and the map are checked as frames.
const char* const FrameFields[DownloadFrameCount] = {"S_MaxLoadSetting",    "S_LineVoltage",
                                                     "S_ThermalCurveClass", "S_MinLoadSetting",
                                                     "S_MinLoadTripDelay",  "S_MinLoadResetDelay",
                                                     "S_UnbalTripLevel",    "S_UnbalTripDelay",
                                                     "S_EL_TripLevel",      "S_EL_TripDelay",
                                                     "S_PTC_TripLevel",     "S_PTC_TripDelay",
                                                     "option byte 1",       "option byte 2",
                                                     "C_RelayModel",        "C_I_RedFactor",
                                                     "C_I_WhiteFactor",     "C_I_BlueFactor",
                                                     "C_EL_Gradient",       "C_V_Factor",
                                                     "C_PTC_Ref",           "R_SerNo",
                                                     "L_RunHourCntr",       "L_TripFaultCntr",
                                                     "L_StartUpCntr",       "I/O map"};

// Frames fall into the ranges 0..13, 14..20, 21 and 22..24; anything above 24 counts as the I/O
// map.
Group groupOfFrame(int frame)
{
    if (frame <= 13)
        return Settings;
    if (frame <= 20)
        return Calibration;
    if (frame == 21)
        return Serial;
    if (frame <= 24)
        return Counters;
    return IOMap;
}

Group groupOfStep(int step)
{
    // DownloadDone (26) has no frame; clamping it to 25 files it under the I/O map, so comparing a
    // next step's group stays valid.
    return groupOfFrame(std::min(step, DownloadFrameCount - 1));
}

bool selected(const DownloadGroups& g, Group group)
{
    switch (group) {
    case Settings:
        return g.settings;
    case Calibration:
        return g.calibration;
    case Serial:
        return g.serial;
    case Counters:
        return g.counters;
    case IOMap:
        return g.ioMap;
    case GroupCount:
        break;
    }
    return false;
}

// This only ever sets a flag; verified_ is cleared as a whole in start.
void setSelected(DownloadGroups& g, Group group)
{
    switch (group) {
    case Settings:
        g.settings = true;
        break;
    case Calibration:
        g.calibration = true;
        break;
    case Serial:
        g.serial = true;
        break;
    case Counters:
        g.counters = true;
        break;
    case IOMap:
        g.ioMap = true;
        break;
    case GroupCount:
        break;
    }
}

// The request that makes the relay report a group again.
char requestOf(Group group)
{
    // The serial number comes with the calibration report, so both groups share one request; the
    // default case covers the I/O map.
    switch (group) {
    case Settings:
        return proto::ReqSettings;
    case Calibration:
    case Serial:
        return proto::ReqCalibration;
    case Counters:
        return proto::ReqLastFaults;
    default:
        return proto::ReqIOMap;
    }
}

// The relay's value that frame `frame` is checked against, as its data object holds it.
QString relayValue(const zkfront::MainState& st, int frame)
{
    // Most values come straight from the data objects as text. The option bytes are rebuilt in
    // frame form from the relay's bits, and the map is the write character plus the received map,
    // so frames 12, 13 and 25 compare with the frames sent.
    const auto& s = st.Settings;
    const auto& c = st.Calib;
    const auto& f = st.Faults;
    switch (frame) {
    case 0:
        return s.MaxLoadSetting();
    case 1:
        return s.LineVoltage();
    case 2:
        return s.ThermalCurveClass();
    case 3:
        return s.MinLoadSetting();
    case 4:
        return s.MinLoadTripDelay();
    case 5:
        return s.MinLoadResetDelay();
    case 6:
        return s.UnbalTripLevel();
    case 7:
        return s.UnbalTripDelay();
    case 8:
        return s.ELTripLevel();
    case 9:
        return s.ELTripDelay();
    case 10:
        return s.PTCTripLevel();
    case 11:
        return s.PTCTripDelay();
    case 12:
        return QLatin1Char('N') + IntTo3ByteStr(IntOf(s.OptionBits1()));
    case 13:
        return QLatin1Char('O') + IntTo3ByteStr(IntOf(s.OptionBits2()));
    case 14:
        return c.RelayModel();
    case 15:
        return c.IRedFactor();
    case 16:
        return c.IWhiteFactor();
    case 17:
        return c.IBlueFactor();
    case 18:
        return c.ELGradient();
    case 19:
        return c.VFactor();
    case 20:
        return c.PTCRef();
    case 21:
        return c.SerialNo();
    case 22:
        return f.RunHours();
    case 23:
        return f.TripFaults();
    case 24:
        return f.StartUps();
    default:
        return QLatin1Char(proto::IOMapWrite) + st.IOMapReceived;
    }
}

} // namespace

// One line of the step table: the frame sent (and checked), the step that follows a check
// that holds, and whether the serial number is compared as numbers. The read request comes
// from the frame's group. A line without a frame only moves on.
struct RecordDownload::Line {
    // A frame of -1 means the line sends nothing, and tick only moves on to next.
    int frame = -1;
    // The default next step means a line with nothing to serve ends the download.
    int next = DownloadDone;
    bool asIntegers = false; // the serial number at step 21
};

RecordDownload::RecordDownload(zkfront::MainState& state, zkfront::TComps& comps, QTimer& txTimer,
                               std::function<DownloadGroups()> chosen, QObject* parent)
    : QObject(parent), state_(state), comps_(comps), txTimer_(txTimer), chosen_(std::move(chosen))
{
    // The tick interval is set once here; start and the endings only start and stop the timer.
    txTimer_.setInterval(DownloadTickMs);
    // Every linkAlive counts as a reply, whether or not a download is running; tick compares the
    // count with its value at the start of the step to tell silence from a wrong answer.
    connect(&comps_, &zkfront::TComps::linkAlive, this, [this] { ++replies_; });
}

DownloadGroups RecordDownload::groupsNow() const
{
    // A box ticked after the start adds nothing: its frames were never built.
    const DownloadGroups now = chosen_();
    // The result is the intersection of the boxes ticked now with the groups built at the start,
    // so unticking a group during the run drops it.
    DownloadGroups g;
    g.settings = now.settings && built_.settings;
    g.calibration = now.calibration && built_.calibration;
    g.serial = now.serial && built_.serial;
    g.counters = now.counters && built_.counters;
    g.ioMap = now.ioMap && built_.ioMap;
    return g;
}

RecordDownload::Line RecordDownload::lineFor(int step) const
{
    // Group entry steps serve the first group still selected, from theirs on.
    struct Entry {
        Group group;
        int frame;
    };
    // Takes the first candidate group still selected; when none is, the empty line has no frame
    // and leads to DownloadDone.
    auto entry = [this](int step, std::initializer_list<Entry> candidates) {
        const DownloadGroups now = groupsNow();
        for (const Entry& e : candidates) {
            if (!selected(now, e.group))
                continue;
            Line line;
            line.frame = e.frame;
            // A line serving its own group moves on within it; one serving a later group
            // leads to that group's own first step, which checks the frame again.
            const bool own = groupOfStep(step) == e.group;
            // Example: with settings and the I/O map chosen, step 14 finds only IOMap, so it sends
            // frame 25; once that holds it goes to step 25, which sends and checks the frame once
            // more before DownloadDone.
            line.next = own ? step + 1 : e.frame;
            // Numbers are compared as integers only when step 21 serves its own serial number.
            line.asIntegers = step == 21 && e.group == Serial;
            return line;
        }
        return Line{};
    };
    switch (step) {
    case 14:
        return entry(step, {{Calibration, 14}, {Serial, 21}, {Counters, 22}, {IOMap, 25}});
    case 21:
        return entry(step, {{Serial, 21}, {Counters, 22}, {IOMap, 25}});
    case 22:
        return entry(step, {{Counters, 22}, {IOMap, 25}});
    case 25:
        return entry(step, {{IOMap, 25}});
    default:
        // Every other step sends its own frame and goes on to the next whether or not its group is
        // still selected; only the four entry steps consult the selection.
        return Line{step, step + 1, false};
    }
}

void RecordDownload::start(const RelayRecord& record)
{
    // Nothing chosen or a record refused: nothing stopped, nothing sent; a download already
    // running goes on.
    const DownloadGroups groups = chosen_();
    // A failed start sets end_ only when no download is running, so a running one keeps its own
    // end state while the warning still shows.
    if (!groups.any()) {
        if (!running_)
            end_ = DownloadEnd::NoGroup;
        suite::Dialogs::warn(QLatin1String(NoGroupSelectedText));
        return;
    }
    const QList<DownloadRefusal> refusals = checkDownload(record, groups);
    if (!refusals.isEmpty()) {
        if (!running_)
            end_ = DownloadEnd::Refused;
        suite::Dialogs::error(refusalMessage(refusals));
        return;
    }

    // A download replacing one still running finds the timers stopped by that one.
    if (!running_)
        linkBefore_ = {comps_.Timer1->isActive(), comps_.Timer2->isActive(),
                       comps_.Timer5->isActive()};
    // The link's three timers and the download timer stop before the first frame; restoreLink
    // later puts the three back as linkBefore_ recorded them.
    comps_.Timer1->stop();
    comps_.Timer2->stop();
    comps_.Timer5->stop();
    txTimer_.stop();
    // Progress runs from 0 to DownloadDone and offers a Cancel button.
    progress_ = DownloadProgress{QString::fromLatin1(DownloadingText), DownloadDone, 0,
                                 DownloadProgress::Button::Cancel, true};
    emit progressChanged();

    record_ = record;
    built_ = groups;
    // Verification starts over even when this start replaces a running download.
    verified_ = {};
    frames_ = buildDownloadFrames(record, groups);
    running_ = true;
    end_ = DownloadEnd::None;
    // The tick and reply counters restart at 0, so the first step gets its full
    // DownloadStepTickLimit.
    ticks_ = 0;
    stepTicks_ = 0;
    replies_ = 0;
    stepReplies_ = 0;
    servedGroup_ = -1;

    suite::SerialLink* port = comps_.port();
    // The larger output size is set only around the first write and restored right after it.
    if (port)
        port->setOutputSize(DownloadOutputSize);
    // The first chosen group (there is one) in the order of the steps.
    Group firstGroup = IOMap;
    // groups.any() held above, so some group is found; IOMap is only the loop's starting value.
    for (Group g : {Settings, Calibration, Serial, Counters, IOMap}) {
        if (selected(groups, g)) {
            firstGroup = g;
            break;
        }
    }
    const int first = FirstStep[firstGroup];
    servedGroup_ = firstGroup;
    // The step is set directly rather than through setStep, because the counters were already
    // reset above.
    state_.DownloadStep = first;
    // With no open port nothing is written, but the timer still starts, so tick counts the closed
    // port up to the limit and stops with PortClosed; a failed write has already stopped the run
    // and leaves the timer off.
    const bool sent = !(port && port->isOpen()) || write(frames_[first]);
    if (sent)
        txTimer_.start();
    if (port)
        port->setOutputSize(NormalOutputSize);
}

void RecordDownload::tick()
{
    if (!running_)
        return;
    ++ticks_;
    const int s = state_.DownloadStep;
    // Completion comes one tick after the step reaches DownloadDone, not on the tick that verified
    // the last frame.
    if (s >= DownloadDone) {
        complete();
        return;
    }
    const Line line = lineFor(s);
    // Step 0 is where the progress starts, so only later steps update the position.
    if (s != 0)
        setPosition(s);
    // A line with no frame moves on without writing or counting a tick; the next tick serves the
    // step it leads to.
    if (line.frame < 0) {
        setStep(line.next);
        return;
    }
    // servedGroup_ follows the frame actually sent, so an entry step serving a later group reports
    // that group in where().
    servedGroup_ = groupOfFrame(line.frame);

    suite::SerialLink* port = comps_.port();
    if (!port || !port->isOpen()) {
        // Nothing is written to a closed port; the run stops after DownloadStepTickLimit ticks on
        // this step.
        if (++stepTicks_ >= DownloadStepTickLimit)
            stop(DownloadEnd::PortClosed, QStringLiteral("the com port is not open"));
        return;
    }
    // The frame is written again on every tick of the step until it verifies; a failed write has
    // already stopped the run.
    if (!write(frames_[line.frame]))
        return;

    const QString field = QLatin1String(FrameFields[line.frame]);
    // The relay's value is whatever the data objects last took from a report, in answer to the
    // request sent at the end of an earlier tick.
    QString relay = relayValue(state_, line.frame);
    // The data objects write real values with the user's decimal separator, the record table
    // keeps numbers with a point.
    const std::optional<int> index = fieldIndex(field);
    // Only fields that the record table knows as numbers are converted; under a comma locale "2,5"
    // becomes "2.5".
    if (index && fieldKind(*index) == Kind::Number)
        relay.replace(QLocale().decimalPoint(), QLatin1String("."));
    const bool checkedAsFrame = line.frame == 12 || line.frame == 13 || line.frame == 25;
    const QString wanted = checkedAsFrame ? frames_[line.frame] : record_.text(field);
    // Other fields compare as exact text, so the record's spelling must match the relay's report.
    bool holds = relay == wanted;
    if (line.asIntegers) {
        // A serial number that is no whole number matches nothing.
        int a = 0;
        int b = 0;
        holds = zkfront::ParseInt(relay, a) && zkfront::ParseInt(wanted, b) && a == b;
    }

    if (holds) {
        const Group group = groupOfFrame(line.frame);
        // A group counts as verified only when its last step holds on a step of its own. At step
        // 14 serving the I/O map, next is 25, still the I/O map, so nothing is marked until step
        // 25 leads to DownloadDone.
        const bool leavesGroup = line.next == DownloadDone || groupOfStep(line.next) != group;
        if (leavesGroup && groupOfStep(s) == group)
            setSelected(verified_, group);
        setStep(line.next);
    } else if (++stepTicks_ >= DownloadStepTickLimit) {
        // No linkAlive since the step began means silence; replies that still did not match mean a
        // wrong value, and the message then gives both texts.
        if (replies_ == stepReplies_)
            stop(DownloadEnd::NoAnswer, QStringLiteral("the relay did not answer"));
        else
            stop(
                DownloadEnd::NotVerified,
                QStringLiteral("%1 did not verify: record %2, relay %3").arg(field, wanted, relay));
        return;
    }
    // Every tick that gets here, matched or not, asks the relay to report the frame's group, so
    // the next comparison sees a fresh report.
    write(QString(QLatin1Char(requestOf(groupOfFrame(line.frame)))));
}

void RecordDownload::cancel()
{
    if (!running_)
        return;
    // The position is taken before anything changes; cancelling neither sends anything nor undoes
    // frames already written.
    const QString at = where();
    txTimer_.stop();
    running_ = false;
    end_ = DownloadEnd::Cancelled;
    progress_.shown = false;
    emit progressChanged();
    restoreLink();
    suite::Dialogs::inform(
        QStringLiteral("Download cancelled %1\nThe relay may be partly written.").arg(at));
}

bool RecordDownload::write(const QString& text)
{
    try {
        // Converts the frame to Latin-1 before writing; every caller has checked that the port
        // exists and is open.
        comps_.port()->write(text.toLatin1());
        return true;
    } catch (const std::exception& e) {
        // An exception from the port ends the download through stop, and callers see false and
        // return at once.
        stop(DownloadEnd::WriteFailed, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void RecordDownload::setStep(int step)
{
    // The per-step tick count and reply mark reset only when the step really changes, so staying
    // on a step keeps counting toward the limit.
    if (step != state_.DownloadStep) {
        stepTicks_ = 0;
        stepReplies_ = replies_;
    }
    state_.DownloadStep = step;
}

void RecordDownload::setPosition(int position)
{
    // Emits only on a change, so repeated ticks on one step send no signal.
    if (progress_.position == position)
        return;
    progress_.position = position;
    emit progressChanged();
}

void RecordDownload::complete()
{
    // The progress stays shown with an Ok button, unlike stop and cancel, which hide it.
    txTimer_.stop();
    running_ = false;
    end_ = DownloadEnd::Done;
    progress_.position = DownloadDone;
    progress_.text = QString::fromLatin1(DownloadDoneText);
    progress_.button = DownloadProgress::Button::Ok;
    progress_.shown = true;
    emit progressChanged();
    restoreLink();
}

void RecordDownload::stop(DownloadEnd end, const QString& reason)
{
    // where() is read while the step and the verified groups still describe the point of the stop.
    const QString at = where();
    txTimer_.stop();
    running_ = false;
    end_ = end;
    progress_.shown = false;
    emit progressChanged();
    restoreLink();
    // A stop comes from a tick or a write on the line: its box is shown once that has returned.
    suite::Dialogs::post(QStringLiteral("Download stopped: %1.\nStopped %2").arg(reason, at),
                         suite::Icon::Error);
}

void RecordDownload::restoreLink()
{
    // Each of the three timers goes back to running or stopped as recorded by the start that found
    // no download running.
    QTimer* const timers[3] = {comps_.Timer1, comps_.Timer2, comps_.Timer5};
    for (size_t i = 0; i < 3; ++i) {
        if (linkBefore_[i])
            timers[i]->start();
        else
            timers[i]->stop();
    }
}

QString RecordDownload::where() const
{
    QStringList done;
    for (Group g : {Settings, Calibration, Serial, Counters, IOMap})
        if (selected(verified_, g))
            done << QLatin1String(GroupNames[g]);
    // Before any group is served, servedGroup_ is -1 and the text names the start; a later result
    // reads like "at I/O map, step 25. Verified: settings.".
    const QString group =
        servedGroup_ >= 0 ? QLatin1String(GroupNames[servedGroup_]) : QStringLiteral("the start");
    return QStringLiteral("at %1, step %2. Verified: %3.")
        .arg(group)
        .arg(state_.DownloadStep)
        .arg(done.isEmpty() ? QStringLiteral("none") : done.join(QStringLiteral(", ")));
}

} // namespace records
