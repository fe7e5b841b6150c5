#include "csv_reader.h"

#include "windows1252.h"

namespace records {

namespace {

enum class FieldEnd { Delimiter, LineEnd, TextEnd, Unclosed };

// Scans one field of `t` from `pos` and leaves `pos` on the character that ended it (the
// delimiter, the line break or the end). `out`, when given, receives the field's text.
// With `lineOnly`, an enclosing quote that is never closed makes the field run to the end of
// the line as it stands; without it the scan reports Unclosed and leaves `pos` alone.
template <typename IsDelimiter>
FieldEnd scanField(QStringView t, const IsDelimiter& isDelimiter, qsizetype& pos, QString* out,
                   bool lineOnly)
{
    const qsizetype n = t.size();
    const auto ending = [&](qsizetype r) {
        pos = r;
        if (r >= n)
            return FieldEnd::TextEnd;
        return t[r] == u'\n' ? FieldEnd::LineEnd : FieldEnd::Delimiter;
    };

    if (pos < n && t[pos] == u'"') {
        QString text;
        qsizetype q = pos + 1;
        bool closed = false;
        while (q < n) {
            const QChar c = t[q];
            if (c == u'"') {
                if (q + 1 < n && t[q + 1] == u'"') {
                    if (out)
                        text += u'"';
                    q += 2;
                    continue;
                }
                closed = true;
                ++q;
                break;
            }
            if (lineOnly && c == u'\n')
                break;
            if (out)
                text += c;
            ++q;
        }
        if (closed) {
            qsizetype r = q;
            while (r < n && t[r] != u'\n' && !isDelimiter(t[r]))
                ++r;
            if (out)
                *out = text + t.mid(q, r - q).toString();
            return ending(r);
        }
        if (!lineOnly)
            return FieldEnd::Unclosed;
        qsizetype r = pos;
        while (r < n && t[r] != u'\n')
            ++r;
        if (out)
            *out = t.mid(pos, r - pos).toString();
        return ending(r);
    }

    bool inside = false;
    qsizetype r = pos;
    for (; r < n; ++r) {
        const QChar c = t[r];
        if (c == u'\n')
            break;
        if (c == u'"')
            inside = !inside;
        else if (!inside && isDelimiter(c))
            break;
    }
    if (out)
        *out = t.mid(pos, r - pos).toString();
    return ending(r);
}

// Cuts a record (or a line) into its fields; with `out` null, only counts them.
template <typename IsDelimiter>
int splitRecord(QStringView t, const IsDelimiter& isDelimiter, bool lineOnly, QStringList* out)
{
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        QString field;
        const FieldEnd end = scanField(t, isDelimiter, pos, out ? &field : nullptr, lineOnly);
        ++count;
        if (out)
            out->append(field);
        if (end != FieldEnd::Delimiter)
            return count;
        ++pos;
        // A delimiter that ends the line adds no field after it.
        if (pos >= t.size() || t[pos] == u'\n')
            return count;
    }
}

bool isBlank(QStringView line)
{
    for (QChar c : line)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

QString NextDelimitedToken(const QString& s, const QString& delimiters, int& i)
{
    if (i < 1 || i > s.size() || delimiters.isEmpty()) {
        i = 0;
        return {};
    }
    const auto isDelimiter = [&](QChar c) { return delimiters.contains(c); };
    qsizetype pos = i - 1;
    QString field;
    const FieldEnd end = scanField(QStringView(s), isDelimiter, pos, &field, true);
    i = end == FieldEnd::TextEnd ? 0 : int(pos) + 2;
    return field;
}

QStringList splitDelimitedLine(const QString& line, QChar delimiter)
{
    QStringList fields;
    splitRecord(
        QStringView(line), [delimiter](QChar c) { return c == delimiter; }, true, &fields);
    return fields;
}

QString decodeImportText(const QByteArray& bytes)
{
    return suite::decodeUtf8OrWindows1252(bytes);
}

void CsvDocument::clear()
{
    text_.clear();
    rows_.clear();
    columns_ = 0;
    cachedRow_ = -1;
    cached_.clear();
}

void CsvDocument::load(QString text, QChar delimiter)
{
    clear();
    delimiter_ = delimiter;
    text_ = std::move(text);
    const QStringView t(text_);
    const auto isDelimiter = [delimiter](QChar c) { return c == delimiter; };
    const qsizetype n = t.size();

    // A CR before the LF that ends a line belongs to the line end; inside an enclosed field
    // both stay part of the text.
    const auto atLineEnd = [&](qsizetype p) {
        return p >= n || t[p] == u'\n' || (t[p] == u'\r' && (p + 1 == n || t[p + 1] == u'\n'));
    };
    qsizetype pos = 0;
    int line = 1;
    while (pos < n) {
        const qsizetype start = pos;
        int fields = 0;
        bool lineOnly = false;
        for (;;) {
            const FieldEnd end = scanField(t, isDelimiter, pos, nullptr, false);
            ++fields;
            if (end == FieldEnd::Unclosed) {
                // No closing quote anywhere after it: read the record as its first line.
                lineOnly = true;
                pos = t.indexOf(u'\n', start);
                if (pos < 0)
                    pos = n;
                qsizetype lineEnd = pos;
                if (lineEnd > start && t[lineEnd - 1] == u'\r')
                    --lineEnd;
                fields = splitRecord(t.mid(start, lineEnd - start), isDelimiter, true, nullptr);
                break;
            }
            if (end != FieldEnd::Delimiter)
                break;
            ++pos;
            if (atLineEnd(pos)) {
                if (pos < n && t[pos] == u'\r')
                    ++pos;
                break;
            }
        }
        qsizetype end = pos;
        if (end > start && t[end - 1] == u'\r')
            --end;
        const QStringView record = t.mid(start, end - start);
        if (!isBlank(record)) {
            rows_.push_back({start, end - start, line, lineOnly});
            columns_ = std::max(columns_, fields);
        }
        line += int(record.count(u'\n')) + 1;
        pos += 1; // the line break
    }
}

const QStringList& CsvDocument::fields(int row) const
{
    if (row != cachedRow_) {
        const Row& r = rows_[size_t(row)];
        cached_.clear();
        splitRecord(
            QStringView(text_).mid(r.start, r.length), [d = delimiter_](QChar c) { return c == d; },
            r.lineOnly, &cached_);
        cachedRow_ = row;
    }
    return cached_;
}

} // namespace records
