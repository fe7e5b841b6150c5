// SYLK, DIF, LDIF and RTF: the older interchange formats, each written by hand from its
// published description.
#include "export_encoding.h"
#include "export_writers.h"
#include "windows1252.h"

#include <algorithm>

namespace records {

namespace {

const char* const CrLf = "\r\n";

QString oneLine(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

bool isNumber(const ExportColumn& c, const QString& v)
{
    return c.kind == Kind::Number && exportNumber(v).has_value();
}

// SYLK: a cell is C;Y<row>;X<column>;K<value>; a text value is quoted and, since ";" ends a
// field, doubles its semicolons. SYLK has no line break inside a cell.
QString sylkText(const QString& v)
{
    QString s = oneLine(v);
    s.replace(u';', QLatin1String(";;"));
    return u'"' + s + u'"';
}

// DIF: a string value is 1,0 then the quoted text on a line of its own.
QString difText(const QString& v)
{
    // The string has its line to itself, so its inner quotes need no escape: readers take
    // what stands between the first and the last quote.
    return u'"' + oneLine(v) + u'"';
}

// LDIF writes a value as it is only when it is a SAFE-STRING; otherwise base64 after "::".
bool ldifSafe(const QString& v)
{
    if (v.isEmpty())
        return true;
    const char16_t first = v.front().unicode();
    if (first == u' ' || first == u':' || first == u'<' || v.back() == u' ')
        return false;
    for (QChar c : v)
        if (c.unicode() >= 0x80 || c == u'\r' || c == u'\n' || c.unicode() == 0)
            return false;
    return true;
}

QByteArray ldifLine(const QByteArray& name, const QString& v)
{
    if (ldifSafe(v))
        return name + ": " + v.toLatin1() + CrLf;
    return name + ":: " + v.toUtf8().toBase64() + CrLf;
}

// A distinguished-name value with the characters RFC 4514 reserves escaped.
QString dnValue(const QString& v)
{
    QString s;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (QStringView(u",+\"\\<>;=").contains(c) || (i == 0 && (c == u'#' || c == u' ')) ||
            (i == v.size() - 1 && c == u' '))
            s += u'\\';
        s += c;
    }
    return s;
}

QString rtfText(const QString& v)
{
    QString s;
    s.reserve(v.size() + 8);
    for (QChar c : v) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            s += u'\\';
            s += c;
        } else if (u == u'\n') {
            s += QLatin1String("\\line ");
        } else if (u == u'\r') {
            // the \n that follows (or none) makes the break
        } else if (u == u'\t') {
            s += QLatin1String("\\tab ");
        } else if (u < 0x20) {
            s += u' ';
        } else if (u >= 0x80) {
            // Letters of the document's code page as \'xx; others as \uN (a signed 16-bit
            // number) followed by "?" as \'3f for readers without Unicode.
            const int b = suite::toWindows1252(u);
            if (b >= 0)
                s += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
            else
                s += QStringLiteral("\\u%1\\'3f").arg(int(qint16(u)));
        } else {
            s += c;
        }
    }
    return s;
}

} // namespace

void writeSylk(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    const QList<ExportColumn>& columns = source.columns();
    const int rows = source.rowCount() + (settings.fieldNames ? 1 : 0);
    ExportStream out(device, settings.charset);
    out.raw("ID;PZkFront;N;E").raw(CrLf);
    out.raw(QStringLiteral("B;Y%1;X%2;D0 0 %3 %4")
                .arg(std::max(rows, 1))
                .arg(columns.size())
                .arg(std::max(rows, 1) - 1)
                .arg(columns.size() - 1)
                .toLatin1())
        .raw(CrLf);
    int y = 0;
    auto row = [&](const QStringList& values, bool names) {
        ++y;
        for (qsizetype x = 0; x < columns.size(); ++x) {
            const QString v = values.value(x);
            if (v.isEmpty())
                continue;
            QString cell = QStringLiteral("C;Y%1;X%2;K").arg(y).arg(x + 1);
            cell += (!names && isNumber(columns[x], v)) ? v : sylkText(v);
            out.text(cell).raw(CrLf);
        }
    };
    source.forEachLine(settings.fieldNames, row);
    out.raw("E").raw(CrLf);
    out.flush();
}

void writeDif(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    const QList<ExportColumn>& columns = source.columns();
    const int rows = source.rowCount() + (settings.fieldNames ? 1 : 0);
    ExportStream out(device, settings.charset);
    out.raw("TABLE\r\n0,1\r\n\"Relay10\"\r\n");
    out.raw(QStringLiteral("VECTORS\r\n0,%1\r\n\"\"\r\n").arg(columns.size()).toLatin1());
    out.raw(QStringLiteral("TUPLES\r\n0,%1\r\n\"\"\r\n").arg(rows).toLatin1());
    out.raw("DATA\r\n0,0\r\n\"\"\r\n");
    auto row = [&](const QStringList& values, bool names) {
        out.raw("-1,0\r\nBOT\r\n");
        for (qsizetype x = 0; x < columns.size(); ++x) {
            const QString v = values.value(x);
            if (!names && isNumber(columns[x], v))
                out.raw("0,").text(v).raw("\r\nV\r\n");
            else
                out.raw("1,0\r\n").text(difText(v)).raw(CrLf);
        }
    };
    source.forEachLine(settings.fieldNames, row);
    out.raw("-1,0\r\nEOD\r\n");
    out.flush();
}

void writeLdif(const ExportSource& source, const ExportSettings&, QIODevice& device)
{
    // LDIF is UTF-8 by definition; values outside printable ASCII go base64-encoded.
    const QList<ExportColumn>& columns = source.columns();
    QList<QByteArray> names;
    for (const ExportColumn& c : columns)
        names << c.name.toLatin1();
    ExportStream out(device, Charset::Utf8);
    out.raw("version: 1").raw(CrLf);
    int n = 0;
    source.forEachRow([&](const QStringList& values) {
        ++n;
        // The first field (the record's time stamp) tells the records apart.
        const QString key =
            values.value(0).isEmpty() ? QStringLiteral("Record %1").arg(n) : values.value(0);
        out.raw(CrLf).raw(ldifLine("dn", QStringLiteral("cn=%1,ou=Relay10").arg(dnValue(key))));
        out.raw("objectClass: top").raw(CrLf);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString v = values.value(i);
            if (!v.isEmpty()) // a directory attribute has no empty value
                out.raw(ldifLine(names[i], v));
        }
        return true;
    });
    out.flush();
}

void writeRtf(const ExportSource& source, const ExportSettings& settings, QIODevice& device)
{
    // 102 columns do not fit a page (nor a word processor's table), so the columns go in
    // groups of eight: one table per group, each with every record, the names as header row.
    constexpr int GroupSize = 8;
    constexpr int PageWidth = 16838, PageHeight = 11906, Margin = 720; // A4 landscape, twips
    const QList<ExportColumn>& columns = source.columns();
    ExportStream out(device, Charset::Ansi); // RTF is 7-bit text; other letters are \u escapes
    out.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}")
        .raw(QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3\\landscape")
                 .arg(PageWidth)
                 .arg(PageHeight)
                 .arg(Margin)
                 .toLatin1())
        .raw("\\f0\\fs16")
        .raw(CrLf);
    for (qsizetype first = 0; first < columns.size(); first += GroupSize) {
        const qsizetype count = std::min<qsizetype>(GroupSize, columns.size() - first);
        QByteArray rowHead = "\\trowd\\trgaph60";
        const int cell = (PageWidth - 2 * Margin) / GroupSize;
        for (qsizetype i = 0; i < count; ++i)
            rowHead += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                       QByteArray::number(int(i + 1) * cell);
        auto row = [&](const QStringList& values, bool header) {
            out.raw(rowHead).raw(header ? "\\trhdr" : "").raw(CrLf);
            for (qsizetype i = 0; i < count; ++i)
                out.raw("\\pard\\intbl ")
                    .raw(header ? "\\b " : "")
                    .text(rtfText(values.value(first + i)))
                    .raw(header ? "\\b0" : "")
                    .raw("\\cell")
                    .raw(CrLf);
            out.raw("\\row").raw(CrLf);
        };
        if (first > 0)
            out.raw("\\pard\\page").raw(CrLf);
        source.forEachLine(settings.fieldNames, row);
    }
    out.raw("\\pard\\par}").raw(CrLf);
    out.flush();
}

} // namespace records
