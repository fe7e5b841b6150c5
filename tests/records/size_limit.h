// A file write under a per-file size limit, in a child process so that the limit does not
// touch the test runner. Used from a death test: the child ends with 0 when the write failed
// with an ExportError (its reason printed as "reason: ..."), the earlier file at that name is
// as it was, and no other file is left beside it.
#pragma once

#include "logic/export_format.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include <sys/resource.h>

namespace records::test {

[[noreturn]] inline void writeUnderSizeLimit(const QString& name, rlim_t bytes,
                                             const std::function<void(const QString&)>& write)
{
    bool held = true;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray earlier = "earlier file";
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write(earlier) != earlier.size())
            _exit(2);
        old.close();

        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            write(path);
            std::fprintf(stderr, "the write reported success\n");
            held = false;
        } catch (const ExportError& e) {
            std::fprintf(stderr, "reason: %s\n", e.reason().toLocal8Bit().constData());
        }
        if (!old.open(QIODevice::ReadOnly) || old.readAll() != earlier) {
            std::fprintf(stderr, "the earlier file was replaced\n");
            held = false;
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (left.size() != 1) {
            std::fprintf(stderr, "files left: %s\n", qPrintable(left.join(u' ')));
            held = false;
        }
    }
    std::fflush(stderr);
    _exit(held ? 0 : 1);
}

} // namespace records::test
