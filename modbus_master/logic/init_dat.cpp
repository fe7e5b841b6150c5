#include "init_dat.h"

#include "local_file.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace pollsim {

namespace {

// A line of the file makes a cell unless it is empty (a CR before its end aside).
bool makesCell(QByteArrayView line)
{
    return line.size() > (line.endsWith('\r') ? 1 : 0);
}

// Whether a line of `rest` would make a cell.
bool anyCell(QByteArrayView rest)
{
    while (!rest.isEmpty()) {
        const qsizetype nl = rest.indexOf('\n');
        if (makesCell(nl < 0 ? rest : rest.first(nl)))
            return true;
        if (nl < 0)
            break;
        rest = rest.sliced(nl + 1);
    }
    return false;
}

// The fields of `line`: at most InitDatMaxColumns, and the rest of the line after them as one
// more when there is any.
QList<QStringView> boundedFields(QStringView line)
{
    QList<QStringView> fields;
    qsizetype from = 0;
    while (fields.size() < InitDatMaxColumns) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0) {
            fields << line.sliced(from);
            return fields;
        }
        fields << line.sliced(from, tab - from);
        from = tab + 1;
    }
    fields << line.sliced(from);
    return fields;
}

} // namespace

TabText parseTabText(const QByteArray& data, bool more)
{
    TabText out;
    if (more)
        out.cut |= CutBytes;

    // The bytes the grid takes: the first InitDatMaxRows lines.
    qsizetype end = 0;
    for (int lines = 0; lines < InitDatMaxRows && end < data.size(); ++lines) {
        const qsizetype nl = data.indexOf('\n', end);
        end = nl < 0 ? data.size() : nl + 1;
    }
    QByteArrayView used = QByteArrayView(data).first(end);
    if (anyCell(QByteArrayView(data).sliced(end)))
        out.cut |= CutLines;
    if (more && !used.isEmpty() && !used.endsWith('\n')) {
        // The last line is cut: it keeps the fields before its last TAB, whose trailing empty
        // field makes no cell.
        const qsizetype lineStart = used.lastIndexOf('\n') + 1;
        const qsizetype tab = used.lastIndexOf('\t');
        used = used.first(tab >= lineStart ? tab + 1 : lineStart);
    }

    const QStringList lines = suite::decodeUtf8OrWindows1252(used).split(QLatin1Char('\n'));
    for (int row = 0; row < lines.size(); ++row) {
        QStringView line = lines[row];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QList<QStringView> fields = boundedFields(line);
        // "a\tb\t" names two fields, not three.
        if (fields.last().isEmpty())
            fields.removeLast();
        if (fields.size() > InitDatMaxColumns) {
            out.cut |= CutFields;
            fields.resize(InitDatMaxColumns);
        }
        for (int col = 0; col < fields.size(); ++col)
            out.cells.push_back({col, row, fields[col].toString()});
        if (!fields.isEmpty()) {
            out.columns = std::max(out.columns, int(fields.size()));
            out.rows = row + 1;
        }
    }
    return out;
}

QString initDatCutNote(unsigned cut)
{
    QStringList parts;
    if (cut & CutLines)
        parts << QStringLiteral("its first %1 lines").arg(InitDatMaxRows);
    if (cut & CutFields)
        parts << QStringLiteral("the first %1 fields of each line").arg(InitDatMaxColumns);
    if (cut & CutBytes)
        parts << QStringLiteral("its first %1 MB").arg(InitDatMaxBytes / (1024 * 1024));
    return QStringLiteral("INIT.DAT was read only in part (%1); the rest of the file was ignored.")
        .arg(parts.join(QStringLiteral(", ")));
}

std::optional<TabText> readInitDat(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("init.dat")));
    if (!suite::openLocalFile(file).isEmpty())
        return std::nullopt;
    const QByteArray data = file.read(InitDatMaxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseTabText(data, !file.atEnd());
}

} // namespace pollsim
