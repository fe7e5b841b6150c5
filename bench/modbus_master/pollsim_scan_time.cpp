// A full scan of addresses 1 to 247 in the scan window, with its 50 ms tick, against pymodbus
// serving three slaves on a pty: prints the time the scan takes at each receive time-out given
// (default 50 and 300 ms) and the addresses it found.
// Usage: bench_pollsim_scan_time [timeout-ms ...]   (needs socat and python3-pymodbus)
#include "ui/form3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace pollsim;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<int> timeouts;
    for (int i = 1; i < argc; ++i)
        timeouts << atoi(argv[i]);
    if (timeouts.isEmpty())
        timeouts = {50, 300};

    QTemporaryDir dir;
    const QString line = dir.filePath(QStringLiteral("line"));
    QProcess slave;
    slave.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    slave.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(MODBUS_SLAVE_SCRIPT), QStringLiteral("--pty"), line,
                 QStringLiteral("--unit"), QStringLiteral("3"), QStringLiteral("--unit"),
                 QStringLiteral("27"), QStringLiteral("--unit"), QStringLiteral("200")});
    while (!slave.canReadLine())
        if (!slave.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the pymodbus slave did not start\n");
            return 1;
        }
    QThread::msleep(300);

    MasterControl control;
    control.setDevicePath(line);
    control.setPortOpen(true);
    if (!control.PortOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(line));
        return 1;
    }
    TForm3 form3(control);
    form3.show();
    for (int timeout : timeouts) {
        control.setRcvTimeout(timeout);
        form3.FormShow();
        QEventLoop loop;
        QObject::connect(form3.Start1, &QAction::changed, &loop, [&] {
            if (form3.Start1->text() == QStringLiteral("&Start"))
                loop.quit();
        });
        QElapsedTimer t;
        t.start();
        form3.Start1Click();
        loop.exec();
        QStringList found;
        for (int a = 1; a <= NetworkScan::LastAddress; ++a)
            if (form3.scan().SlaveIdTable[size_t(a)][0] > 0)
                found << QString::number(a);
        std::printf("receive time-out %4d ms: full scan of 247 addresses in %.1f s, found %s\n",
                    timeout, double(t.elapsed()) / 1000, qPrintable(found.join(' ')));
        std::fflush(stdout);
    }
    slave.terminate();
    slave.waitForFinished(3000);
    return 0;
}
