// Part of a test run as an ordinary user: root may write any file, so what the permissions
// refuse a user is seen only without root. Used from a death test: the child drops root for
// good (when the tests run as root), runs the body and ends with 0 when it held; otherwise the
// body says on stderr what went wrong and the child ends with 1.
#pragma once

#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <unistd.h>

namespace suite::test {

// "nobody": an ordinary user present on every system.
constexpr uid_t OrdinaryUser = 65534;
constexpr gid_t OrdinaryGroup = 65534;

// Gives `path` to the ordinary user, so that the child may write in a folder the test made.
inline bool giveToOrdinaryUser(const QString& path)
{
    return ::geteuid() != 0 ||
           ::chown(QFile::encodeName(path).constData(), OrdinaryUser, OrdinaryGroup) == 0;
}

[[noreturn]] inline void runAsOrdinaryUser(const std::function<bool()>& body)
{
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(OrdinaryGroup) != 0 ||
                             ::setuid(OrdinaryUser) != 0)) {
        std::fprintf(stderr, "root could not be dropped\n");
        _exit(2);
    }
    const bool held = body();
    std::fflush(stderr);
    _exit(held ? 0 : 1);
}

} // namespace suite::test
