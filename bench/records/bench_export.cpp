// The export of a generated record table of 10,000 and 100,000 records: the quick export to
// delimited text beside the sqlite3 shell's CSV output of the same table and order in the same
// run, and the workbook export with its peak memory and the cost of reading it back.
//   bench_export [--benchmark_filter=...]
// The table is made once in a temporary folder per run (100,000 records take a few seconds).
#include "db/relay_database.h"
#include "logic/export_record_source.h"
#include "logic/export_run.h"
#include "logic/export_writers.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace records;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The generated tables; closed before the application object goes.
std::map<int, std::unique_ptr<RelayDatabase>>& tables()
{
    static std::map<int, std::unique_ptr<RelayDatabase>> all;
    return all;
}

// A table of `n` records with values of every kind, the descriptions varied.
RelayDatabase& table(int n)
{
    auto& db = tables()[n];
    if (db)
        return *db;
    db = std::make_unique<RelayDatabase>(QStringLiteral("bench_%1").arg(n));
    db->open(folder().filePath(QStringLiteral("relay_%1.sqlite").arg(n)));
    RelayDatabase::Transaction t(*db);
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int r = 0; r < n; ++r) {
        QVariantList v;
        for (int f = 0; f < FieldCount; ++f) {
            switch (fieldKind(f)) {
            case Kind::DateTime:
                v << start.addSecs(r * 37).addMSecs(r % 1000);
                break;
            case Kind::Number:
                v << (f % 3 ? QString::number((r + f) % 600) : QStringLiteral("1.25"));
                break;
            case Kind::Boolean:
                v << bool((r >> (f % 8)) & 1);
                break;
            case Kind::Text:
                v << (f == 3 ? QStringLiteral("Pump %1, line \"%2\"").arg(r).arg(r % 7)
                             : QStringLiteral("T%1-%2").arg(f).arg(r % 100));
                break;
            }
        }
        db->insert(v);
    }
    t.commit();
    return *db;
}

// Resets the peak so that it measures what follows (Linux: "5" to clear_refs).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_QuickExportText(benchmark::State& st)
{
    RelayDatabase& db = table(int(st.range(0)));
    ExportSettings s;
    s.fileName = folder().filePath(QStringLiteral("Export.txt"));
    for (auto _ : st)
        runExport(RecordSource(db, RecordQuery{}), s);
    st.counters["records"] = double(st.range(0));
    st.counters["MiB"] = QFileInfo(s.fileName).size() / 1048576.0;
}

// What the export costs before anything is written: the records read and turned into texts.
void BM_ReadRecordsOnly(benchmark::State& st)
{
    RelayDatabase& db = table(int(st.range(0)));
    for (auto _ : st) {
        qsizetype chars = 0;
        RecordSource(db, RecordQuery{}).forEachRow([&](const QStringList& row) {
            chars += row.size();
            return true;
        });
        benchmark::DoNotOptimize(chars);
    }
}

// The same table, the same order, as CSV with a heading line from the sqlite3 shell.
void BM_Sqlite3ShellCsv(benchmark::State& st)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        st.SkipWithError("sqlite3 shell missing");
        return;
    }
    RelayDatabase& db = table(int(st.range(0)));
    const QString out = folder().filePath(QStringLiteral("shell.csv"));
    for (auto _ : st) {
        QProcess p;
        p.setStandardOutputFile(out);
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-csv"), QStringLiteral("-header"), db.filePath(),
                 QStringLiteral("SELECT * FROM Relay10 ORDER BY R_LastUpdate DESC")});
        p.waitForFinished(-1);
    }
    st.counters["records"] = double(st.range(0));
    st.counters["MiB"] = QFileInfo(out).size() / 1048576.0;
}

void BM_XlsxExport(benchmark::State& st)
{
    RelayDatabase& db = table(int(st.range(0)));
    ExportSettings s;
    s.format = ExportFormat::Excel;
    s.fileName = folder().filePath(QStringLiteral("Export.xlsx"));
    const double before = peakMemoryMiB();
    resetPeak();
    for (auto _ : st)
        runExport(RecordSource(db, RecordQuery{}), s);
    st.counters["records"] = double(st.range(0));
    st.counters["peak_RSS_MiB"] = peakMemoryMiB();
    st.counters["RSS_before_MiB"] = before;
    st.counters["file_MiB"] = QFileInfo(s.fileName).size() / 1048576.0;
}

// The part of the workbook export that reads the finished workbook back (its sheet inflated and
// its rows counted): the price of not trusting the library's silent temporary files.
void BM_XlsxSheetCheck(benchmark::State& st)
{
    RelayDatabase& db = table(int(st.range(0)));
    ExportSettings s;
    s.format = ExportFormat::Excel;
    s.fileName = folder().filePath(QStringLiteral("Check.xlsx"));
    runExport(RecordSource(db, RecordQuery{}), s);
    for (auto _ : st)
        if (!workbookSheetComplete(s.fileName, st.range(0) + 1))
            st.SkipWithError("the workbook is not whole");
    st.counters["records"] = double(st.range(0));
}

BENCHMARK(BM_QuickExportText)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReadRecordsOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sqlite3ShellCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_XlsxExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XlsxSheetCheck)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tables().clear();
    return 0;
}
