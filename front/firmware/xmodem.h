// The pieces of the boot-loader download that are plain byte arithmetic: the size announcement
// and the 132-byte checksum blocks. Shared with the relay simulator's boot loader, so both ends
// of the line build and check blocks from one definition.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace zkfront::xmodem {

inline constexpr int DataSize = 128;   // file bytes per block
inline constexpr int BlockSize = 132;  // SOH, number, complement, data, checksum
inline constexpr char Filler = '\xFF'; // fills a short last block
inline constexpr char CAN = 0x18;
inline constexpr int MaxTries = 10; // sends of one block before the download is cancelled
// The size travels as 16 bits: a file must be shorter than this.
inline constexpr qint64 SizeLimit = 65536;

inline constexpr char EnterBootLoader = '+';
inline constexpr char PromptRequest = '-';
inline constexpr char Announce = 'D';
inline constexpr char StartFirmware = 'J';

// Sum of the bytes modulo 256.
quint8 checksum(QByteArrayView data);

// Block `number` (the first is 1; sent modulo 256) holding up to 128 bytes of `data`, a short
// one filled with 0xFF.
QByteArray buildBlock(int number, QByteArrayView data);

// "D" with the size's high and low byte, raw.
QByteArray sizeAnnouncement(quint16 size);

// Blocks needed for a file of `size` bytes.
constexpr qint64 blockCount(qint64 size)
{
    return size <= 0 ? 0 : (size + DataSize - 1) / DataSize;
}

// Why a received block is refused, or Ok.
enum class BlockCheck { Ok, Framing, Complement, Checksum };
// Checks a 132-byte block's framing, complement and checksum (not its number).
BlockCheck checkBlock(QByteArrayView block);

} // namespace zkfront::xmodem
