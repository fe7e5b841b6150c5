#include "ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace suite {

namespace {

// The file as lines, with what is needed to write it back the way it came.
struct Content {
    QStringList lines;
    bool crlf = false;   // files written on Windows keep their CR LF line ends
    bool latin1 = false; // a file that is not valid UTF-8 is taken as Latin-1 and kept so
};

Content load(const QString& path)
{
    Content c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return c; // a missing or unreadable file reads as empty: every read gives its default
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
        c.latin1 = true;
    }
    c.crlf = text.contains(QLatin1String("\r\n"));
    c.lines = text.split(QLatin1Char('\n'));
    if (!c.lines.isEmpty() && c.lines.constLast().isEmpty())
        c.lines.removeLast(); // the final line end
    for (QString& line : c.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return c;
}

void save(const QString& path, const Content& c)
{
    const QString eol = c.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const QString& line : c.lines)
        text += line + eol;
    // QSaveFile writes a temporary file and renames it over the old one, so a failed write
    // leaves the old file whole rather than truncated.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw IniWriteError(path);
    const QByteArray bytes = c.latin1 ? text.toLatin1() : text.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw IniWriteError(path);
}

// "[Name]" -> Name; false for any other line.
bool sectionOf(const QString& line, QString& name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    name = t.mid(1, close - 1).trimmed();
    return true;
}

// "key=value" -> key, value (both trimmed); false for comments and other lines.
bool keyOf(const QString& line, QString& key, QString& value)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line of the first "[section]", or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (sectionOf(lines[i], name) && sameName(name, section.trimmed()))
            return i;
    return -1;
}

// The line after the last one of the section that begins at `header`.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    QString name;
    qsizetype i = header + 1;
    while (i < lines.size() && !sectionOf(lines[i], name))
        ++i;
    return i;
}

// Line of the first `key` in the section that begins at `header`, or -1.
qsizetype findKey(const QStringList& lines, qsizetype header, const QString& key)
{
    QString k, v;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (keyOf(lines[i], k, v) && sameName(k, key.trimmed()))
            return i;
    return -1;
}

bool lookUp(const QString& path, const QString& section, const QString& key, QString& value)
{
    const QStringList lines = load(path).lines;
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return false;
    const qsizetype at = findKey(lines, header, key);
    if (at < 0)
        return false;
    QString k;
    keyOf(lines[at], k, value);
    return true;
}

// A line break in a value would end the line and could start a made-up key or section.
QString oneLine(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

IniWriteError::IniWriteError(const QString& path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString())
{
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(load(path_).lines, section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    QString value;
    return lookUp(path_, section, key, value);
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    QString value;
    if (!lookUp(path_, section, key, value))
        return defaultValue;
    return value.left(MaxValueLength);
}

std::optional<int> IniFile::parseInteger(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        ++i;
    const bool hex = t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0;
    if (hex)
        i += 2;
    const qint64 base = hex ? 16 : 10;
    // Up to 32 bits: decimal must fit an int; hexadecimal may use all 32 bits ("0xFFFFFFFF"
    // is -1), as the settings files of the older programs expect.
    const qint64 limit = hex ? 0xFFFFFFFFLL : 0x80000000LL;
    if (i == t.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char16_t ch = t[i].toLower().unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (hex && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        if (digit < 0)
            return std::nullopt;
        v = v * base + digit;
        if (v > limit)
            return std::nullopt;
    }
    if (!hex && !negative && v == limit)
        return std::nullopt; // 2147483648 does not fit; -2147483648 does
    const auto bits = static_cast<quint32>(v);
    return negative ? static_cast<int>(0u - bits) : static_cast<int>(bits);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    QString value;
    if (!lookUp(path_, section, key, value))
        return defaultValue;
    return parseInteger(value.left(MaxValueLength)).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Content c = load(path_);
    const QString v = oneLine(value);
    const qsizetype header = findSection(c.lines, section);
    if (header < 0) {
        c.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + v;
    } else if (const qsizetype at = findKey(c.lines, header, key); at >= 0) {
        QString k, old;
        keyOf(c.lines[at], k, old);
        c.lines[at] = k + QLatin1Char('=') + v; // the key keeps its spelling and place
    } else {
        // A new key goes after the section's last key, ahead of blank lines and comments
        // that introduce the next section.
        qsizetype last = header;
        QString k, old;
        const qsizetype end = sectionEnd(c.lines, header);
        for (qsizetype i = header + 1; i < end; ++i)
            if (keyOf(c.lines[i], k, old))
                last = i;
        c.lines.insert(last + 1, key + QLatin1Char('=') + v);
    }
    save(path_, c);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace suite
