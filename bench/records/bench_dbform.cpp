// The database window on a table of 100,000 records: showing the window until the list shows
// its first rows, the description query "%Pump%" from the query dialog beside the sqlite3 shell
// running the statement on the same file, one save with the list's re-run, and the memory the
// shown window holds compared with an empty table.
//
//   bench_dbform [benchmark options]     the figures (offscreen unless QT_QPA_PLATFORM is set)
//   bench_dbform --memory N [last]       resident memory of the window shown on N records
//                                        (with "last": moved to the last record)
//   bench_dbform --screenshot FILE [N]   the window with N generated records (300) as a PNG
#include "db_form.h"
#include "fake_serial_link.h"
#include "logic/save_values.h"
#include "paths.h"
#include "query_setup.h"
#include "save_db2.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

using namespace records;

namespace {

constexpr int Records = 100000;

const char* const Drives[] = {"Conveyor",    "Cooling Pump", "Fan",  "Crusher",
                              "Slurry Pump", "Compressor",   "Mill", "Hoist"};

// A record as a save makes it: one drive in four is a pump.
QVariantList makeRecord(int i, const QDateTime& stamp)
{
    QVariantList v(PositionalFieldCount);
    for (int f = 0; f < PositionalFieldCount; ++f) {
        switch (fieldKind(f)) {
        case Kind::DateTime:
            v[f] = stamp;
            break;
        case Kind::Boolean:
            v[f] = (i + f) % 3 == 0;
            break;
        case Kind::Number:
            v[f] = QString::number((i * 7 + f) % 250);
            break;
        case Kind::Text:
            v[f] = QStringLiteral("0:0%1:00").arg(f % 10);
            break;
        }
    }
    v[1] = QString::number(10000000 + i * 37 % 90000000);
    v[2] = QStringLiteral("%1").arg(10 + i % 5, 3, 10, QLatin1Char('0'));
    v[3] = QStringLiteral("%1 %2, level %3")
               .arg(QLatin1String(Drives[i % 8]))
               .arg(i % 40 + 1)
               .arg(i % 12 - 4);
    v[indexOf(QStringLiteral("S_LineVoltage"))] = QStringLiteral("380");
    v[indexOf(QStringLiteral("S_MinLoadResetDelay"))] = QStringLiteral("5min");
    v[indexOf(QStringLiteral("IO_Control_D"))] = QStringLiteral("Relay_2 and InService");
    v[indexOf(QStringLiteral("IO_ExtRelay2"))] = QStringLiteral("Restart Timer  (Default)");
    v[indexOf(QStringLiteral("IO_ExtRelay3"))] = QStringLiteral("Trip (Default)");
    return v;
}

// A program folder with "DataBase/Relay10.sqlite" of `count` records, a settings store of its
// own, and the main window with the database window and its dialogs as start-up makes them.
struct Program {
    QTemporaryDir dir;
    suite::FakeSerialLink port;
    std::unique_ptr<zkfront::TForm1> main;
    std::unique_ptr<TfQuerySetup> query;
    std::unique_ptr<TdbForm2> db;
    std::unique_ptr<TSaveDB2> save;

    explicit Program(int count)
    {
        suite::Paths::setProgramDir(dir.path());
        suite::Paths::setCurrentDir(dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("DataBase"));
        {
            RelayDatabase gen(QStringLiteral("generate"));
            gen.open(dir.filePath(QStringLiteral("DataBase/Relay10.sqlite")));
            RelayDatabase::Transaction t(gen);
            const QDateTime start(QDate(2008, 3, 1), QTime(7, 30));
            for (int i = 0; i < count; ++i)
                gen.insert(makeRecord(i, start.addSecs(qint64(i) * 1800 + i % 60)));
            t.commit();
        }
        main = std::make_unique<zkfront::TForm1>(port);
        query = std::make_unique<TfQuerySetup>();
        db = std::make_unique<TdbForm2>(main.get(), nullptr);
        db->setQuerySetup(query.get());
        save = std::make_unique<TSaveDB2>(*main, *db);
    }
    ~Program()
    {
        save.reset();
        db.reset();
        query.reset();
        main.reset();
    }
    QString file() const { return db->databaseFile(); }
};

Program& big()
{
    static Program p(Records);
    return p;
}

// Shows the window and lets it paint.
void showWindow(TdbForm2& db)
{
    db.show();
    db.DBGrid1->viewport()->repaint();
    QApplication::processEvents();
}

void BM_ShowWindowFirstRows(benchmark::State& state)
{
    Program& p = big();
    for (auto _ : state) {
        showWindow(*p.db);
        benchmark::DoNotOptimize(p.db->DBGrid1->model()->rowCount());
        state.PauseTiming();
        p.db->reject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowWindowFirstRows)->Unit(benchmark::kMillisecond);

// "Execute" with "%Pump%" on the shown window, beside the shell running the list's statement
// (every matching record written to /dev/null) on the same file.
void BM_DescriptionQueryFromDialog(benchmark::State& state)
{
    Program& p = big();
    showWindow(*p.db);
    p.query->rbDesc->setChecked(true);
    p.query->eDesc->setText(QStringLiteral("Pump"));
    const RecordQuery q = p.query->query();
    // The full statement, every matching record printed; and the list's own work: the count
    // and the first batch of its grid columns.
    QString shellSql = q.sql();
    shellSql.replace(QLatin1Char('?'), QStringLiteral("'%Pump%'"));
    QString listSql = QStringLiteral("SELECT count(*) FROM Relay10") + q.where() +
                      QStringLiteral("; SELECT rowid, R_LastUpdate, R_SerNo, R_Type, R_Desc "
                                     "FROM Relay10") +
                      q.where() + q.orderBy() + QStringLiteral(" LIMIT 256;");
    listSql.replace(QLatin1Char('?'), QStringLiteral("'%Pump%'"));
    const auto shellRun = [&p](const QString& sql) {
        QElapsedTimer t;
        t.start();
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        shell.start(QStringLiteral("sqlite3"), {p.file(), sql});
        shell.waitForFinished(-1);
        return t.nsecsElapsed() / 1e6;
    };
    double shellMs = 0, shellListMs = 0, emptyShellMs = 0;
    int runs = 0;
    for (auto _ : state) {
        p.query->bExecuteClick();
        p.db->DBGrid1->viewport()->repaint();
        benchmark::DoNotOptimize(p.db->Query1->recordCount());
        state.PauseTiming();
        shellMs += shellRun(shellSql);
        shellListMs += shellRun(listSql);
        emptyShellMs += shellRun(QStringLiteral("SELECT 1;"));
        ++runs;
        state.ResumeTiming();
    }
    state.counters["found"] = p.db->Query1->recordCount();
    state.counters["shell_full_ms"] = shellMs / runs;
    state.counters["shell_list_work_ms"] = shellListMs / runs;
    state.counters["shell_start_ms"] = emptyShellMs / runs;
    p.query->rbViewAll->setChecked(true);
    p.query->bExecuteClick();
    p.db->reject();
}
BENCHMARK(BM_DescriptionQueryFromDialog)->Unit(benchmark::kMillisecond);

// One save on the open connection while the window shows the list: stamp, insert, re-run,
// the pane and the grid renewed.
void BM_SaveWithListReRun(benchmark::State& state)
{
    Program& p = big();
    showWindow(*p.db);
    ShownValues shown;
    shown.description = QStringLiteral("Bench Pump");
    for (auto _ : state) {
        saveRecord(p.db->ZK_DB1, saveValues(p.main->state(), shown, QDateTime::currentDateTime()));
        p.db->DBGrid1->viewport()->repaint();
    }
    p.db->reject();
}
BENCHMARK(BM_SaveWithListReRun)->Unit(benchmark::kMillisecond);

// The pane's part of a re-run: one step to the next record and back.
void BM_NavigatorStep(benchmark::State& state)
{
    Program& p = big();
    showWindow(*p.db);
    bool forward = true;
    for (auto _ : state) {
        p.db->DBNavigator1Click(forward ? TdbForm2::nbNext : TdbForm2::nbPrior);
        forward = !forward;
    }
    p.db->reject();
}
BENCHMARK(BM_NavigatorStep)->Unit(benchmark::kMillisecond);

// "Ok" of the save dialog with the database window closed: open, insert, close.
void BM_SaveDialogOk(benchmark::State& state)
{
    Program& p = big();
    p.save->EdR_Desc->setText(QStringLiteral("Bench Pump"));
    for (auto _ : state)
        p.save->OKbtnClick();
}
BENCHMARK(BM_SaveDialogOk)->Unit(benchmark::kMillisecond);

long residentKiB();

// Resident memory before and after the window is shown on `count` records, and with `toLast`
// moved to the last record (every row fetched); run once per case, each in a process of its
// own.
int memory(int count, bool toLast)
{
    Program p(count);
    malloc_trim(0); // the generation's freed memory goes back before the first reading
    const long before = residentKiB();
    p.db->show();
    QApplication::processEvents();
    if (toLast) {
        p.db->DBNavigator1Click(TdbForm2::nbLast);
        p.db->DBGrid1->scrollToBottom();
        QApplication::processEvents();
    }
    const long after = residentKiB();
    std::printf("records %d: resident before show %ld KiB, shown%s %ld KiB, window holds "
                "%.1f MiB (%d rows fetched)\n",
                count, before, toLast ? " and at the last record" : "", after,
                (after - before) / 1024.0, p.db->DBGrid1->model()->rowCount());
    p.db->reject();
    return 0;
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

int screenshot(const QString& file, int count)
{
    Program p(count);
    p.db->show();
    QApplication::processEvents();
    p.db->DBGrid1->selectRow(0);
    QApplication::processEvents();
    // The window, and its whole record pane beside it ("<name>-pane.png").
    QString paneFile = file;
    paneFile.insert(paneFile.lastIndexOf(QLatin1Char('.')), QStringLiteral("-pane"));
    const bool ok = p.db->grab().save(file) && p.db->ScrollBox1->widget()->grab().save(paneFile);
    p.db->reject();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 3 && QLatin1String(argv[1]) == QLatin1String("--memory"))
        return memory(std::atoi(argv[2]), argc >= 4 && QLatin1String(argv[3]) == "last");
    if (argc >= 3 && QLatin1String(argv[1]) == QLatin1String("--screenshot"))
        return screenshot(QString::fromLocal8Bit(argv[2]), argc >= 4 ? std::atoi(argv[3]) : 300);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
