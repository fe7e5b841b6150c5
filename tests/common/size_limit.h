// A file write under a per-file size limit, in a child process so that the limit does not
// touch the test runner. Used from a death test: the child ends with 0 when the write reported
// its failure, the earlier file at that name is as it was byte for byte, and no other file is
// left beside it; otherwise it says on stderr what went wrong and ends with 1.
#pragma once

#include "checked_file.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

#include <sys/resource.h>

namespace suite::test {

// Writes the file at the path it is given and returns the failure it reported to the user, or
// nullopt when it reported success. A WriteError it lets through counts as reported.
using ReportedWrite = std::function<std::optional<QString>(const QString& path)>;

[[noreturn]] inline void reportedWriteUnderSizeLimit(const QString& name, rlim_t bytes,
                                                     const ReportedWrite& write,
                                                     const QByteArray& earlier = "earlier file")
{
    bool held = true;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write(earlier) != earlier.size())
            _exit(2);
        old.close();

        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::optional<QString> reported;
        try {
            reported = write(path);
        } catch (const WriteError& e) {
            reported = e.reason();
        }
        if (reported) {
            std::fprintf(stderr, "reason: %s\n", reported->toLocal8Bit().constData());
        } else {
            std::fprintf(stderr, "the write reported success\n");
            held = false;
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

// The same for a write that reports its failure only by throwing WriteError.
[[noreturn]] inline void writeUnderSizeLimit(const QString& name, rlim_t bytes,
                                             const std::function<void(const QString&)>& write,
                                             const QByteArray& earlier = "earlier file")
{
    reportedWriteUnderSizeLimit(
        name, bytes,
        [&](const QString& path) -> std::optional<QString> {
            write(path);
            return std::nullopt;
        },
        earlier);
}

} // namespace suite::test
