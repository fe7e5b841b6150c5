/*
 * Turns the bytes of a poll configuration file into lines, and the lines into blocks.
 * configLines() refuses bytes holding NUL and reads Rich Text through rtfToText(); other bytes are
 * decoded as UTF-8 or Windows-1252, and the text is then split. readBlocks() walks the lines five
 * at a time after the header, and configToRtf() writes lines back through textToRtf().
 */
#include "poll_config.h"

#include "int_text.h"
#include "multi_poll.h"
#include "rtf.h"
#include "windows1252.h"


namespace pollsim {

namespace {

// Lines end at CR LF, LF or CR. One pass: replacing CR LF in place first moves the rest of the
// text for every line, seconds for a file of many short lines.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        // Example: "a", CR LF, "b", CR, CR, "c" gives a, b, an empty line and c, since CR LF
        // counts as one break.
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A text ending in a break has start == n here, so no empty last line is added.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace

QString notAConfigFile(const QString& why)
{
    return QStringLiteral("The file is not a poll configuration file: %1.").arg(why);
}

QStringList configLines(const QByteArray& bytes)
{
    // Text holds no NUL; UTF-16 holds one in every character of plain ASCII.
    if (bytes.contains('\0')) {
        // A byte order mark tells UTF-16 apart from other bytes holding NUL; only the message
        // differs.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            throw Refusal(notAConfigFile(QStringLiteral("it is UTF-16 text, not ANSI or UTF-8")));
        throw Refusal(notAConfigFile(QStringLiteral("it holds NUL bytes, so it is no text")));
    }
    try {
        // rtfToText gives no value when the bytes do not start as Rich Text, and then they are
        // read as plain text.
        if (const auto rich = rtfToText(bytes))
            return splitLines(*rich);
    } catch (const RtfBroken& e) {
        throw Refusal(notAConfigFile(e.text()));
    }
    return splitLines(suite::decodeUtf8OrWindows1252(bytes));
}

QByteArray configToRtf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return textToRtf(text);
}

QString readBlocks(const QStringList& lines, const std::function<void(const ConfigBlock&)>& plan)
{
    // Lines are counted from 1 in messages, as an editor shows them.
    const auto number = [&lines](int i) {
        const QString line = lines.value(i);
        if (line.size() > MaxNumberLine)
            throw Refusal(notAConfigFile(QStringLiteral("line %1 holds %2 characters where a "
                                                        "number belongs")
                                             .arg(i + 1)
                                             .arg(line.size())));
        return toInt(line);
    };
    const int blocks = (int(lines.size()) - 1) / 5;
    try {
        for (int k = 0; k <= blocks; ++k) {
            const int first = 5 * k + 1;
            ConfigBlock b;
            b.address = number(first);
            if (b.address < 1 || b.address > MultiPoll::Slaves)
                return QStringLiteral("Line %1: slave address %2 is outside 1 to 247.")
                    .arg(first + 1)
                    .arg(b.address);
            b.function = number(first + 1);
            if (b.function < 0 || b.function > 3)
                return QStringLiteral("Line %1: function index %2 is outside 0 to 3.")
                    .arg(first + 2)
                    .arg(b.function);
            b.start = number(first + 2);
            b.count = number(first + 3);
            if (b.count < 1 || b.count > MultiPoll::BufferSize)
                return QStringLiteral("Line %1: count %2 is outside 1 to %3.")
                    .arg(first + 4)
                    .arg(b.count)
                    .arg(MultiPoll::BufferSize);
            plan(b);
        }
    } catch (const Refusal& e) {
        return e.text();
    }
    return {};
}

} // namespace pollsim
