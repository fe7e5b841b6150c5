// ZkFront's processor use while the relay's fieldbus module repeats its address request at
// line speed. The main window is shown with its link engine on a pseudo-terminal; the relay
// and its module (the simulator's logic) run on the other end in a thread of their own, which
// sends the module's requests at the given rate and answers whatever ZkFront asks.
//
//   zkfront_fieldbus_cpu [seconds] [page] [requests per second]   (defaults: 20, 7, 480)
//
// Prints the CPU time of the program's own work (the relay thread's time taken off) as a
// percentage of one core over the measured seconds, after two seconds of settling.
#include "link/comps.h"
#include "paths.h"
#include "qt_serial_link.h"
#include "relay_simulator.h"
#include "scripted_dialogs.h"
#include "ui/main_window.h"
#include "ui/password_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double processCpu()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double threadCpu()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The relay with its module on the far end of the line.
class Relay {
public:
    explicit Relay(int requestsPerSecond) : rate_(requestsPerSecond) {}
    bool open()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0;
    }
    QByteArray device() const { return ::ptsname(master_); }
    void start()
    {
        thread_ = std::thread([this] { run(); });
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    ~Relay()
    {
        stop();
        if (master_ >= 0)
            ::close(master_);
    }

    std::atomic<double> cpu = 0; // this thread's processor time so far
    std::atomic<long> requests = 0;

private:
    void run()
    {
        relaysim::RelaySimulator relay;
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (!stop_) {
            // The module's requests as a line at this rate would carry them.
            const long due = long(double(clock.nsecsElapsed()) / 1e9 * rate_);
            for (; requests < due; ++requests)
                out += relay.moduleRequest();
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(master_, buf, sizeof buf)) > 0)
                    out += relay.feed(QByteArrayView(buf, n));
            }
            if (!out.isEmpty()) {
                const ssize_t w = ::write(master_, out.constData(), size_t(out.size()));
                if (w > 0)
                    out.remove(0, w);
            }
            cpu = threadCpu();
        }
    }

    double rate_;
    int master_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int measured = argc > 1 ? std::atoi(argv[1]) : 20;
    const int page = argc > 2 ? std::atoi(argv[2]) : 7;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 480;

    QTemporaryDir dir;
    suite::Paths::setProgramDir(dir.path());
    suite::Paths::setCurrentDir(dir.path());
    suite::ScriptedDialogs dialogs; // answers every box unseen: nothing may wait for a click
    Relay relay(rate);
    if (!relay.open()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    QFile ini(dir.filePath(QStringLiteral("ZkFront.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[ComPort]\r\nPort=" + relay.device() + "\r\n");
    ini.close();

    suite::QtSerialLink port;
    auto form = std::make_unique<zkfront::TForm1>(port);
    auto passwordDlg = std::make_unique<zkfront::TPasswordDlg>(
        form->state(), form->fixedCodes(), [&form] { return form->currentPage(); },
        [&form] { form->showPage(0); });
    form->setPasswordDlg(passwordDlg.get());
    auto comps = std::make_unique<zkfront::TComps>(form->state());
    comps->setPort(&port);
    form->setComps(comps.get());
    form->startUp();
    form->show();
    form->showPage(page);
    form->TabbedNotebook1Click();
    relay.start();

    const int settleMs = 2000;
    double cpu0 = 0;
    double relay0 = 0;
    long requests0 = 0;
    QTimer::singleShot(settleMs, [&] {
        cpu0 = processCpu();
        relay0 = relay.cpu;
        requests0 = relay.requests;
    });
    QTimer::singleShot(settleMs + measured * 1000, [] { QApplication::quit(); });
    QApplication::exec();
    const double own = (processCpu() - cpu0) - (relay.cpu - relay0);
    const long requests = relay.requests - requests0;
    relay.stop();
    std::printf("ZkFront on page %d, module requests at %d/s (%ld in %d s): CPU %.1f %% of one "
                "core%s\n",
                page, rate, requests, measured, 100.0 * own / measured,
                dialogs.messages.isEmpty() ? "" : " (boxes were shown)");
    comps.reset();
    passwordDlg.reset();
    form.reset();
    suite::Dialogs::install(nullptr);
    return 0;
}
