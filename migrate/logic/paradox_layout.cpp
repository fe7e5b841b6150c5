/*
 * Reads a Paradox table's header and checks it against the file size. It also walks the chain of
 * data blocks to collect a pointer to every record. readParadoxLayout must run first:
 * paradoxRecords relies on its checks, which guarantee recordSize is at least 1, the header fits
 * the file and the record count fits the blocks. Every inconsistency throws SourceError through
 * damaged() with a reason naming the bad value. The returned pointers point into the caller's
 * buffer and are valid only as long as it is.
 */
#include "paradox_layout.h"

#include "source_rows.h"

extern "C" {
#include <paradox.h>
}

namespace recmigrate {

namespace {

// The fixed part of the header, and the part that tables of file version 4 and later add.
constexpr int BaseHeaderSize = 0x58;
constexpr int DataHeaderSize = 0x20;
constexpr int BlockHeadSize = 6; // next block, previous block, offset of the last record
// Marks a key stored in the added part of the header instead of at 0x25.
constexpr quint32 KeyInDataHeader = 0xFF00FF00;

// Header integers are little-endian; the bytes are assembled explicitly so host byte order does
// not matter.
quint16 le16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

[[noreturn]] void damaged(const QString& why)
{
    throw SourceError(why);
}

// The bytes a field of `type` takes in the record, given the size its header entry declares
// (for BCD the number of decimals); -1 when the size does not fit the type.
int recordBytes(int type, int declared)
{
    switch (type) {
    case pxfAlpha:
    case pxfBytes:
        return declared >= 1 ? declared : -1;
    case pxfDate:
    case pxfLong:
    case pxfTime:
    case pxfAutoInc:
        return declared == 4 ? 4 : -1;
    case pxfShort:
        return declared == 2 ? 2 : -1;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp:
        return declared == 8 ? 8 : -1;
    case pxfLogical:
        return declared == 1 ? 1 : -1;
    case pxfBCD:
        // A BCD field always takes 17 bytes, one sign and scale byte and 16 bytes holding 32
        // digits, whatever decimals it declares.
        return declared <= 32 ? 17 : -1;
    case pxfMemoBLOb:
    case pxfBLOb:
    case pxfFmtMemoBLOb:
    case pxfOLE:
    case pxfGraphic:
        return declared >= 10 ? declared : -1; // the leader that points into the blob file
    default:
        return -1;
    }
}

} // namespace

ParadoxLayout readParadoxLayout(const uchar* file, qint64 size)
{
    // The size is checked before any fixed header offset, up to 0x57, is read.
    if (size < BaseHeaderSize)
        damaged(QStringLiteral("the file is too short for a Paradox table"));
    const int fileType = file[0x04];
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        damaged(QStringLiteral("not a Paradox data table (file type %1)").arg(fileType));

    ParadoxLayout t;
    t.recordSize = le16(file);
    t.headerSize = le16(file + 0x02);
    const int blockKiB = file[0x05];
    if (blockKiB != 1 && blockKiB != 2 && blockKiB != 3 && blockKiB != 4 && blockKiB != 8 &&
        blockKiB != 16 && blockKiB != 32)
        damaged(QStringLiteral("its header gives no valid block size (%1)").arg(blockKiB));
    t.blockSize = qint64(blockKiB) * 1024;
    t.recordCount = le32(file + 0x06);
    t.fileBlocks = le16(file + 0x0C);
    t.firstBlock = le16(file + 0x0E);
    const int fieldCount = le16(file + 0x21);
    const int version = file[0x39];
    const bool dataHeader = version >= 5;

    const int fieldInfo = BaseHeaderSize + (dataHeader ? DataHeaderSize : 0);
    // Field types and sizes, the table name's pointer and one name pointer per field.
    const qint64 minHeader = fieldInfo + qint64(fieldCount) * 6 + 4;
    if (t.headerSize < minHeader || t.headerSize > size)
        damaged(QStringLiteral("its header size (%1) does not fit %2 fields and a file of %3 bytes")
                    .arg(t.headerSize)
                    .arg(fieldCount)
                    .arg(size));

    t.encryption = le32(file + 0x25);
    // The key moves to offset 0x5C, which lies inside the added header part that the headerSize
    // check has shown to be present.
    if (t.encryption == KeyInDataHeader) {
        if (!dataHeader)
            damaged(QStringLiteral("its header's encryption bytes are damaged"));
        t.encryption = le32(file + 0x5C);
    }

    // No fields would make the record size 0 and the per-block division below undefined.
    if (fieldCount == 0)
        damaged(QStringLiteral("the table has no fields"));
    qint64 sum = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = file[fieldInfo + 2 * i];
        const int declared = file[fieldInfo + 2 * i + 1];
        const int bytes = recordBytes(type, declared);
        if (bytes < 0)
            damaged(
                QStringLiteral("field %1 declares a length (%2) that does not fit its type (%3)")
                    .arg(i + 1)
                    .arg(declared)
                    .arg(type));
        t.fields.push_back({type, bytes, type == pxfBCD ? declared : 0, int(sum)});
        sum += bytes;
    }
    // With at least one field of 1 byte or more, a matching recordSize is at least 1.
    if (sum != t.recordSize)
        damaged(QStringLiteral("its record size (%1) is not the sum of its field lengths (%2)")
                    .arg(t.recordSize)
                    .arg(sum));
    if (t.recordSize + BlockHeadSize > t.blockSize)
        damaged(QStringLiteral("its records (%1 bytes) do not fit its blocks").arg(t.recordSize));

    // Example: 2 KiB blocks and 100-byte records give (2048 - 6) / 100 = 20 records per block.
    const qint64 perBlock = (t.blockSize - BlockHeadSize) / t.recordSize;
    if (t.recordCount > qint64(t.fileBlocks) * perBlock)
        damaged(QStringLiteral("its header counts %1 records, more than its %2 blocks can hold")
                    .arg(t.recordCount)
                    .arg(t.fileBlocks));
    // Block numbers start at 1, so 0 marks an empty chain and is allowed only when no record is
    // counted.
    if (t.firstBlock > t.fileBlocks || (t.recordCount > 0 && t.firstBlock == 0))
        damaged(QStringLiteral("its first data block (%1) is not one of its %2 blocks")
                    .arg(t.firstBlock)
                    .arg(t.fileBlocks));
    return t;
}

std::vector<const char*> paradoxRecords(const uchar* file, qint64 size, const ParadoxLayout& t)
{
    std::vector<const char*> records;
    records.reserve(size_t(t.recordCount));
    // Indexed by block number from 1, so slot 0 is unused.
    std::vector<bool> visited(size_t(t.fileBlocks) + 1);
    int previous = 0;
    for (int block = t.firstBlock; block != 0;) {
        if (block > t.fileBlocks)
            damaged(QStringLiteral("data block %1 points to block %2, which is not in the table")
                        .arg(previous)
                        .arg(block));
        if (visited[size_t(block)])
            damaged(QStringLiteral("its data blocks form a loop (block %1 points back to block %2)")
                        .arg(previous)
                        .arg(block));
        visited[size_t(block)] = true;
        // Block n starts n - 1 blocks after the header.
        const qint64 at = t.headerSize + qint64(block - 1) * t.blockSize;
        if (at + t.blockSize > size)
            damaged(QStringLiteral("data block %1 lies beyond the end of the file").arg(block));
        const uchar* b = file + at;
        // The offset is read as signed; a negative value marks a block with no records.
        const auto lastOffset = qint16(le16(b + 4));
        if (lastOffset >= 0) {
            // Example: last offset 300 with 100-byte records means 4 records; an offset that is
            // not a multiple of the record size, too many records for the block, or more records
            // than the header counts is rejected.
            const qint64 n = lastOffset / t.recordSize + 1;
            if (lastOffset % t.recordSize != 0 || BlockHeadSize + n * t.recordSize > t.blockSize ||
                qint64(records.size()) + n > t.recordCount)
                damaged(QStringLiteral("data block %1 is damaged").arg(block));
            for (qint64 i = 0; i < n; ++i)
                records.push_back(
                    reinterpret_cast<const char*>(b + BlockHeadSize + i * t.recordSize));
        }
        previous = block;
        // The block's first two bytes hold the next block's number; 0 ends the loop.
        block = le16(b);
    }
    // The walk must find exactly the header's count; a chain that ends early is rejected too.
    if (qint64(records.size()) != t.recordCount)
        damaged(QStringLiteral("its header counts %1 records, its blocks hold %2")
                    .arg(t.recordCount)
                    .arg(records.size()));
    return records;
}

} // namespace recmigrate
