// Throughput of the receiving side: whole poll rotations through all extractors and decoders.
#include "link/comps.h"
#include "reply_fixture.h"

#include <benchmark/benchmark.h>

using namespace zkfront;

namespace {

QByteArray rotationBytes()
{
    QByteArray all;
    for (const QByteArray& r : fixture::rotation())
        all += r;
    return all;
}

// Feeds the rotation in chunks of `range(0)` bytes (0: one reply per chunk, as a port
// usually delivers them).
void BM_PollRotation(benchmark::State& st)
{
    MainState state;
    TComps comps(state);
    const QList<QByteArray> replies = fixture::rotation();
    const QByteArray all = rotationBytes();
    const qsizetype chunk = st.range(0);
    for (auto _ : st) {
        if (chunk == 0) {
            for (const QByteArray& r : replies)
                comps.receive(r);
        } else {
            for (qsizetype at = 0; at < all.size(); at += chunk)
                comps.receive(QByteArrayView(all).sliced(at, qMin(chunk, all.size() - at)));
        }
        benchmark::DoNotOptimize(state.LinkAlive);
    }
    st.SetBytesProcessed(st.iterations() * all.size());
}

} // namespace

BENCHMARK(BM_PollRotation)->Arg(0)->Arg(1)->Arg(8)->Arg(64)->Arg(1024);


// The same rotation with every handler replaced by a no-op: the extraction rule alone.
static void BM_ExtractionOnly(benchmark::State& st)
{
    MainState state;
    TComps comps(state);
    for (int n = 1; n < TComps::ExtractorSlots; ++n)
        if (ComDataPacket* e = comps.extractor(n))
            e->OnPacket = [](QByteArrayView) {};
    const QList<QByteArray> replies = fixture::rotation();
    qsizetype bytes = 0;
    for (const QByteArray& r : replies)
        bytes += r.size();
    for (auto _ : st)
        for (const QByteArray& r : replies)
            comps.receive(r);
    st.SetBytesProcessed(st.iterations() * bytes);
}
BENCHMARK(BM_ExtractionOnly);
BENCHMARK_MAIN();
