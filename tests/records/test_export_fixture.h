// Shared by the export tests: a small record list with every kind of value, and the
// independent readers (Python's modules and the command-line tools) that read an export back.
#pragma once

#include "logic/export_source.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace records::test {

// A description with everything that trips a writer: the separator, a double quote, a line
// break and letters beyond ASCII that Windows-1252 still holds.
inline const QString HardText =
    QStringLiteral("Pump 3, \"Line\" 2\nNorth \u00d8deg\u00e5rd; caf\u00e9");

// The export texts of one relay record, made up from its number.
inline QStringList recordRow(int n, const QString& description)
{
    QStringList row;
    const QList<ExportColumn> columns = recordColumns();
    for (int f = 0; f < int(columns.size()); ++f) {
        const QString name = columns[f].name;
        switch (columns[f].kind) {
        case Kind::DateTime:
            row << QStringLiteral("2026/03/%1 08:05:0%2.%3")
                       .arg(n + 1, 2, 10, QLatin1Char('0'))
                       .arg(n % 10)
                       .arg(n * 7 % 1000, 3, 10, QLatin1Char('0'));
            break;
        case Kind::Number:
            row << (f % 3 == 0   ? QStringLiteral("0.50")
                    : f % 3 == 1 ? QString::number(n * 10 + f)
                                 : QStringLiteral("0"));
            break;
        case Kind::Boolean:
            row << ((n + f) % 2 ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case Kind::Text:
            if (name == QLatin1String("R_Desc"))
                row << description;
            else if (name == QLatin1String("R_SerNo"))
                row << QStringLiteral("ZK%1").arg(123400 + n, 6, 10, QLatin1Char('0'));
            else if (name.startsWith(QLatin1String("R_")) && f >= 96)
                row << (n == 1 ? QString() : QStringLiteral("S-%1").arg(n)); // typed by hand
            else if (name == QLatin1String("IO_ExtRelay2"))
                row << QStringLiteral("Restart Timer  (Default)");
            else
                row << QStringLiteral("%1 %2").arg(name).arg(n);
            break;
        }
    }
    return row;
}

inline TableSource sampleSource(const QString& description = HardText, int rows = 3)
{
    std::vector<QStringList> list;
    for (int n = 0; n < rows; ++n)
        list.push_back(recordRow(n, n == 1 ? description : QStringLiteral("Drive %1").arg(n)));
    return TableSource(recordColumns(), std::move(list));
}

inline QStringList fieldNameRow()
{
    QStringList names;
    for (const ExportColumn& c : recordColumns())
        names << c.name;
    return names;
}

// The Debian python (it has the modules the readers need) when there is one.
inline QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

inline bool haveTool(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

struct ToolResult {
    int exitCode = -1;
    QByteArray out, err;
};

inline ToolResult runTool(const QString& program, const QStringList& args,
                          const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs a Python reader that prints the table it read as JSON (a list of rows of texts).
inline std::vector<QStringList> pythonTable(const char* script, const QStringList& args)
{
    const ToolResult r =
        runTool(python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(r.out).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

// How a number read back must match: by value (a spreadsheet gives 0.5 for "0.50") or as the
// very text exported (formats that keep texts).
enum class Numbers { ByValue, AsText };

// Whether a value read back is the value exported: numbers as `numbers` says, Booleans in the
// reader's spelling, date-times with "-" or "/".
inline bool sameValue(Kind kind, const QString& expected, const QString& got,
                      Numbers numbers = Numbers::ByValue)
{
    if (expected == got)
        return true;
    switch (kind) {
    case Kind::Number: {
        if (numbers == Numbers::AsText)
            return false;
        bool a = false, b = false;
        const double x = expected.toDouble(&a), y = got.toDouble(&b);
        return a && b && x == y;
    }
    case Kind::Boolean: {
        const bool t = expected == QLatin1String("True");
        const QString g = got.toLower();
        return t ? (g == QLatin1String("true") || g == QLatin1String("1"))
                 : (g == QLatin1String("false") || g == QLatin1String("0"));
    }
    case Kind::DateTime: {
        QString g = got;
        g.replace(u'-', u'/').replace(u'T', u' ');
        // a spreadsheet shows whole seconds without their ".000"
        return g == expected || g + QLatin1String(".000") == expected;
    }
    case Kind::Text:
        break;
    }
    return false;
}

// The rows read back equal the source rows, after the field-name row when there is one.
inline void expectSameTable(const TableSource& source, const std::vector<QStringList>& got,
                            bool withNames, const QString& what, Numbers numbers = Numbers::ByValue)
{
    std::vector<QStringList> expected;
    source.forEachRow([&](const QStringList& row) {
        expected.push_back(row);
        return true;
    });
    const size_t offset = withNames ? 1 : 0;
    ASSERT_EQ(got.size(), expected.size() + offset) << what.toStdString();
    if (withNames) {
        EXPECT_EQ(got[0], fieldNameRow()) << what.toStdString();
    }
    const QList<ExportColumn>& columns = source.columns();
    for (size_t r = 0; r < expected.size(); ++r) {
        const QStringList& row = got[r + offset];
        ASSERT_EQ(row.size(), columns.size()) << what.toStdString() << " row " << r;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            EXPECT_TRUE(sameValue(columns[c].kind, expected[r][c], row[c], numbers))
                << what.toStdString() << " row " << r << " field " << columns[c].name.toStdString()
                << ": wrote \"" << expected[r][c].toStdString() << "\", read \""
                << row[c].toStdString() << "\"";
        }
    }
}

} // namespace records::test
