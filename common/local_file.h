// Every file the suite reads (or appends to) by name is opened through here. Opening a named
// pipe waits until another program opens its other end, and a device may never end its data,
// so a name that stands for anything other than a regular file is refused at once with the
// reason; the open itself never waits either, so a pipe put in the file's place after the check
// cannot hold up the program.
#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace suite {

// Why `path` cannot be opened with `mode` when it names something other than a regular file
// (links followed), in the user's words for the caller to put after the file's name: "It is a
// named pipe, not a file that can be read."; empty for a regular file or nothing at all.
QString notAFileReason(const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Opens `file` (its name set) with `mode`: ReadOnly, ReadWrite, or WriteOnly with Append, Text
// as wished. A file that a write mode does not find is made. Returns an empty text when the file
// is open, else why not: notAFileReason() or the system's reason. The file is handed to `file`
// as an open handle, so its fileName() is empty from then on: a caller that names the file
// keeps the name itself.
QString openLocalFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// For a file a program reads by itself (its settings, its data files): opens it as
// openLocalFile() does. A name that is not a regular file is told once per name, in a posted
// box, and is then read as a missing file is, so the program goes on with its defaults.
bool openOwnFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

} // namespace suite
