// The relay record table on 100,000 records: opening the record list until its first rows are
// there, the description query "%Pump%" beside the sqlite3 shell running the same statement on
// the same file, and one save (stamp, insert, the list's re-run).
#include "db/record_list.h"
#include "db/relay_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace records;

namespace {

constexpr int Records = 100000;

// A full record (96 fields) as a save makes it; one in ten is a pump.
QVariantList makeRecord(int i, const QDateTime& stamp)
{
    QVariantList v(PositionalFieldCount);
    for (int f = 0; f < PositionalFieldCount; ++f) {
        switch (fieldKind(f)) {
        case Kind::DateTime: v[f] = stamp; break;
        case Kind::Boolean: v[f] = (i + f) % 3 == 0; break;
        case Kind::Number: v[f] = QString::number((i * 7 + f) % 1000) + QStringLiteral(".50"); break;
        case Kind::Text: v[f] = QStringLiteral("T%1-%2").arg(f).arg(i % 977); break;
        }
    }
    v[1] = QStringLiteral("%1").arg(10000000 + i);
    v[3] = i % 10 == 0 ? QStringLiteral("Cooling Pump %1").arg(i) : QStringLiteral("Fan %1").arg(i);
    return v;
}

struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture()
    {
        file = dir.filePath(QStringLiteral("Relay10.sqlite"));
        RelayDatabase db(QStringLiteral("generate"));
        db.open(file);
        RelayDatabase::Transaction t(db);
        const QDateTime start(QDate(2010, 1, 1), QTime(8, 0));
        for (int i = 0; i < Records; ++i)
            db.insert(makeRecord(i, start.addSecs(i * 1800)));
        t.commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenListFirstRows(benchmark::State& state)
{
    const QString file = fixture().file;
    for (auto _ : state) {
        RelayDatabase db(QStringLiteral("open"));
        db.open(file);
        RecordList list(db);
        list.setRecordQuery(RecordQuery::all());
        for (int row = 0; row < 30; ++row)
            benchmark::DoNotOptimize(list.data(list.index(row, RecordList::columnOf(3))));
        benchmark::DoNotOptimize(list.current());
    }
}
BENCHMARK(BM_OpenListFirstRows)->Unit(benchmark::kMillisecond);

// Every matching record read, ours beside the shell's run of the same statement.
void BM_DescriptionQuery(benchmark::State& state)
{
    RelayDatabase db(QStringLiteral("query"));
    db.open(fixture().file);
    const RecordQuery query = RecordQuery::description(QStringLiteral("Pump"));
    QString shellSql = query.sql();
    shellSql.replace(QLatin1Char('?'), QStringLiteral("'%Pump%'"));
    double shellMs = 0;
    int shellRuns = 0;
    int found = 0;
    for (auto _ : state) {
        found = 0;
        db.forEach(query, [&](const RelayRecord& r) {
            benchmark::DoNotOptimize(r.values[3]);
            ++found;
            return true;
        });
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        shell.start(QStringLiteral("sqlite3"), {fixture().file, shellSql});
        shell.waitForFinished(-1);
        shellMs += t.nsecsElapsed() / 1e6;
        ++shellRuns;
        state.ResumeTiming();
    }
    state.counters["records_found"] = found;
    state.counters["sqlite3_shell_ms"] = shellMs / shellRuns;
}
BENCHMARK(BM_DescriptionQuery)->Unit(benchmark::kMillisecond);

// Counting and showing the first rows of the query, as the window does.
void BM_DescriptionQueryList(benchmark::State& state)
{
    RelayDatabase db(QStringLiteral("querylist"));
    db.open(fixture().file);
    RecordList list(db);
    for (auto _ : state) {
        list.setRecordQuery(RecordQuery::description(QStringLiteral("Pump")));
        benchmark::DoNotOptimize(list.current());
    }
}
BENCHMARK(BM_DescriptionQueryList)->Unit(benchmark::kMillisecond);

// A copy of the generated table, for benchmarks that write; it goes with the object.
struct WritableCopy {
    QTemporaryDir dir;
    RelayDatabase db;
    explicit WritableCopy(const QString& connection) : db(connection)
    {
        const QString copy = dir.filePath(QStringLiteral("Relay10.sqlite"));
        QFile::copy(fixture().file, copy);
        db.open(copy);
    }
};

void BM_SaveWithListReRun(benchmark::State& state)
{
    WritableCopy copy(QStringLiteral("save"));
    RelayDatabase& db = copy.db;
    RecordList list(db);
    list.setRecordQuery(RecordQuery::all());
    int i = 0;
    for (auto _ : state) {
        QVariantList v = makeRecord(++i, db.uniqueStamp(QDateTime::currentDateTime()));
        db.insert(v); // the list re-runs on the change
        benchmark::DoNotOptimize(list.current());
    }
}
BENCHMARK(BM_SaveWithListReRun)->Unit(benchmark::kMillisecond);

// The parts of a save: the insert alone, and the count the list's re-run makes.
void BM_InsertOnly(benchmark::State& state)
{
    WritableCopy copy(QStringLiteral("insert"));
    RelayDatabase& db = copy.db;
    int i = 0;
    for (auto _ : state)
        db.insert(makeRecord(++i, db.uniqueStamp(QDateTime::currentDateTime())));
}
BENCHMARK(BM_InsertOnly)->Unit(benchmark::kMillisecond);

void BM_Count(benchmark::State& state)
{
    RelayDatabase db(QStringLiteral("count"));
    db.open(fixture().file);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.count(RecordQuery::all()));
}
BENCHMARK(BM_Count)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
