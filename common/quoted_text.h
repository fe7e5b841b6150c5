// How a message quotes a piece of the input it refuses: a file line, a cell or a typed value can
// be megabytes long or hold control characters, and a box must stay readable.
#pragma once

#include <QString>

namespace suite {

// A message quotes at most this much of what it refuses, then "…".
inline constexpr int MaxQuoted = 40;

// `text` as a message quotes it: cut to MaxQuoted characters, control characters other than TAB
// (a NUL among them) shown as U+FFFD.
inline QString quoted(const QString& text)
{
    QString q = text.size() <= MaxQuoted ? text : text.left(MaxQuoted) + QChar(0x2026);
    for (QChar& c : q)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
            c = QChar(QChar::ReplacementCharacter);
    return q;
}

} // namespace suite
