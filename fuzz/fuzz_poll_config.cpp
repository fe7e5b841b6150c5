// Arbitrary bytes as a PollSim poll configuration file: the Rich Text reader and the line and
// block reading behind it may not crash, trip a sanitizer, or make text longer than the input;
// a refusal (a file that cannot be a configuration file) is an answer like any other.
#include "logic/poll_config.h"
#include "logic/rtf.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Half the inputs start as Rich Text, so the reader gets past its first check.
    const QByteArray rich = QByteArray("{\\rtf1 ") + bytes;
    for (const QByteArray* in : {&bytes, &rich}) {
        try {
            if (const auto text = pollsim::rtfToText(*in); text && text->size() > in->size())
                std::abort();
        } catch (const pollsim::Refusal&) {
        }
        QStringList lines;
        try {
            lines = pollsim::configLines(*in);
        } catch (const pollsim::Refusal&) {
            continue;
        }
        int blocks = 0;
        pollsim::readBlocks(lines, [&blocks](const pollsim::ConfigBlock& b) {
            if (b.address < 1 || b.address > 247 || b.function < 0 || b.function > 3 ||
                b.count < 1 || b.count > 92)
                std::abort();
            ++blocks;
        });
    }
    return 0;
}
