// module_sim: plays a fieldbus module's set-up side on a pseudo-terminal or a tty.
//
//   module_sim [--device PATH] [--address N] [--baud-code N] [--silent] [--no-eot]
//              [--split N] [--report-code N] [--log]
//
// First line on stdout: the device the PC should open. Then one command per line on stdin:
// "silent on|off", "eot on|off", "split N|off", "report-code N|off", "address N",
// "baud-code N", "state", "quit"; each is confirmed on stdout with "ok <command>" (or the
// state line) or refused with "error: ...".
#include "module_simulator.h"
#include "sim_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using relaysim::printLine;

// Gap between the pieces of a split answer, long enough for the PC to take each on its own.
constexpr int PieceGapMs = 40;

// Puts answers on the line, whole or in pieces a little apart.
class Sender {
public:
    explicit Sender(relaysim::SimLine& line) : line_(line)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { next(); });
    }

    void send(const QByteArray& bytes, int pieceSize)
    {
        if (pieceSize <= 0 && queue_.isEmpty()) {
            line_.send(bytes);
            return;
        }
        const int size = pieceSize > 0 ? pieceSize : int(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); i += size)
            queue_.append(bytes.mid(i, size));
        if (!timer_.isActive())
            next();
    }

private:
    void next()
    {
        if (queue_.isEmpty())
            return;
        line_.send(queue_.takeFirst());
        if (!queue_.isEmpty())
            timer_.start(PieceGapMs);
    }

    relaysim::SimLine& line_;
    QTimer timer_;
    QList<QByteArray> queue_;
};

bool intOption(const QCommandLineParser& parser, const QCommandLineOption& option,
               const std::function<bool(int)>& apply)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (ok && apply(value))
        return true;
    printLine(stderr, QStringLiteral("module_sim: bad value for --%1: %2")
                          .arg(option.names().constFirst(), parser.value(option)));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("module_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fieldbus module set-up simulator. Prints the device to open, then serves it. Commands "
        "on stdin: silent on|off, eot on|off, split N|off, report-code N|off, address N, "
        "baud-code N, state, quit."));
    parser.addHelpOption();
    const QCommandLineOption deviceOpt(QStringLiteral("device"),
                                       QStringLiteral("Serve this tty instead of a new pty."),
                                       QStringLiteral("path"));
    const QCommandLineOption addressOpt(QStringLiteral("address"),
                                        QStringLiteral("Unit address to start with (0..255)."),
                                        QStringLiteral("N"));
    const QCommandLineOption codeOpt(QStringLiteral("baud-code"),
                                     QStringLiteral("Baud code to start with (1..6)."),
                                     QStringLiteral("N"));
    const QCommandLineOption silentOpt(QStringLiteral("silent"), QStringLiteral("Answer nothing."));
    const QCommandLineOption noEotOpt(QStringLiteral("no-eot"),
                                      QStringLiteral("Leave the EOT off the answers."));
    const QCommandLineOption splitOpt(QStringLiteral("split"),
                                      QStringLiteral("Send answers in pieces of N bytes."),
                                      QStringLiteral("N"));
    const QCommandLineOption reportOpt(
        QStringLiteral("report-code"),
        QStringLiteral("Report this baud code (0..999) instead of the module's own."),
        QStringLiteral("N"));
    const QCommandLineOption logOpt(QStringLiteral("log"),
                                    QStringLiteral("One line per received message on stderr."));
    parser.addOptions(
        {deviceOpt, addressOpt, codeOpt, silentOpt, noEotOpt, splitOpt, reportOpt, logOpt});
    parser.process(app);

    modulesim::ModuleSimulator sim;
    sim.setSilent(parser.isSet(silentOpt));
    sim.setNoEot(parser.isSet(noEotOpt));
    if (!intOption(parser, addressOpt, [&](int v) { return sim.setUnitAddress(v); }) ||
        !intOption(parser, codeOpt, [&](int v) { return sim.setBaudCode(v); }) ||
        !intOption(parser, splitOpt, [&](int v) { return sim.setSplitSize(v); }) ||
        !intOption(parser, reportOpt, [&](int v) { return v >= 0 && sim.setReportedCode(v); }))
        return 2;
    if (parser.isSet(logOpt))
        sim.setLogSink([](const QString& line) { printLine(stderr, line); });

    relaysim::SimLine line;
    if (!line.openAndAnnounce(parser.value(deviceOpt), QStringLiteral("module_sim")))
        return 1;

    Sender sender(line);
    QObject::connect(&line, &relaysim::SimLine::received, &line, [&](const QByteArray& bytes) {
        sender.send(sim.feed(bytes), sim.splitSize());
    });

    relaysim::StdinCommands commands([&](const QString& command) {
        const modulesim::CommandResult result = sim.executeCommand(command);
        if (!result.message.isEmpty())
            printLine(stdout, result.message);
        return !result.quit;
    });

    return app.exec();
}
