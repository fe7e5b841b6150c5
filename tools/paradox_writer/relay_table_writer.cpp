/*
 * Builds a Paradox table with pxlib entirely in memory, then copies it to the target file in one
 * write. The field list comes from the record fields, with each kind mapped to a fixed Paradox
 * type and length, and offsets records where each field starts in the record buffer. Each row
 * fills that buffer with generated values and hands it to pxlib.
 */
#include "relay_table_writer.h"

#include "db/fields.h"

#include <QFile>

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <memory>
#include <vector>

namespace paradox_writer {

namespace {

// Julian day of Paradox's day 0, the day before 1 January 0001.
constexpr qint64 ParadoxEpochJulianDay = 1721425;

// Stores the reason when the caller asked for one and returns false, so each failure is a single
// return statement.
bool failed(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool writeRelayTable(const QString& path, int rows, const QDate& first, int days, QString* error)
{
    pxdoc_t* doc = PX_new();
    if (!doc)
        return failed(error, QStringLiteral("out of memory"));
    // Deletes the document on every return below.
    const std::unique_ptr<pxdoc_t, void (*)(pxdoc_t*)> owner(doc, [](pxdoc_t* d) { PX_delete(d); });
    const int n = records::PositionalFieldCount;
    // pxlib takes the field array over and frees it with the document.
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * n, "fields"));
    // Running sum of the field lengths: a time stamp, a text and a logical field start at 0, 8 and
    // 38.
    std::vector<int> offsets;
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        const records::Field& f = records::fields()[size_t(i)];
        fields[i].px_fname = PX_strdup(doc, f.name);
        fields[i].px_fdc = 0;
        switch (f.kind) {
        case records::Kind::DateTime:
            fields[i].px_ftype = pxfTimestamp, fields[i].px_flen = 8;
            break;
        case records::Kind::Text:
            fields[i].px_ftype = pxfAlpha, fields[i].px_flen = 30;
            break;
        case records::Kind::Boolean:
            fields[i].px_ftype = pxfLogical, fields[i].px_flen = 1;
            break;
        case records::Kind::Number:
            fields[i].px_ftype = pxfNumber, fields[i].px_flen = 8;
            break;
        }
        offsets.push_back(offset);
        offset += fields[i].px_flen;
    }
    // pxlib's writer seeks and reads back for every record: on a memory stream that costs
    // seconds instead of minutes for 100,000 rows. Blocks are not filled to the last byte: twice
    // the records' size is room enough.
    std::vector<char> memory(2 * size_t(rows) * size_t(offset) + (1u << 20));
    FILE* stream = fmemopen(memory.data(), memory.size(), "w+");
    if (!stream)
        return failed(error, QStringLiteral("out of memory"));
    if (PX_create_fp(doc, fields, n, stream, pxfFileTypNonIndexDB) < 0) {
        std::fclose(stream);
        return failed(error, QStringLiteral("pxlib cannot create the table"));
    }
    PX_set_value(doc, "codepage", 1252);
    std::vector<char> record(size_t(PX_get_recordsize(doc)));
    for (int r = 0; r < rows; ++r) {
        // Cleared for each row so that no value from the previous row is left in it.
        std::fill(record.begin(), record.end(), 0);
        for (int i = 0; i < n; ++i) {
            char* p = record.data() + offsets[size_t(i)];
            const int len = fields[i].px_flen;
            switch (fields[i].px_ftype) {
            case pxfTimestamp: {
                // Integer division spreads the rows: with 12 rows over 3 days, rows 0-3 fall on
                // first, rows 4-7 on the next day and rows 8-11 on the day after. The 64-bit
                // product keeps r * days from overflowing.
                const qint64 day =
                    first.addDays(qint64(r) * days / std::max(rows, 1)).toJulianDay() -
                    ParadoxEpochJulianDay;
                // Milliseconds since Paradox's day 0, plus nine hours for 09:00.
                PX_put_data_double(doc, p, len, double(day) * 86400000.0 + 9 * 3600000.0);
                break;
            }
            case pxfAlpha: {
                // Field 1 carries the serial number, "ZK100000" for row 0; every other text field
                // names its own field number.
                QByteArray text = i == 1 ? "ZK" + QByteArray::number(100000 + r)
                                         : "Value " + QByteArray::number(i);
                PX_put_data_alpha(doc, p, len, text.data());
                break;
            }
            case pxfLogical:
                PX_put_data_byte(doc, p, len, char((r + i) % 2));
                break;
            default:
                // Numbers repeat every 1000 rows: row 1003, field 5 gives 0.75 + 5 = 5.75.
                PX_put_data_double(doc, p, len, (r % 1000) * 0.25 + i);
                break;
            }
        }
        if (PX_put_recordn(doc, record.data(), r) < 0) {
            std::fclose(stream);
            // Rows are numbered from 0 for pxlib and from 1 in the message.
            return failed(error, QStringLiteral("pxlib cannot write row %1").arg(r + 1));
        }
    }
    // The document is closed before the stream's end is looked up, so ftell measures the table as
    // pxlib left it.
    PX_close(doc);
    std::fflush(stream);
    std::fseek(stream, 0, SEEK_END);
    const long size = std::ftell(stream);
    std::fclose(stream);
    // The target is opened only after pxlib has finished, so a pxlib failure leaves any existing
    // file as it was.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(memory.data(), size) != size || !out.flush())
        return failed(error, out.errorString());
    return true;
}

} // namespace paradox_writer
