// The record report: the time to write 5,000 pages to PDF (and pages per second), and the
// preview of 5,000 records (time until the preview shows its first page, and the process's
// memory then).
//
//   QT_QPA_PLATFORM=offscreen bench_report --benchmark_counters_tabular=true
#include "db/record_list.h"
#include "db/relay_database.h"
#include "logic/report_layout.h"
#include "process_memory.h"
#include "report_preview.h"
#include "report_print.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace records;

namespace {

// A database of `n` records with every field filled.
struct Filled {
    // Members are built in declaration order: the folder before the database file put in it, the
    // database before the list over it, and destroyed the other way round.
    QTemporaryDir dir;
    RelayDatabase db{QStringLiteral("bench_report")};
    RecordList list{db};

    explicit Filled(int n)
    {
        db.open(dir.filePath(QStringLiteral("Relay10.sqlite")));
        // All n inserts share one transaction committed once at the end.
        RelayDatabase::Transaction tx(db);
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 0; i < n; ++i) {
            QVariantList values;
            for (int k = 0; k < FieldCount; ++k) {
                switch (fieldKind(k)) {
                case Kind::DateTime:
                    // Stamps lie one second apart from 2024/01/01, so 5,000 records span 5,000
                    // seconds.
                    values << start.addSecs(i);
                    break;
                case Kind::Number:
                    values << QString::number((i + k) % 500);
                    break;
                case Kind::Boolean:
                    values << ((i + k) % 2 == 0);
                    break;
                case Kind::Text:
                    values << QStringLiteral("Text %1-%2").arg(k).arg(i);
                    break;
                }
            }
            db.insert(values);
        }
        tx.commit();
        // The list re-runs its query after the commit, so it sees all n records.
        list.reRun();
    }
};

void BM_ReportPdfPages(benchmark::State& state)
{
    const int pages = int(state.range(0));
    // The page count doubles as the record count, one page per record, as the preview's check
    // assumes too.
    Filled data(pages);
    // As the window's report reads them: every record of the list's query, by rowid.
    const ReportSource source = reportSourceOf(data.db, data.list.recordQuery());
    for (auto _ : state) {
        try {
            // Every iteration writes over the same PDF in the database's folder.
            writeRecordReportPdf(data.dir.filePath(QStringLiteral("r.pdf")), source,
                                 QDateTime::currentDateTime());
        } catch (const ExportError&) {
            state.SkipWithError("PDF not written");
        }
    }
    // The counter is divided by the measured time, so 5,000 pages written in 2 s show as 2,500
    // pages per second.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Preview(benchmark::State& state)
{
    const int records = int(state.range(0));
    Filled data(records);
    // The queued handler answers the preview's dialog in place of a user, so preview() returns
    // without waiting.
    suite::ScriptedDialogs dialogs;
    TPrintDB4 report(&data.list, nullptr);
    // Memory is sampled after the records are made, so the growth counts only the preview.
    const double before = processMemoryMiB("VmRSS:");
    double rss = 0;
    int shown = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        // The handler shows the dialog, lets events run, takes the page count, stops the clock and
        // samples memory, then rejects so the preview closes.
        dialogs.dialogs.push_back([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            shown = dynamic_cast<TReportPreview&>(d).pageCount();
            state.SetIterationTime(t.nsecsElapsed() / 1e9);
            rss = processMemoryMiB("VmRSS:");
            return int(QDialog::Rejected);
        });
        // Timing starts only once the handler is queued, just before the preview opens.
        t.start();
        report.preview();
    }
    // The count is checked after the loop, from the last iteration's handler.
    if (shown != records)
        state.SkipWithError("the preview did not show every record");
    state.counters["pages"] = shown;
    state.counters["rss_MiB"] = rss;
    state.counters["rss_growth_MiB"] = rss - before;
    // VmHWM is the process's peak since start, so it also holds the memory used while the records
    // were made.
    state.counters["peak_MiB"] = processMemoryMiB("VmHWM:");
}

BENCHMARK(BM_ReportPdfPages)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Preview)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A platform already set in the environment is kept; only a missing one becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
