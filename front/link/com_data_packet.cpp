#include "link/com_data_packet.h"

#include <cstring>
#include <string_view>

namespace zkfront {

// What the extractor holds is buffer_ plus, before it, `discarded_` characters known to hold
// no start text: they count for the 1024-character reset but are neither kept nor searched
// again. Searches resume where the last one gave up, and a chunk that arrives while nothing is
// held is cut where it lies, without copying; only what stays open is kept. So a chunk costs
// time for its own bytes only.

namespace {

// Position of `needle` in `haystack` from `from` on, -1 if absent. Nearly every start and stop
// text is one letter, which memchr finds far faster than a general substring search.
inline qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0)
{
    if (needle.size() == 1) [[likely]] {
        if (from >= haystack.size())
            return -1;
        const void* at =
            std::memchr(haystack.data() + from, needle[0], size_t(haystack.size() - from));
        return at ? static_cast<const char*>(at) - haystack.data() : -1;
    }
    if (from > haystack.size())
        return -1;
    const std::string_view h(haystack.data(), size_t(haystack.size()));
    const size_t at = h.find(std::string_view(needle.data(), size_t(needle.size())), size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

} // namespace

void ComDataPacket::feed(QByteArrayView chunk)
{
    const bool inPlace = buffer_.empty();
    if (!inPlace)
        buffer_.append(chunk.data(), size_t(chunk.size()));
    const QByteArrayView data =
        inPlace ? chunk : QByteArrayView(buffer_.data(), qsizetype(buffer_.size()));

    qsizetype head = 0; // characters before head are taken or discarded
    for (;;) {
        const QByteArrayView rest = data.sliced(head);
        if (!open_) {
            if (OnCustomStart) {
                const int p = OnCustomStart(rest);
                if (p <= 0)
                    break;
                head += p - 1;
            } else {
                const qsizetype at = find(rest, StartString, startFrom_);
                if (at < 0) {
                    // A start text may still begin in its last characters.
                    startFrom_ = qMax<qsizetype>(0, rest.size() - StartString.size() + 1);
                    break;
                }
                head += at;
            }
            open_ = true;
            discarded_ = 0;
            startFrom_ = 0;
            stopFrom_ = StartString.size();
        }
        const qsizetype length = fieldEnd(data.sliced(head));
        if (length == 0)
            break;
        const QByteArrayView field = data.sliced(head, length);
        head += length;
        open_ = false;
        deliver(field);
    }

    if (!open_ && !OnCustomStart) {
        head += startFrom_;
        discarded_ += startFrom_;
        startFrom_ = 0;
    }
    if (inPlace) {
        if (head < chunk.size())
            buffer_.append(chunk.data() + head, size_t(chunk.size() - head));
    }
    else
        buffer_.erase(0, size_t(head));
    resetWhenFull();
}

void ComDataPacket::resetWhenFull()
{
    if (bufferSize() >= MaxBufferSize) {
        buffer_.clear();
        discarded_ = 0;
        startFrom_ = 0;
        open_ = false;
    }
}

qsizetype ComDataPacket::fieldEnd(QByteArrayView rest)
{
    if (OnCustomStop)
        return qMax(0, OnCustomStop(rest));
    // The size is tested before the stop text.
    if (Size > 0 && rest.size() >= Size)
        return Size;
    if (StopString.isEmpty())
        return 0;
    const qsizetype at = find(rest, StopString, stopFrom_);
    if (at < 0) {
        stopFrom_ = qMax<qsizetype>(StartString.size(), rest.size() - StopString.size() + 1);
        return 0;
    }
    return at + StopString.size();
}

void ComDataPacket::deliver(QByteArrayView text)
{
    if (!IncludeStrings) {
        const qsizetype start = StartString.size();
        if (start > 0 && text.size() >= start &&
            (start == 1 ? text[0] == StartString[0]
                        : std::memcmp(text.data(), StartString.data(), size_t(start)) == 0))
            text = text.sliced(start);
        const qsizetype stop = StopString.size();
        if (stop > 0 && text.size() >= stop &&
            find(text, StopString) == text.size() - stop)
            text = text.first(text.size() - stop);
    }
    if (OnPacket)
        OnPacket(text);
}

} // namespace zkfront
