// Migration speed: 100,000 generated relay rows over ten years, in a Paradox table written with
// pxlib, migrated into an empty record database and into one that already holds them (so every
// first candidate stamp is taken and the search probes the destination again and again).
// Reports rows per second (items_per_second); opening the source table is part of the time.
//
// Writing the table takes pxlib some seconds; it is written once per run into memory and then
// to a temporary folder.
#include "db/fields.h"
#include "db/relay_database.h"
#include "logic/migration.h"
#include "logic/source_table.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

extern "C" {
#include <paradox.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Rows = 100000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString sourcePath()
{
    return folder().filePath(QStringLiteral("Relay.DB"));
}

// One relay row of every field; row i is dated so that 100,000 rows span ten years.
void writeSource()
{
    pxdoc_t* doc = PX_new();
    const int n = records::PositionalFieldCount;
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * n, "fields"));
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
    // seconds instead of minutes.
    // Blocks are not filled to the last byte: twice the records' size is room enough.
    std::vector<char> memory(2 * size_t(Rows) * size_t(offset) + (1u << 20));
    FILE* stream = fmemopen(memory.data(), memory.size(), "w+");
    if (PX_create_fp(doc, fields, n, stream, pxfFileTypNonIndexDB) < 0)
        std::abort();
    PX_set_value(doc, "codepage", 1252);
    std::vector<char> record(size_t(PX_get_recordsize(doc)));
    const QDate first(1995, 1, 1);
    const qint64 days = first.daysTo(first.addYears(10));
    for (int r = 0; r < Rows; ++r) {
        std::fill(record.begin(), record.end(), 0);
        for (int i = 0; i < n; ++i) {
            char* p = record.data() + offsets[size_t(i)];
            const int len = fields[i].px_flen;
            switch (fields[i].px_ftype) {
            case pxfTimestamp: {
                const qint64 day = first.addDays(qint64(r) * days / Rows).toJulianDay() - 1721425;
                PX_put_data_double(doc, p, len, double(day) * 86400000.0 + 9 * 3600000.0);
                break;
            }
            case pxfAlpha: {
                QByteArray text = i == 1 ? "ZK" + QByteArray::number(100000 + r)
                                         : "Value " + QByteArray::number(i);
                PX_put_data_alpha(doc, p, len, text.data());
                break;
            }
            case pxfLogical:
                PX_put_data_byte(doc, p, len, char((r + i) % 2));
                break;
            default:
                PX_put_data_double(doc, p, len, (r % 1000) * 0.25 + i);
                break;
            }
        }
        if (PX_put_recordn(doc, record.data(), r) < 0)
            std::abort();
    }
    PX_close(doc);
    std::fflush(stream);
    std::fseek(stream, 0, SEEK_END);
    const long size = std::ftell(stream);
    std::fclose(stream);
    PX_delete(doc);
    QFile out(sourcePath());
    if (!out.open(QIODevice::WriteOnly) || out.write(memory.data(), size) != size)
        std::abort();
}

const QString& source()
{
    static const QString path = [] {
        writeSource();
        return sourcePath();
    }();
    return path;
}

// A database holding the 100,000 rows once, made once per run.
const QString& fullDatabase()
{
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("full.sqlite"));
        records::RelayDatabase db(QStringLiteral("bench-full"));
        db.open(p);
        recmigrate::importRows(recmigrate::SourceTable(source()), db);
        db.close();
        return p;
    }();
    return path;
}

void migrate(benchmark::State& state, bool full)
{
    const QString src = source();
    const QString base = full ? fullDatabase() : QString();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dest = folder().filePath(QStringLiteral("dest-%1.sqlite").arg(run++));
        if (full)
            QFile::copy(base, dest);
        records::RelayDatabase db(QStringLiteral("bench-dest-%1").arg(run));
        db.open(dest);
        state.ResumeTiming();

        const recmigrate::SourceTable table(src);
        const int n = recmigrate::importRows(table, db);

        state.PauseTiming();
        if (n != Rows || db.count(records::RecordQuery{}) != (full ? 2 : 1) * Rows)
            state.SkipWithError("not every row was migrated");
        db.close();
        QFile::remove(dest);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The source side alone: open the table and read the 96 values of every row.
void BM_ReadSource(benchmark::State& state)
{
    const QString src = source();
    for (auto _ : state) {
        const recmigrate::SourceTable table(src);
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < records::PositionalFieldCount; ++c)
                benchmark::DoNotOptimize(table.value(r, c));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_MigrateIntoEmptyDatabase(benchmark::State& state)
{
    migrate(state, false);
}
void BM_MigrateIntoFullDatabase(benchmark::State& state)
{
    migrate(state, true);
}

} // namespace

BENCHMARK(BM_ReadSource)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MigrateIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MigrateIntoFullDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
