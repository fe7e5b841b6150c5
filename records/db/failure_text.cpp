#include "relay_database.h"

#include "checked_file.h"

#include <sqlite3.h>

#include <cerrno>

namespace records {

QString failureText(const QString& file, int code, const QString& engineText, int systemError)
{
    // SQLite keeps the system's reason of the last I/O failure it met: it belongs to this
    // failure only when this is one. A full disk met while making the write-ahead log or its
    // index reads as an I/O failure.
    const int primary = code & 0xFF;
    const int reason = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ? systemError : 0;
    switch (reason == ENOSPC ? SQLITE_FULL : primary) {
    case SQLITE_BUSY:
        // Another connection's lock that the busy time-out did not outlast; the engine's own
        // "database is locked" does not say that nothing was stored.
        return QLatin1String(AnotherProgramWritingText);
    case SQLITE_FULL:
        return QStringLiteral("The record database \"%1\" cannot be written: the disk that holds "
                              "it is full. Nothing was stored.")
            .arg(file);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        // The system's reason says more than the engine's "disk I/O error".
        return QStringLiteral("The record database \"%1\" cannot be read or written: %2. Nothing "
                              "was stored.")
            .arg(file, reason != 0 ? suite::systemReason(reason) : engineText);
    case SQLITE_NOTADB:
        return QStringLiteral("%1 is not a relay record database.").arg(file);
    default:
        return QStringLiteral("The record database \"%1\" failed: %2").arg(file, engineText);
    }
}

} // namespace records
