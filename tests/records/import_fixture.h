// Lines of an import file built from the table's fields, and a database in a temporary folder.
#pragma once

#include "db/relay_database.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace records::testing {

// Fields 1 to 96 of one valid record: the stamp, `serNo`, then a fixed value of each kind.
inline QStringList recordFields(const QDateTime& stamp, const QString& serNo)
{
    QStringList f;
    for (int k = 0; k < PositionalFieldCount; ++k) {
        switch (fieldKind(k)) {
        case Kind::DateTime:
            f << stamp.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
            break;
        case Kind::Number:
            f << QString::number(k) + QStringLiteral(".50");
            break;
        case Kind::Boolean:
            f << (k % 2 ? QStringLiteral("True") : QStringLiteral("false"));
            break;
        case Kind::Text:
            f << QStringLiteral("t%1").arg(k);
            break;
        }
    }
    f[indexOf(QStringLiteral("R_SerNo"))] = serNo;
    return f;
}

inline QDateTime stampOf(int n)
{
    return QDateTime(QDate(2024, 3, 5), QTime(8, 0)).addSecs(n * 61);
}

struct DatabaseFixture {
    QTemporaryDir dir;
    RelayDatabase db{QStringLiteral("import_test_%1").arg(quintptr(this))};

    DatabaseFixture() { db.open(dir.filePath(QStringLiteral("Relay10.sqlite"))); }
    int count() const { return db.count(RecordQuery{}); }
    QList<RelayRecord> all() const
    {
        QList<RelayRecord> out;
        RecordQuery q;
        q.ascending = true;
        db.forEach(q, [&](const RelayRecord& r) {
            out << r;
            return true;
        });
        return out;
    }
};

} // namespace records::testing
