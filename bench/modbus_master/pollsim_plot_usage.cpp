// The trend plot under a steady feed: ten channels get a point every 100 ms (one multi-poll
// answer of ten values) for the given minutes. Prints, once a minute, the CPU used in that
// minute (percent of one core) and the resident memory, so a flat memory line after the first
// five minutes shows that old points go.
// Usage: bench_pollsim_plot_usage [minutes]   (default 10; run under Xvfb or offscreen)
#include "ui/form6.h"

#include <QApplication>
#include <QFile>
#include <QLineSeries>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

using namespace pollsim;

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    TForm6 plot;
    for (int n = 1; n <= PlotChannels; ++n)
        plot.switchChannel(n, true, QStringLiteral("Value %1").arg(n), QStringLiteral("5"),
                           QString::number(n));
    plot.show();

    std::array<qint16, PlotChannels> answer{};
    qint64 tick = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        for (int i = 0; i < PlotChannels; ++i)
            answer[size_t(i)] = qint16(50 + 40 * std::sin(double(tick) / 50 + i) + 10 * i);
        ++tick;
        plot.feed(5, answer);
    });
    feed.start(100);

    int minute = 0;
    double lastCpu = cpuSeconds();
    std::printf("minute  cpu%%   rss MiB  points/channel\n");
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const double cpu = cpuSeconds();
        ++minute;
        std::printf("%6d  %5.2f  %7.1f  %d\n", minute, 100 * (cpu - lastCpu) / 60,
                    double(rssKiB()) / 1024, int(plot.channel(1)->count()));
        std::fflush(stdout);
        lastCpu = cpu;
        if (minute >= minutes)
            QApplication::quit();
    });
    report.start(60'000);
    return QApplication::exec();
}
