// Records for the report tests without a database, and the text of PDF pages read back by
// poppler's pdftotext (an independent reader).
#pragma once

#include "db/relay_database.h"
#include "logic/report_layout.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace records::testing {

// A record with every field filled from its kind; `changes` (field name -> text) on top.
inline RelayRecord reportRecord(const QList<QPair<QString, QString>>& changes)
{
    RelayRecord r;
    for (int k = 0; k < FieldCount; ++k) {
        QString text;
        switch (fieldKind(k)) {
        case Kind::DateTime:
            text = QStringLiteral("2024-03-05 08:00:00.000");
            break;
        case Kind::Number:
            text = QString::number(k);
            break;
        case Kind::Boolean:
            text = QStringLiteral("False");
            break;
        case Kind::Text:
            text = QStringLiteral("T%1").arg(k);
            break;
        }
        r.values[size_t(k)] = toStorage(k, text);
    }
    for (const auto& [name, text] : changes)
        r.values[size_t(indexOf(name))] = toStorage(indexOf(name), text);
    return r;
}

inline ReportSource sourceOf(const std::vector<RelayRecord>& records)
{
    return {int(records.size()), [records](int row) { return records[size_t(row)]; }};
}

// The text of one page (1-based) with its layout kept, or of all pages with page = 0.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What pdfinfo says of the PDF file at `path`.
inline QString pdfInfo(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(pdfInfo(path));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page's size in points, as pdfinfo reads it; empty when it cannot.
inline QSizeF pdfPageSize(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))
                       .match(pdfInfo(path));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// True when `caption` is followed on its line by `value` (blanks between).
inline bool rowShows(const QString& text, const QString& caption, const QString& value)
{
    return QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral(R"(\s+)") +
                                  QRegularExpression::escape(value) + QStringLiteral(R"((\s|$))"),
                              QRegularExpression::MultilineOption)
        .match(text)
        .hasMatch();
}

} // namespace records::testing
