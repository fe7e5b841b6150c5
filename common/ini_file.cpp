#include "ini_file.h"

#include "dialogs.h"
#include "local_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QSet>

#include <cstring>

#include <sys/stat.h>

namespace suite {

namespace {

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

// Case-insensitive names as hash keys.
QString folded(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

// One line of the file's bytes: [begin, end) without its line end; `next` is where the
// following line begins.
struct Line {
    qsizetype begin, end, next;
};

// How much of `bytes`, the start of a settings file, the reads see: whole lines within
// MaxReadBytes. A line cut in two could give a key a wrong value.
qsizetype readPart(QByteArrayView bytes)
{
    if (bytes.size() <= IniFile::MaxReadBytes)
        return bytes.size();
    return bytes.first(IniFile::MaxReadBytes).lastIndexOf('\n') + 1;
}

// A file that is not valid UTF-8 is taken as Latin-1, and written so.
bool isLatin1(QByteArrayView bytes)
{
    return !bytes.isValidUtf8();
}

// Calls `f(const Line&, const QString& text)` for each line of the part of `bytes` that the
// reads see, a UTF-8 byte order mark left out, until it returns false; the text is decoded as
// Latin-1 or as UTF-8, as the file is.
template <class F> void forEachLine(const QByteArray& bytes, F f)
{
    const qsizetype size = readPart(bytes);
    const bool latin1 = isLatin1(QByteArrayView(bytes).first(size));
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char* data = bytes.constData();
    while (at < size) {
        const auto* nl = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
        const qsizetype next = nl ? nl - data + 1 : size;
        qsizetype end = nl ? nl - data : size;
        if (end > at && data[end - 1] == '\r')
            --end;
        const QByteArrayView view(data + at, end - at);
        if (!f(Line{at, end, next}, latin1 ? QString::fromLatin1(view) : QString::fromUtf8(view)))
            return;
        at = next;
    }
}

// What tells that the file changed on disk since it was parsed.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    bool operator==(const Stamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Stamp stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A line break in a value would end the line and could start a made-up key or section.
QString oneLine(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

// The sections as the reads see them: the first section of each name, and in it the first
// line of each key, with its value as read.
struct IniFile::Parsed {
    Stamp stamp;
    QHash<QString, QHash<QString, QString>> sections;
};

IniWriteError::IniWriteError(const QString& path, const QString& reason)
    : WriteError(QStringLiteral("Unable to write to %1\n%2").arg(path, reason), reason)
{
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

IniFile::~IniFile() = default;

const IniFile::Parsed& IniFile::parsed() const
{
    const Stamp now = stampOf(path_);
    if (parsed_ && parsed_->stamp == now)
        return *parsed_;
    parsed_ = std::make_unique<Parsed>();
    parsed_->stamp = now;
    QFile f(path_);
    if (!now.exists || !openOwnFile(f))
        return *parsed_; // a missing or unreadable file reads as empty: every read gives its
                         // default
    const QByteArray bytes = f.read(MaxReadBytes + 1);
    if (bytes.size() > MaxReadBytes) {
        static QSet<QString> told;
        if (!told.contains(path_)) {
            told.insert(path_);
            Dialogs::post(QStringLiteral("The settings file \"%1\" is longer than %2 KiB: only "
                                         "its first %2 KiB were read. The rest is ignored and "
                                         "kept as it is.")
                              .arg(path_)
                              .arg(MaxReadBytes / 1024),
                          Icon::Warning);
        }
    }
    QHash<QString, QString>* keys = nullptr; // of the section being read, null in a repeated one
    QString name, key, value;
    forEachLine(bytes, [&](const Line&, const QString& line) {
        if (sectionOf(line, name)) {
            const QString id = folded(name);
            keys = parsed_->sections.contains(id) ? nullptr : &parsed_->sections[id];
        } else if (keys && keyOf(line, key, value)) {
            const QString id = folded(key);
            if (!keys->contains(id))
                keys->insert(id, value.left(MaxValueLength));
        }
        return true;
    });
    return *parsed_;
}

std::optional<QString> IniFile::lookUp(const QString& section, const QString& key) const
{
    const auto& sections = parsed().sections;
    const auto s = sections.constFind(folded(section));
    if (s == sections.cend())
        return std::nullopt;
    const auto k = s->constFind(folded(key));
    if (k == s->cend())
        return std::nullopt;
    return *k;
}

bool IniFile::sectionExists(const QString& section) const
{
    return parsed().sections.contains(folded(section));
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return lookUp(section, key).has_value();
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    return lookUp(section, key).value_or(defaultValue);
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
    const std::optional<QString> value = lookUp(section, key);
    return value ? parseInteger(*value).value_or(defaultValue) : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    parsed_.reset(); // whatever happens, the next read looks at the file again
    try {
        CheckedFile file(path_);
        // The whole file: what lies past the part the reads see is written back as it was.
        QByteArray bytes;
        QFile old(file.target());
        if (old.exists()) {
            if (const QString why = openLocalFile(old); !why.isEmpty())
                throw WriteError(why);
            bytes = old.readAll();
            if (old.error() != QFileDevice::NoError)
                throw WriteError(old.errorString());
        }
        const bool latin1 = isLatin1(QByteArrayView(bytes).first(readPart(bytes)));
        const QByteArray eol =
            QByteArrayView(bytes).first(readPart(bytes)).contains("\r\n") ? "\r\n" : "\n";
        const auto encoded = [&](const QString& text) {
            return latin1 ? text.toLatin1() : text.toUtf8();
        };

        // In the part the reads see (so that they see what is written): the first section of
        // the name, in it the first line of the key, and the section's last key.
        std::optional<Line> header, found, lastKey;
        QString name, k, v, spelling;
        forEachLine(bytes, [&](const Line& at, const QString& line) {
            if (sectionOf(line, name)) {
                if (header)
                    return false; // the section ended
                if (folded(name) == folded(section))
                    header = at;
            } else if (header && keyOf(line, k, v)) {
                lastKey = at;
                if (folded(k) == folded(key)) {
                    found = at;
                    spelling = k;
                    return false;
                }
            }
            return true;
        });

        const QString v1 = oneLine(value);
        if (found) {
            // The key keeps its spelling and place.
            bytes.replace(found->begin, found->end - found->begin, encoded(spelling + u'=' + v1));
        } else {
            // A new key goes after the section's last key, ahead of blank lines and comments
            // that introduce the next section; a new section goes at the end.
            const QByteArray lines =
                header ? encoded(key + u'=' + v1) + eol
                       : encoded(u'[' + section + u']') + eol + encoded(key + u'=' + v1) + eol;
            const qsizetype at = header ? (lastKey ? lastKey : header)->next : bytes.size();
            const bool lineEndMissing = at > 0 && bytes.at(at - 1) != '\n';
            bytes.insert(at, lineEndMissing ? eol + lines : lines);
        }
        file.write(bytes);
        file.commit();
    } catch (const WriteError& e) {
        throw IniWriteError(path_, e.reason());
    }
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
