/*
 * Builds trend rows from the actual values and records them as CSV lines. trendRow maps one
 * TzkProsess snapshot onto the 15 channels. TrendLog::start opens the file for appending and gives
 * an empty file its header, and append writes and flushes each row. Any write failure closes the
 * file, so isActive turns false.
 */
#include "logic/trend_log.h"

#include "local_file.h"
#include "relay/conversions.h"

#include <QDir>
#include <QFileInfo>

namespace zkfront {

TrendRow trendRow(const TzkProsess& p)
{
    TrendRow row{};
    row[0] = IntOf(p.IRed());
    row[1] = IntOf(p.IWhite());
    row[2] = IntOf(p.IBlue());
    // Capacity arrives as what remains, and the plot shows what is used: 30 remaining gives 70.
    row[3] = 100 - IntOf(p.ThermalCapRemaining());
    const double raw = IntOf(p.VoltageRaw());
    // Both voltages come from the same raw reading, each with a factor of its own.
    row[4] = raw * 3.125;
    row[5] = raw * 5.469;
    // Input 5 comes first in the text, input 1 last.
    const QString inputs = p.DigitalInputs();
    for (int n = 1; n <= 5; ++n) {
        const qsizetype at = 5 - n;
        const bool on = at < inputs.size() && inputs[at] == QLatin1Char('1');
        // Input n plots 10n when on and 10n-9 when off, so DI3 gives 30 or 21; a text shorter than
        // five characters counts the missing inputs as off.
        row[5 + n] = on ? 10 * n : 10 * n - 9;
    }
    const int relays = IntOf(p.RelayStatus());
    for (int m = 1; m <= 4; ++m)
        row[10 + m] = (relays >> (m - 1)) & 1 ? 50 + 10 * m : 41 + 10 * m;
    return row;
}

QString logFilePath(const QString& logPath)
{
    QString path = logPath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

QString TrendLog::start(const QString& logPath)
{
    // Any earlier recording is closed first, so a failed start leaves recording off.
    stop();
    const QString path = logFilePath(logPath);
    if (path.isEmpty())
        return QStringLiteral("No log file is set: recording needs \"LogPath\" in section "
                              "\"PATH\" of ZkFront.ini.");
    QFileInfo info(path);
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    file_.setFileName(path);
    // path_ is set before the open, so later write errors can name the file.
    path_ = path;
    if (const QString why =
            suite::openLocalFile(file_, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        !why.isEmpty())
        return QStringLiteral("Can not open the log file %1: %2")
            .arg(QDir::toNativeSeparators(path), why);
    // Only a new or empty file gets the header; rows appended to an existing log go under its old
    // header.
    if (file_.size() == 0) {
        QByteArray header("Time");
        for (QLatin1StringView name : TrendChannelNames)
            header += ',' + QByteArray(name.data(), name.size());
        header += '\n';
        // A failed header write closes the file, so recording stays off.
        if (file_.write(header) != header.size() || !file_.flush()) {
            const QString why = file_.errorString();
            file_.close();
            return QStringLiteral("Can not write the log file %1: %2")
                .arg(QDir::toNativeSeparators(path), why);
        }
    }
    return {};
}

void TrendLog::stop()
{
    if (file_.isOpen())
        file_.close();
}

QString TrendLog::append(const QDateTime& at, const TrendRow& row)
{
    if (!file_.isOpen())
        return {};
    // The log is read by spreadsheets everywhere: a point for decimals whatever the locale.
    QByteArray line = at.toString(QLatin1StringView(TimeFormat)).toLatin1();
    for (double v : row)
        line += ',' + QByteArray::number(v, 'g', 10);
    line += '\n';
    if (file_.write(line) != line.size() || !file_.flush()) {
        const QString why = QStringLiteral("Recording stopped: can not write the log file "
                                           "%1: %2")
                                .arg(QDir::toNativeSeparators(path_), file_.errorString());
        file_.close();
        return why;
    }
    return {};
}

} // namespace zkfront
