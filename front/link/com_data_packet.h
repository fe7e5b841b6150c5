// One packet extractor: cuts its own fields out of the received byte stream by start text,
// stop text, size, or custom start and stop scanners. Every extractor sees every received
// chunk and keeps its own buffer, so fields are recognised wherever their letter occurs.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <string>

namespace zkfront {

class ComDataPacket {
public:
    // A scanner gets the whole buffer and returns a 1-based position, 0 for "not found".
    using Scanner = std::function<int(QByteArrayView buffer)>;
    using PacketHandler = std::function<void(QByteArrayView text)>;

    static constexpr int MaxBufferSize = 1024;

    QByteArray StartString;
    QByteArray StopString;
    int Size = 0;
    bool IncludeStrings = false;
    Scanner OnCustomStart;
    Scanner OnCustomStop;
    PacketHandler OnPacket;

    // Takes one received chunk and hands every field it completes to OnPacket.
    void feed(QByteArrayView chunk);

    // True while the extractor holds nothing and waits for a one-character start text: then a
    // chunk without that character changes nothing it will ever deliver, and the caller may
    // pass it by.
    bool idleOnLetter() const
    {
        return !open_ && buffer_.empty() && !OnCustomStart && StartString.size() == 1;
    }

    bool fieldOpen() const { return open_; }
    // Characters the extractor holds, as counted for the 1024-character reset.
    qsizetype bufferSize() const { return discarded_ + qsizetype(buffer_.size()); }

private:
    // Where the open field that begins `rest` ends; 0 when it has not ended yet.
    qsizetype fieldEnd(QByteArrayView rest);
    // Strips the start and stop texts unless IncludeStrings, and hands the text on.
    void deliver(QByteArrayView field);
    // Empties the buffer and closes any open field once it holds 1024 characters or more.
    void resetWhenFull();

    std::string buffer_;
    qsizetype discarded_ = 0; // characters before buffer_ that held no start text
    qsizetype startFrom_ = 0; // where the next search for the start text begins
    qsizetype stopFrom_ = 0;  // where the next search for the stop text begins
    bool open_ = false;
};

} // namespace zkfront
