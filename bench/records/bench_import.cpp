// The CSV import beside the sqlite3 shell's .import on the same generated 96-column file, the
// import with "Overwrite" of a file whose every record is stored already (all on one day), and
// the wizard's preview load of the file.
//
//   bench_import --benchmark_counters_tabular=true
//
// Each case runs once on a fresh database file; the times are wall-clock milliseconds.
#include "db/relay_database.h"
#include "logic/csv_reader.h"
#include "logic/import_preview_model.h"
#include "logic/import_run.h"
#include "sqlite_shell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace records;

namespace {

// A file of `lines` records (fields 1 to 96 of every kind) below a heading line.
QString generatedFile(const QTemporaryDir& dir, int lines)
{
    // The file name carries only the line count, so every benchmark asking for the same count in
    // this run reads one and the same file.
    const QString path = dir.filePath(QStringLiteral("gen%1.csv").arg(lines));
    // The file is written once per run, by whichever case asks for its count first, and reused
    // after that.
    if (QFile::exists(path))
        return path;
    QFile f(path);
    // An empty path comes back when the file cannot be created.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The heading names the PositionalFieldCount fields in order, joined by commas like the rows,
    // with CRLF line ends.
    QStringList heading;
    for (int k = 0; k < PositionalFieldCount; ++k)
        heading << fieldName(k);
    f.write(heading.join(u',').toUtf8() + "\r\n");
    // Stamps lie one second apart from the start, so the 1,000 and 10,000 lines of the overwrite
    // case (the latter reaching 02:46:39) stay within 2020/01/01.
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < lines; ++i) {
        QStringList row;
        for (int k = 0; k < PositionalFieldCount; ++k) {
            switch (fieldKind(k)) {
            case Kind::DateTime:
                row << start.addSecs(i).toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
                break;
            case Kind::Number:
                row << QString::number((i * 7 + k) % 1000) + QStringLiteral(".5");
                break;
            case Kind::Boolean:
                // "False" falls on every third field of a line, where (i + k) divides by 3.
                row << ((i + k) % 3 ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            case Kind::Text:
                row << (k == 3 ? QStringLiteral("\"Pump %1, Line 2\"").arg(i)
                               : QStringLiteral("T%1-%2").arg(k).arg(i));
                break;
            }
        }
        f.write(row.join(u',').toUtf8() + "\r\n");
    }
    return path;
}

// One temporary folder holds the generated files and every database of the run; it goes when the
// static object is destroyed at exit.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_ImportCsv(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString file = generatedFile(workDir(), lines);
    // The counter gives each iteration its own database file and connection name, so no run
    // imports into records left by another.
    int run = 0;
    for (auto _ : state) {
        const QString dbPath =
            workDir().filePath(QStringLiteral("ours%1_%2.sqlite").arg(lines).arg(run++));
        RelayDatabase db(QStringLiteral("bench_import_%1").arg(run));
        db.open(dbPath);
        // The clock starts after the database is open, so only reading, decoding, parsing and
        // importing are measured.
        QElapsedTimer t;
        t.start();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        CsvDocument doc;
        doc.load(decodeImportText(f.readAll()), u',');
        const ImportOutcome out = importRecords(db, doc, {true, false});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // The case fails unless the import succeeds and adds exactly one record per line.
        if (!out.ok || out.added != lines)
            state.SkipWithError(out.error.toStdString().c_str());
        // The database is closed inside the iteration, before its object and connection go.
        db.close();
    }
    state.counters["records"] = lines;
}

// The same file imported once more with "Overwrite": every row replaces the stored record with
// its stamp. The records of the generated file all lie on one day.
void BM_ImportCsvOverwrite(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString file = generatedFile(workDir(), lines);
    int run = 0;
    for (auto _ : state) {
        const QString dbPath =
            workDir().filePath(QStringLiteral("over%1_%2.sqlite").arg(lines).arg(run++));
        RelayDatabase db(QStringLiteral("bench_overwrite_%1").arg(run));
        db.open(dbPath);
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        CsvDocument doc;
        doc.load(decodeImportText(f.readAll()), u',');
        // The first, untimed import stores every line, so the second finds each record already
        // there.
        if (!importRecords(db, doc, {true, false}).ok)
            state.SkipWithError("first import failed");
        // Only the second import, with its second option set, is timed.
        QElapsedTimer t;
        t.start();
        const ImportOutcome out = importRecords(db, doc, {true, true});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // The case fails unless every line replaces a stored record.
        if (!out.ok || out.replaced != lines)
            state.SkipWithError(out.error.toStdString().c_str());
        db.close();
    }
    state.counters["records"] = lines;
}

void BM_SqliteShellImport(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString file = generatedFile(workDir(), lines);
    int run = 0;
    for (auto _ : state) {
        const QString dbPath =
            workDir().filePath(QStringLiteral("shell%1_%2.sqlite").arg(lines).arg(run++));
        QElapsedTimer t;
        t.start();
        // The measured time includes starting the shell process and its writing of the new file.
        const QString error = sqliteShellImport(file, dbPath);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!error.isEmpty())
            state.SkipWithError(error.toLocal8Bit().constData());
    }
    state.counters["records"] = lines;
}

void BM_PreviewLoad(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString file = generatedFile(workDir(), lines);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        CsvDocument doc;
        doc.load(decodeImportText(f.readAll()), u',');
        ImportPreviewModel model;
        // The parsed document is moved into the model, not copied.
        model.setDocument(std::move(doc));
        // The first screenful of cells, as the grid shows them.
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 20; ++c)
                benchmark::DoNotOptimize(model.index(r, c).data());
        // The time covers reading, parsing, building the model and fetching the first 30 × 20 =
        // 600 cells.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

// Every case runs once and reports the time each iteration sets itself, in milliseconds.
BENCHMARK(BM_ImportCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsvOverwrite)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteShellImport)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLoad)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
