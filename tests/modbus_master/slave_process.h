// The pymodbus slave script (tools/modbus_slave) on a socat pty pair of its own, for tests that
// play against an independent slave. Stops it (and its socat) when it goes.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pollsim {

struct SlaveProcess {
    QTemporaryDir dir;
    QProcess process;
    QString line; // the master's end of the pty pair

    SlaveProcess() = default;
    SlaveProcess(const SlaveProcess&) = delete;
    SlaveProcess& operator=(const SlaveProcess&) = delete;
    ~SlaveProcess() { stop(); }

    static QString script() { return QStringLiteral(MODBUS_SLAVE_SCRIPT); }
    // Empty when the slave can run here; else why not.
    static QString missing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            return QStringLiteral("socat is not installed");
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import pymodbus, serial")});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            return QStringLiteral("python3-pymodbus is not installed");
        return {};
    }

    // Starts the slave with `args` (units, mode...); true once its line is ready.
    bool start(const QStringList& args)
    {
        line = dir.filePath(QStringLiteral("line"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList{script(), QStringLiteral("--pty"), line} + args);
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return false;
        if (!process.readLine().startsWith("READY"))
            return false;
        return true;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

// The values the slave script serves (see its help).
inline int slaveCoil(int i)
{
    return i % 3 == 0 ? 1 : 0;
}
inline int slaveInput(int i)
{
    return i % 2 == 1 ? 1 : 0;
}
inline int slaveHolding(int unit, int i)
{
    return unit * 100 + i;
}
inline int slaveInputReg(int unit, int i)
{
    return unit * 100 + i + 7;
}

} // namespace pollsim
