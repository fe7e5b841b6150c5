// Arbitrary bytes, cut into arbitrary chunks, through every extractor and decoder: nothing may
// crash, trip a sanitizer, or leave a buffer at 1024 characters or more.
#include "link/comps.h"

#include <cstdint>
#include <cstdlib>

using namespace zkfront;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MainState state;
    static TComps comps(state);
    // The first byte picks the chunk size, and odd values switch boot mode on.
    if (size == 0)
        return 0;
    comps.BootMode = data[0] & 1;
    const size_t chunk = 1 + data[0] % 64;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        comps.receive(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        for (int e = 1; e < TComps::ExtractorSlots; ++e)
            if (comps.extractor(e) && comps.extractor(e)->bufferSize() >= 1024)
                std::abort();
    }
    return 0;
}
