// The record download's step machine: "Download" checks the record, stops the poll, the
// watchdog and the display refresh, builds the frames and sends the first; then every 300 ms
// tick resends the current frame, compares the relay's reported value with the record, and
// asks the relay for the group again, until every selected group has verified.
//
// What it adds to the plain step table, for a relay that must not be left half-programmed
// without the user knowing:
//  - a click with no group chosen says so and sends nothing;
//  - a record with a value that would go out malformed or out of range is refused whole;
//  - Cancel (or closing the progress window) stops at once and says where;
//  - a step whose check has not held after 20 ticks stops the download with the field, the
//    record's value and the relay's (or says that the relay did not answer, or that the port
//    is not open);
//  - the checks compare with the record as it was at the click, whatever the window shows.
// Every stop, a cancel and the completion put the three link timers back as they were at the
// click.
#pragma once

#include "download_frames.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QTimer;

namespace zkfront {
struct MainState;
class TComps;
} // namespace zkfront

namespace records {

inline constexpr const char* DownloadingText = "Downloading Record....";
inline constexpr const char* DownloadDoneText = "Downloading Record.... Done.";
inline constexpr const char* NoGroupSelectedText =
    "No group is selected for download. Nothing was sent to the relay.\n"
    "Choose the groups to download in the download options (\"Options\").";
inline constexpr int DownloadTickMs = 300;
// Ticks a step may take before its check must have held (6 s).
inline constexpr int DownloadStepTickLimit = 20;
// The port's output buffer while the first frame goes out, and after.
inline constexpr int DownloadOutputSize = 110;
inline constexpr int NormalOutputSize = 40;

// What the progress window shows.
struct DownloadProgress {
    enum class Button { Cancel, Ok };
    QString text;
    int maximum = DownloadDone;
    int position = 0;
    Button button = Button::Cancel;
    bool shown = false;
};

// Where a download ended.
enum class DownloadEnd {
    None,
    Done,
    NoGroup,
    Refused,
    Cancelled,
    NotVerified,
    NoAnswer,
    PortClosed,
    WriteFailed
};

class RecordDownload : public QObject {
    Q_OBJECT
public:
    // `state`: DownloadStep and the data objects the relay's replies land in. `comps`: the link
    // timers and the port. `txTimer`: the 300 ms step timer, whose ticks call tick().
    // `chosen`: the groups the user has chosen in the download options dialog, read when
    // called (at the click and at each group's entry step).
    RecordDownload(zkfront::MainState& state, zkfront::TComps& comps, QTimer& txTimer,
                   std::function<DownloadGroups()> chosen, QObject* parent = nullptr);

    // "Download" on `record`. A download in progress is replaced by the new one.
    void start(const RelayRecord& record);
    // One tick of TxTimer.
    void tick();
    // Cancel, the progress window closed or the database window closed: stop now and say where,
    // which groups verified and that the relay may be partly written.
    void cancel();

    bool running() const { return running_; }
    const DownloadProgress& progress() const { return progress_; }
    const DownloadFrames& frames() const { return frames_; }
    // The groups the download in progress (or the last one) writes.
    DownloadGroups groups() const { return built_; }
    // Groups whose last check has held.
    DownloadGroups verified() const { return verified_; }
    // Ticks handled since the last start, the completing tick included.
    int ticks() const { return ticks_; }
    DownloadEnd lastEnd() const { return end_; }

signals:
    void progressChanged();

private:
    struct Line;
    Line lineFor(int step) const;
    DownloadGroups groupsNow() const;
    bool write(const QString& text);
    void setStep(int step);
    void setPosition(int position);
    void complete();
    void stop(DownloadEnd end, const QString& reason);
    void restoreLink();
    QString where() const;

    zkfront::MainState& state_;
    zkfront::TComps& comps_;
    QTimer& txTimer_;
    std::function<DownloadGroups()> chosen_;

    RelayRecord record_; // as it was at the click
    DownloadFrames frames_;
    DownloadGroups built_;
    DownloadGroups verified_;
    DownloadProgress progress_;
    bool running_ = false;
    int ticks_ = 0;
    int stepTicks_ = 0;    // ticks at the current step
    int replies_ = 0;      // reply groups received since the start
    int stepReplies_ = 0;  // replies_ when the current step began
    int servedGroup_ = -1; // the group the last tick served
    // Poll scheduler, watchdog and display refresh: on at the click?
    std::array<bool, 3> linkBefore_{};
    DownloadEnd end_ = DownloadEnd::None;
};

} // namespace records
