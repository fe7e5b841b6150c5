// The sqlite3 shell's own .import of a CSV file into a new database file: the yardstick the
// import and migration benchmarks are read beside.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Imports `csv` into table Relay10 of the new file `database`; the shell's complaint, or empty
// when it imported.
inline QString sqliteShellImport(const QString& csv, const QString& database)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return QStringLiteral("sqlite3 shell not installed");
    QProcess p;
    p.start(shell, {database});
    p.write(QStringLiteral(".mode csv\n.import '%1' Relay10\n").arg(csv).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}
