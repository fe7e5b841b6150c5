// The layout of a Paradox table file, read and checked from its bytes before pxlib sees the file:
// pxlib trusts its header and its chain of data blocks, and a damaged one makes it loop forever
// (a block that points back to an earlier one, or a false encryption key that turns every block
// head into noise) or read past a record (a field shorter than its type).
#pragma once

#include <QtGlobal>

#include <vector>

namespace recmigrate {

struct ParadoxField {
    int type = 0;     // pxlib's pxf... type
    int length = 0;   // bytes in the record
    int decimals = 0; // BCD: digits after the point
    int offset = 0;   // from the start of the record
};

struct ParadoxLayout {
    int recordSize = 0;
    int headerSize = 0;
    qint64 blockSize = 0; // bytes
    int fileBlocks = 0;   // blocks in the file, numbered from 1
    int firstBlock = 0;   // 0: no data block
    qint64 recordCount = 0;
    quint32 encryption = 0; // 0: the blocks are stored as they are
    std::vector<ParadoxField> fields;
};

// Reads and checks the header of a data table of `size` bytes: its sizes fit the file, every
// field's length fits its type and the record is the sum of the fields. Throws SourceError with
// the reason.
ParadoxLayout readParadoxLayout(const uchar* file, qint64 size);

// The records of an unencrypted table in file order, found by walking its chain of data blocks
// from the first: every block lies in the file and is visited once, and the records counted in
// the blocks are the header's count. Throws SourceError with the
// reason.
std::vector<const char*> paradoxRecords(const uchar* file, qint64 size,
                                        const ParadoxLayout& layout);

} // namespace recmigrate
