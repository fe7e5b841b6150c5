// Memory figures of this process, as the system keeps them in /proc/self/status.
#pragma once

#include <QByteArray>
#include <QFile>

// The figure `key` ("VmRSS:" now, "VmHWM:" the peak so far) in MiB; -1 when it cannot be read.
inline double processMemoryMiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The peak resident memory so far, in MiB.
inline double peakMemoryMiB()
{
    return processMemoryMiB("VmHWM:");
}
