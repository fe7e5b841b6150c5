#include "init_dat.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace pollsim {

TabText parseTabText(const QByteArray& data)
{
    TabText out;
    const QList<QByteArray> lines = data.split('\n');
    for (int row = 0; row < lines.size(); ++row) {
        QByteArray line = lines[row];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QList<QByteArray> fields = line.split('\t');
        // "a\tb\t" names two fields, not three.
        if (fields.last().isEmpty())
            fields.removeLast();
        for (int col = 0; col < fields.size(); ++col)
            out.cells.push_back({col, row, QString::fromUtf8(fields[col])});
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
