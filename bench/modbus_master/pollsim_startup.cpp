// PollSim's start-up with the "init.dat" of the current folder, its windows made as the program
// makes them (ui/pollsim_windows.h): the time from the start of main until the main window is
// first painted, the peak resident memory at that moment, the plot set-up grid's size and the
// boxes start-up showed (answered at once here, where the program waits for the user's OK).
// Prints one line and ends without tearing the windows down:
//   shown_ms=<ms> peak_mib=<MiB> grid=<columns>x<rows> boxes=<texts, "|" between>
// Usage: bench_pollsim_startup   (offscreen, in the folder of the init.dat; see
//        bench/pollsim_startup.sh)
#include "process_memory.h"
#include "scripted_dialogs.h"
#include "ui/pollsim_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdio>
#include <cstdlib>

using namespace pollsim;

namespace {

// Reports at the main window's first paint and ends the process there.
class FirstPaint : public QObject {
public:
    FirstPaint(const QElapsedTimer& clock, const PollSimWindows& windows,
               const suite::ScriptedDialogs& dialogs)
        : clock_(clock), windows_(windows), dialogs_(dialogs)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const double ms = double(clock_.nsecsElapsed()) / 1e6;
        const StringGrid* grid = windows_.form7.StringAlignGrid1;
        std::printf("shown_ms=%.1f peak_mib=%.1f grid=%dx%d boxes=%s\n", ms, peakMemoryMiB(),
                    grid->columnCount(), grid->rowCount(),
                    qPrintable(dialogs_.messages.join(u'|')));
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    const QElapsedTimer& clock_;
    const PollSimWindows& windows_;
    const suite::ScriptedDialogs& dialogs_;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PollSim"));
    suite::ScriptedDialogs dialogs;
    PollSimWindows windows;
    FirstPaint watch(clock, windows, dialogs);
    windows.form1.installEventFilter(&watch);
    windows.form1.show();
    return QApplication::exec();
}
