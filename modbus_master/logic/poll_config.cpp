#include "poll_config.h"

#include "int_text.h"
#include "multi_poll.h"
#include "rtf.h"

#include <QStringDecoder>

namespace pollsim {

namespace {

QStringList splitLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString plainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the files of older installations are Windows-1252, which the Rich Text
    // reader decodes for us from \'hh escapes.
    QByteArray escaped;
    escaped.reserve(bytes.size() * 4 + 16);
    escaped += "{\\rtf1 ";
    for (const char c : bytes) {
        if (c == '\\' || c == '{' || c == '}' || static_cast<unsigned char>(c) >= 0x80 ||
            c == '\n' || c == '\r') {
            escaped += "\\'" +
                       QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        } else {
            escaped += c;
        }
    }
    escaped += '}';
    return rtfToText(escaped).value_or(QString());
}

} // namespace

QStringList configLines(const QByteArray& bytes)
{
    if (const auto rich = rtfToText(bytes))
        return splitLines(*rich);
    return splitLines(plainText(bytes));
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
    const auto number = [&lines](int i) { return toInt(lines.value(i)); };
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
