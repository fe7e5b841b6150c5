// The poll configuration file: a header line, then blocks of four lines (slave address 1 to 247,
// function index 0 to 3, start, count 1 to 92) with one separator line between blocks. The file
// may be Rich Text or plain text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace pollsim {

// The header the window keeps until a file is loaded.
inline const QString ConfigHeader = QStringLiteral("Modbus Master Config file");

// The text lines of a loaded file: read as Rich Text when it is Rich Text, else as plain text
// (UTF-8, or Windows-1252 when it is not valid UTF-8). A final line break ends the last line
// and does not start another. A file that cannot be one (UTF-16 or other bytes with NULs, broken
// Rich Text) is refused with a Refusal that says why.
QStringList configLines(const QByteArray& bytes);

// The message that refuses a file, `why` being a clause ("it is UTF-16 text").
QString notAConfigFile(const QString& why);

// The longest line that can hold a number of the file; a longer one is refused before it is
// read as a number or quoted.
inline constexpr int MaxNumberLine = 64;

// The kept lines as the Rich Text file "Save As" writes.
QByteArray configToRtf(const QStringList& lines);

struct ConfigBlock {
    int address = 0;
    int function = 0;
    int start = 0;
    int count = 0;
};

// Hands each block to `plan` in file order, up to the first bad one; returns the message for
// that one (the framework's conversion text for a line that is no whole number or is missing,
// a message naming the line for a value out of range or a line longer than any number) or an
// empty text when all were good.
QString readBlocks(const QStringList& lines, const std::function<void(const ConfigBlock&)>& plan);

} // namespace pollsim
