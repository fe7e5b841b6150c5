#include "init_dat.h"

#include "windows1252.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace pollsim {

TabText parseTabText(const QByteArray& data)
{
    TabText out;
    const QStringList lines = suite::decodeUtf8OrWindows1252(data).split(QLatin1Char('\n'));
    for (int row = 0; row < lines.size(); ++row) {
        QStringView line = lines[row];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QList<QStringView> fields = line.split(QLatin1Char('\t'));
        // "a\tb\t" names two fields, not three.
        if (fields.last().isEmpty())
            fields.removeLast();
        for (int col = 0; col < fields.size(); ++col)
            out.cells.push_back({col, row, fields[col].toString()});
        if (!fields.isEmpty()) {
            out.columns = std::max(out.columns, int(fields.size()));
            out.rows = row + 1;
        }
    }
    return out;
}

std::optional<TabText> readInitDat(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("init.dat")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseTabText(data);
}

} // namespace pollsim
