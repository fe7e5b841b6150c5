/*
 * Builds and checks boot-loader download blocks: buildBlock pads the data and frames it with SOH,
 * number, complement and checksum, and checkBlock tests that same layout on receipt.
 */
#include "firmware/xmodem.h"

#include "link/protocol.h"

namespace zkfront::xmodem {

quint8 checksum(QByteArrayView data)
{
    unsigned sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    return quint8(sum & 0xFF);
}

QByteArray buildBlock(int number, QByteArrayView data)
{
    QByteArray payload = data.first(qMin<qsizetype>(data.size(), DataSize)).toByteArray();
    // A short last chunk is padded to 128 bytes, so every block is 132 long; 50 data bytes get 78
    // filler bytes.
    payload.append(DataSize - payload.size(), Filler);
    // Block 257 goes out as 1, with complement 254.
    const auto n = quint8(number & 0xFF);
    QByteArray block;
    block.reserve(BlockSize);
    block.append(protocol::SOH);
    block.append(char(n));
    block.append(char(quint8(255 - n)));
    block.append(payload);
    block.append(char(checksum(payload)));
    return block;
}

QByteArray sizeAnnouncement(quint16 size)
{
    QByteArray out(1, Announce);
    out.append(char(size >> 8));
    out.append(char(size & 0xFF));
    return out;
}

BlockCheck checkBlock(QByteArrayView block)
{
    if (block.size() != BlockSize || block[0] != protocol::SOH)
        return BlockCheck::Framing;
    if (quint8(block[1]) + quint8(block[2]) != 255)
        return BlockCheck::Complement;
    if (checksum(block.sliced(3, DataSize)) != quint8(block[BlockSize - 1]))
        return BlockCheck::Checksum;
    return BlockCheck::Ok;
}

} // namespace zkfront::xmodem
