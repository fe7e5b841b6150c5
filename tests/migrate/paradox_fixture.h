// Paradox tables for the tests, written with pxlib's writer: a relay table with the field types
// an older relay table holds, rows given as field name -> value (fields not given stay empty).
#pragma once

#include "db/fields.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QString>

extern "C" {
#include <paradox.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <variant>
#include <vector>

namespace recmigrate::test {

struct PxField {
    QByteArray name;
    int type;
    int length;
    int decimals = 0;
};

// A value as the writer stores it. Alpha takes the bytes in the table's code page.
struct Alpha {
    QByteArray bytes;
};
struct Logical {
    bool value;
};
struct Long {
    long value;
};
struct Bcd {
    QByteArray digits;
};
// Bytes copied into the record as they stand (a value no writer of ours would make).
struct Raw {
    QByteArray bytes;
};
using PxValue = std::variant<Alpha, double, Long, Logical, QDateTime, QDate, Bcd, Raw>;
using PxRow = QMap<QByteArray, PxValue>;

// The fields of a relay table: R_LastUpdate a time stamp, texts alpha, Booleans logical, numbers
// Paradox numbers except C_PTC_Ref (BCD), L_RunHourCntr (long) and L_TripFaultCntr (short).
// `userFields` adds fields 97 to 102 as an older "Relay10" table has them. Field names are
// written as given, except `renamed` (lower-case name -> name in the file).
inline std::vector<PxField> relayTableFields(bool userFields = false,
                                             const QMap<QByteArray, QByteArray>& renamed = {})
{
    std::vector<PxField> out;
    const int count = userFields ? records::FieldCount : records::PositionalFieldCount;
    for (int i = 0; i < count; ++i) {
        const records::Field& f = records::fields()[size_t(i)];
        QByteArray name(f.name);
        name = renamed.value(name.toLower(), name);
        switch (f.kind) {
        case records::Kind::DateTime:
            out.push_back({name, pxfTimestamp, 8});
            break;
        case records::Kind::Text:
            out.push_back({name, pxfAlpha, 40});
            break;
        case records::Kind::Boolean:
            out.push_back({name, pxfLogical, 1});
            break;
        case records::Kind::Number:
            out.push_back({name, pxfNumber, 8});
            break;
        }
    }
    for (auto& f : out) {
        if (f.name == "C_PTC_Ref")
            f = {f.name, pxfBCD, 17, 2};
        else if (f.name == "L_RunHourCntr")
            f = {f.name, pxfLong, 4};
        else if (f.name == "L_TripFaultCntr")
            f = {f.name, pxfShort, 2};
    }
    return out;
}

inline double paradoxTimestamp(const QDateTime& t)
{
    const qint64 days = t.date().toJulianDay() - 1721425;
    return double(days) * 86400000.0 + double(t.time().msecsSinceStartOfDay());
}

// Writes the table; `codePage` goes into the header; a `password` encrypts its data blocks.
inline void writeParadoxTable(const QString& path, const std::vector<PxField>& fields,
                              const std::vector<PxRow>& rows, int codePage = 1252,
                              const char* password = nullptr)
{
    QFile::remove(path);
    pxdoc_t* doc = PX_new();
    ASSERT_NE(doc, nullptr);
    // pxlib takes the field array over and frees it with the document.
    auto* px = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * fields.size(), "f"));
    std::vector<int> offsets;
    int offset = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        px[i].px_fname = PX_strdup(doc, fields[i].name.constData());
        px[i].px_ftype = char(fields[i].type);
        px[i].px_flen = fields[i].length;
        px[i].px_fdc = fields[i].decimals;
        offsets.push_back(offset);
        offset += fields[i].length;
    }
    ASSERT_EQ(PX_create_file(doc, px, int(fields.size()), QFile::encodeName(path).constData(),
                             pxfFileTypNonIndexDB),
              0);
    PX_set_value(doc, "codepage", float(codePage));
    if (password)
        PX_set_parameter(doc, "password", password);
    std::vector<char> record(size_t(PX_get_recordsize(doc)));
    int position = 0;
    for (const PxRow& row : rows) {
        std::fill(record.begin(), record.end(), 0);
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto it = row.find(fields[i].name);
            if (it == row.end())
                continue;
            char* p = record.data() + offsets[i];
            const int len = fields[i].length;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, Alpha>) {
                        QByteArray b = v.bytes;
                        PX_put_data_alpha(doc, p, len, b.data());
                    } else if constexpr (std::is_same_v<T, double>) {
                        PX_put_data_double(doc, p, len, v);
                    } else if constexpr (std::is_same_v<T, Long>) {
                        if (fields[i].type == pxfShort)
                            PX_put_data_short(doc, p, len, short(v.value));
                        else
                            PX_put_data_long(doc, p, len, int(v.value));
                    } else if constexpr (std::is_same_v<T, Logical>) {
                        PX_put_data_byte(doc, p, len, v.value ? 1 : 0);
                    } else if constexpr (std::is_same_v<T, QDateTime>) {
                        PX_put_data_double(doc, p, len, paradoxTimestamp(v));
                    } else if constexpr (std::is_same_v<T, QDate>) {
                        PX_put_data_long(doc, p, len, int(v.toJulianDay() - 1721425));
                    } else if constexpr (std::is_same_v<T, Raw>) {
                        std::memcpy(p, v.bytes.constData(),
                                    size_t(std::min<qsizetype>(len, v.bytes.size())));
                    } else {
                        QByteArray b = v.digits;
                        PX_put_data_bcd(doc, p, fields[i].decimals, b.data());
                    }
                },
                *it);
        }
        ASSERT_GE(PX_put_recordn(doc, record.data(), position++), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

} // namespace recmigrate::test
