// Migration speed: 100,000 generated relay rows over ten years, in a Paradox table written with
// pxlib, migrated into an empty record database and into one that already holds them (so every
// first candidate stamp is taken and the search probes the destination again and again).
// Reports rows per second (items_per_second); opening the source table is part of the time. For
// scale, the sqlite3 shell's .import of the same rows as CSV, in the same run.
//
// Writing the table takes pxlib some seconds; it is written once per run.
#include "db/fields.h"
#include "db/relay_database.h"
#include "logic/migration.h"
#include "logic/source_table.h"
#include "relay_table_writer.h"
#include "sqlite_shell.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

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

const QString& source()
{
    static const QString path = [] {
        // 100,000 rows over ten years.
        const QDate first(1995, 1, 1);
        if (!paradox_writer::writeRelayTable(sourcePath(), Rows, first,
                                             int(first.daysTo(first.addYears(10)))))
            std::abort();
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

// The same rows as CSV with a heading line, values as the source gives them, written once.
const QString& sourceCsv()
{
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("Relay.csv"));
        const recmigrate::SourceTable table(source());
        QByteArray out = table.fieldNames().join(u',').toUtf8() + '\n';
        for (int r = 0; r < table.rowCount(); ++r) {
            for (int c = 0; c < table.columnCount(); ++c) {
                if (c)
                    out += ',';
                out += '"' + table.displayText(r, c).toUtf8().replace('"', "\"\"") + '"';
            }
            out += '\n';
        }
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
            std::abort();
        return p;
    }();
    return path;
}

// For scale: the sqlite3 shell's own .import of the same rows into a new database file.
void BM_SqliteShellImport(benchmark::State& state)
{
    const QString csv = sourceCsv();
    int run = 0;
    for (auto _ : state) {
        const QString dest = folder().filePath(QStringLiteral("shell-%1.sqlite").arg(run++));
        if (const QString error = sqliteShellImport(csv, dest); !error.isEmpty())
            state.SkipWithError(error.toLocal8Bit().constData());
        state.PauseTiming();
        QFile::remove(dest);
        state.ResumeTiming();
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

BENCHMARK(BM_ReadSource)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MigrateIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MigrateIntoFullDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SqliteShellImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
