// relay_sim: plays a relay with its fieldbus module on a pseudo-terminal or a tty.
//
//   relay_sim [--device PATH] [--silent] [--no-eot] [--noise P] [--seed N] [--log]
//             [--boot-loader]
//
// First line on stdout: the device the PC should open. Then one command per line on stdin:
// "silent on|off", "eot on|off", "noise P", "seed N", "set WRITE" (take a write command as if
// the PC had sent it, e.g. "set B050"), "module-request", "quit"; each is
// confirmed on stdout with "ok <command>" or refused with "error: ...".
#include "boot_loader.h"
#include "relay_simulator.h"
#include "sim_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

using relaysim::printLine;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("relay_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Relay simulator. Prints the device to open, then serves it. Commands "
                       "on stdin: silent on|off, eot on|off, noise P, seed N, set WRITE, "
                       "module-request, quit."));
    parser.addHelpOption();
    const QCommandLineOption deviceOpt(QStringLiteral("device"),
                                       QStringLiteral("Serve this tty instead of a new pty."),
                                       QStringLiteral("path"));
    const QCommandLineOption silentOpt(QStringLiteral("silent"), QStringLiteral("Answer nothing."));
    const QCommandLineOption noEotOpt(QStringLiteral("no-eot"),
                                      QStringLiteral("Drop the EOT of reply groups."));
    const QCommandLineOption noiseOpt(QStringLiteral("noise"),
                                      QStringLiteral("Replace each sent byte with chance P."),
                                      QStringLiteral("P"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Seed of the noise generator."),
                                     QStringLiteral("N"));
    const QCommandLineOption logOpt(QStringLiteral("log"),
                                    QStringLiteral("One line per received message on stderr."));
    const QCommandLineOption bootOpt(
        QStringLiteral("boot-loader"),
        QStringLiteral("\"+\" starts the boot loader (commands: boot script N answers, boot "
                       "silent-from N, boot prompt-after N, boot report, boot reset)."));
    parser.addOptions({deviceOpt, silentOpt, noEotOpt, noiseOpt, seedOpt, logOpt, bootOpt});
    parser.process(app);

    relaysim::RelaySimulator sim;
    sim.setSilent(parser.isSet(silentOpt));
    sim.setNoEot(parser.isSet(noEotOpt));
    if (parser.isSet(noiseOpt)) {
        bool ok = false;
        const double p = parser.value(noiseOpt).toDouble(&ok);
        if (!ok || !sim.setNoise(p)) {
            printLine(stderr, QStringLiteral("relay_sim: --noise takes a number from 0 to 1"));
            return 2;
        }
    }
    if (parser.isSet(seedOpt)) {
        bool ok = false;
        const uint seed = parser.value(seedOpt).toUInt(&ok);
        if (!ok) {
            printLine(stderr, QStringLiteral("relay_sim: --seed takes a whole number"));
            return 2;
        }
        sim.seedNoise(seed);
    }
    if (parser.isSet(logOpt))
        sim.setLogSink([](const QString& line) { printLine(stderr, line); });

    relaysim::SimLine line;
    if (!line.openAndAnnounce(parser.value(deviceOpt), QStringLiteral("relay_sim")))
        return 1;

    const bool bootMode = parser.isSet(bootOpt);
    relaysim::BootLoader boot;
    QTimer startSignal;
    startSignal.setSingleShot(true);
    QObject::connect(&startSignal, &QTimer::timeout, &line, [&] {
        line.send(boot.startSignal());
        if (boot.awaitingStart())
            startSignal.start(1000);
    });
    QObject::connect(&line, &relaysim::SimLine::received, &line,
                     [&](const QByteArray& bytes) {
                         line.send(bootMode ? boot.route(bytes, sim) : sim.feed(bytes));
                         // The receiver's start signal: first a little after "SEND:", so it
                         // does not share a read with it, then once a second until a block.
                         if (boot.awaitingStart() && !startSignal.isActive())
                             startSignal.start(200);
                     });

    relaysim::StdinCommands commands([&](const QString& command) {
        const relaysim::CommandResult result =
            bootMode && command.startsWith(QLatin1String("boot")) ? boot.executeCommand(command)
                                                                   : sim.executeCommand(command);
        line.send(result.output);
        if (!result.message.isEmpty())
            printLine(stdout, result.message);
        return !result.quit;
    });

    return app.exec();
}
