// Delimited text, the clipboard, HTML, XML and SQL.
#include "export_encoding.h"
#include "export_writers.h"
#include "windows1252.h"

#include <QBuffer>

#include <algorithm>
#include <vector>

namespace records {

namespace {

const char* const CrLf = "\r\n";

// True as soon as the value holds the separator, a double quote, CR or LF; an empty value never
// needs quotes, so it is written as nothing between two separators.
bool needsQuotes(QStringView v, QChar separator)
{
    for (QChar c : v)
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// A value that needs no quotes is appended bare; otherwise it is wrapped in double quotes and each
// inner quote is doubled, so a"b becomes "a""b".
void appendQuoted(QString& line, const QString& v, QChar separator)
{
    if (!needsQuotes(v, separator)) {
        line += v;
        return;
    }
    line += u'"';
    for (QChar c : v) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

// The separator goes before every field but the first, so three values give two separators and an
// empty list gives an empty line.
QString delimitedLine(const QStringList& values, QChar separator)
{
    QString line;
    line.reserve(1024);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            line += separator;
        appendQuoted(line, values[i], separator);
    }
    return line;
}

// The CR LF pair is replaced first so that it becomes one blank, not two; any lone CR or LF left
// then becomes one blank each, so "a\r\nb\nc" gives "a b c".
QString oneLine(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

// Two passes over the source: the first finds each column's widest text (the name counts when
// names are written), the second writes every line padded to those widths.
void writeFixedWidth(const ExportSource& source, const ExportSettings& settings, ExportStream& out)
{
    const QStringList names = source.columnNames();
    std::vector<qsizetype> width(names.size(), 0);
    if (settings.fieldNames)
        for (qsizetype i = 0; i < names.size(); ++i)
            width[i] = names[i].size();
    source.forEachRow([&](const QStringList& row) {
        // Values past the number of column names are neither measured here nor written by line(),
        // which stops at width.size().
        for (qsizetype i = 0; i < row.size() && i < qsizetype(width.size()); ++i)
            width[i] = std::max(width[i], row[i].size());
        return true;
    });
    auto line = [&](const QStringList& values) {
        QString s;
        // value() gives an empty string for a short row, which is still padded to full width;
        // leftJustified pads but never cuts, and widths come from the raw text, which oneLine can
        // only shorten, so no field is cut.
        for (qsizetype i = 0; i < qsizetype(width.size()); ++i)
            s += oneLine(values.value(i)).leftJustified(width[i], u' ');
        out.text(s).raw(CrLf);
    };
    if (settings.fieldNames)
        line(names);
    source.forEachRow([&](const QStringList& row) {
        line(row);
        return true;
    });
}

// Escapes text content for both HTML and XML; the writers below pass false for quotes, since a
// double quote needs no reference outside an attribute.
QString escapeMarkup(const QString& v, Charset charset, bool quotes)
{
    QString s;
    s.reserve(v.size() + 16);
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        switch (c.unicode()) {
        case u'&':
            s += QLatin1String("&amp;");
            break;
        case u'<':
            s += QLatin1String("&lt;");
            break;
        case u'>':
            s += QLatin1String("&gt;");
            break;
        case u'"':
            s += quotes ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        // CR goes out as a reference so that an XML parser's line-end handling does not turn it
        // into LF.
        case u'\r':
            s += QLatin1String("&#13;");
            break;
        default:
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\t') {
                s += u'?'; // not allowed in XML 1.0, not even as a reference
            } else if (charset == Charset::Ansi && c.unicode() >= 0x80) {
                char32_t cp = c.unicode();
                if (c.isHighSurrogate() && i + 1 < v.size() && v[i + 1].isLowSurrogate())
                    cp = QChar::surrogateToUcs4(c, v[++i]);
                if (cp <= 0xFFFF && suite::toWindows1252(cp) >= 0)
                    s += c;
                else
                    s += QStringLiteral("&#%1;").arg(uint(cp));
            } else {
                s += c;
            }
        }
    }
    return s;
}

// The name declared in the HTML meta tag and the XML prologue, for the same charset the
// ExportStream encodes with.
const char* markupCharset(Charset charset)
{
    return charset == Charset::Ansi ? "windows-1252" : "UTF-8";
}

// Only DateTime and Boolean get their own types; Number falls through to Text. The VARCHAR size is
// the longest text but never below 255: values of 10 characters give VARCHAR(255), one of 300
// gives VARCHAR(300).
QString sqlType(const ExportColumn& column, qsizetype textLength)
{
    switch (column.kind) {
    case Kind::DateTime:
        return QStringLiteral("TIMESTAMP");
    case Kind::Boolean:
        return QStringLiteral("BOOLEAN");
    case Kind::Number:
        // A number is kept as the decimal text it was written with: a numeric column would
        // give "0.50" back as 0.5 and "-3" as -3.0, and the record download compares texts.
    case Kind::Text:
        break;
    }
    return QStringLiteral("VARCHAR(%1)").arg(std::max<qsizetype>(textLength, 255));
}

// An empty value is NULL whatever the kind. A Boolean other than True or False, or a stamp that
// parseExportStamp cannot read, falls through to a plain string literal.
QString sqlValue(const ExportColumn& column, const QString& v)
{
    if (v.isEmpty())
        return QStringLiteral("NULL");
    switch (column.kind) {
    case Kind::Boolean:
        if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("TRUE");
        if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("FALSE");
        break;
    case Kind::DateTime: {
        const QDateTime t = parseExportStamp(v);
        if (t.isValid())
            return u'\'' + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'\'';
        break;
    }
    case Kind::Number: // as its text, see sqlType
    case Kind::Text:
        break;
    }
    // Anything else is a string literal: quotes doubled, so no value can end the statement.
    QString s = v;
    // For example, O'Brien becomes 'O''Brien'.
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

} // namespace

void writeDelimited(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    ExportStream out(device, settings.charset);
    if (settings.fixedWidth) {
        writeFixedWidth(source, settings, out);
    } else {
        // Fields go straight into the output buffer: this is the quick export's whole work.
        const QByteArray separator = encoded(QStringView(&settings.separator, 1), settings.charset);
        auto line = [&](const QStringList& values) {
            for (qsizetype i = 0; i < values.size(); ++i) {
                if (i)
                    out.raw(separator);
                const QString& v = values[i];
                // The same rule as appendQuoted, written piece by piece to the stream instead of
                // building a line first.
                if (needsQuotes(v, settings.separator)) {
                    QString q = v;
                    q.replace(u'"', QLatin1String("\"\""));
                    out.raw('"').text(q).raw('"');
                } else {
                    out.text(v);
                }
            }
            out.raw(CrLf);
        };
        if (settings.fieldNames)
            line(source.columnNames());
        source.forEachRow([&](const QStringList& row) {
            line(row);
            return true;
        });
    }
    // One flush after either branch ends the output of both the fixed-width and the delimited
    // form.
    out.flush();
}

// Tab-separated whatever the settings' separator or fixed-width choice; the whole text, field
// names first when asked, is built in memory and returned.
QString clipboardText(const ExportSource& source, const ExportSettings& settings)
{
    QString text;
    if (settings.fieldNames)
        text += delimitedLine(source.columnNames(), u'\t') + QLatin1String(CrLf);
    source.forEachRow([&](const QStringList& row) {
        text += delimitedLine(row, u'\t') + QLatin1String(CrLf);
        return true;
    });
    return text;
}

void writeHtml(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    ExportStream out(device, settings.charset);
    // pre-wrap keeps the line breaks and runs of blanks of a field visible inside its cell.
    out.raw("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"")
        .raw(markupCharset(settings.charset))
        .raw("\">\r\n<title>Relay10</title>\r\n"
             "<style>table{border-collapse:collapse}th,td{border:1px solid #888;"
             "padding:2px 4px;white-space:pre-wrap;vertical-align:top}</style>\r\n"
             "</head>\r\n<body>\r\n<table>\r\n");
    if (settings.fieldNames) {
        out.raw("<tr>");
        for (const ExportColumn& c : source.columns())
            out.raw("<th>").text(escapeMarkup(c.name, settings.charset, false)).raw("</th>");
        out.raw("</tr>\r\n");
    }
    source.forEachRow([&](const QStringList& row) {
        out.raw("<tr>");
        // Every value of the row becomes a cell, in the order the source gives them.
        for (const QString& v : row)
            out.raw("<td>").text(escapeMarkup(v, settings.charset, false)).raw("</td>");
        out.raw("</tr>\r\n");
        return true;
    });
    out.raw("</table>\r\n</body>\r\n</html>\r\n");
    out.flush();
}

void writeXml(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    ExportStream out(device, settings.charset);
    out.raw("<?xml version=\"1.0\" encoding=\"")
        .raw(markupCharset(settings.charset))
        .raw("\"?>\r\n<Relay10>\r\n");
    const QList<ExportColumn>& columns = source.columns();
    // The opening and closing tags of each column are built once and reused for every record; the
    // closing tag also carries the line end.
    QList<QByteArray> open, close;
    for (const ExportColumn& c : columns) {
        open << ("<" + c.name.toLatin1() + ">");
        close << ("</" + c.name.toLatin1() + ">\r\n");
    }
    source.forEachRow([&](const QStringList& row) {
        out.raw("  <Record>\r\n");
        for (qsizetype i = 0; i < columns.size(); ++i) {
            out.raw("    ").raw(open[i]);
            // value() gives an empty element when the row holds fewer values than there are
            // columns.
            out.text(escapeMarkup(row.value(i), settings.charset, false)).raw(close[i]);
        }
        out.raw("  </Record>\r\n");
        return true;
    });
    out.raw("</Relay10>\r\n");
    out.flush();
}

// A first pass measures the longest text of each column to size its VARCHAR; a second writes one
// INSERT per row after the CREATE TABLE.
void writeSql(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    const QList<ExportColumn>& columns = source.columns();
    std::vector<qsizetype> longest(columns.size(), 0);
    source.forEachRow([&](const QStringList& row) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            longest[i] = std::max(longest[i], row.value(i).size());
        return true;
    });

    ExportStream out(device, settings.charset);
    // The script also runs into an existing "Relay10" table, ours included.
    QString head = QStringLiteral("CREATE TABLE IF NOT EXISTS Relay10 (");
    QString names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        head += (i ? QLatin1String(",\r\n  ") : QLatin1String("\r\n  ")) + columns[i].name + u' ' +
                sqlType(columns[i], longest[i]);
        names += (i ? QLatin1String(", ") : QLatin1String("")) + columns[i].name;
    }
    head += QLatin1String("\r\n);\r\n");
    out.raw("BEGIN TRANSACTION;\r\n").text(head);
    // The INSERT prefix with the column list is built once; each row appends its values and the
    // closing ");".
    const QString insert = QStringLiteral("INSERT INTO Relay10 (%1) VALUES (").arg(names);
    source.forEachRow([&](const QStringList& row) {
        QString s = insert;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i)
                s += QLatin1String(", ");
            s += sqlValue(columns[i], row.value(i));
        }
        s += QLatin1String(");\r\n");
        out.text(s);
        return true;
    });
    out.raw("COMMIT;\r\n");
    out.flush();
}

} // namespace records
