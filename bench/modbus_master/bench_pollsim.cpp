// Reads of 10 holding registers against one pymodbus slave on a pty, side by side: through the
// master control, through a bare libmodbus loop, and through mbpoll when it is installed; the
// multi-poll tick's own cost per request (its time outside the library's request); and how long
// a slave that dribbles its answer a byte every 250 ms holds one call at a 300 ms time-out.
// Run: bench_pollsim [--benchmark_min_time=3]
#include "logic/master_control.h"
#include "slave_process.h"
#include "ui/log_sheet.h"
#include "ui/multi_poll_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <array>
#include <cstdio>

using namespace pollsim;

namespace {

QString line; // the master's end of the slave's pty pair

void BM_ControlF03(benchmark::State& state)
{
    MasterControl control;
    control.setDevicePath(line);
    control.setPortOpen(true);
    std::array<qint16, 10> values{};
    for (auto _ : state) {
        control.MbReadHoldingRegs(3, 0, 10, values);
        if (control.LastErrorNumber() != 0) {
            state.SkipWithError(control.LastErrorString().toStdString().c_str());
            break;
        }
    }
    state.counters["reads_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ControlF03)->UseRealTime();

void BM_BareLibmodbusF03(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_rtu(line.toLocal8Bit().constData(), 9600, 'N', 8, 1);
    if (!ctx || modbus_connect(ctx) == -1) {
        state.SkipWithError("cannot open the line");
        return;
    }
    modbus_set_response_timeout(ctx, 0, 300000);
    modbus_set_slave(ctx, 3);
    std::array<uint16_t, 10> values{};
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 0, 10, values.data()) != 10) {
            state.SkipWithError(modbus_strerror(errno));
            break;
        }
    }
    state.counters["reads_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    modbus_close(ctx);
    modbus_free(ctx);
}
BENCHMARK(BM_BareLibmodbusF03)->UseRealTime();

// The two above in alternating batches on one line, so both see the same machine load: the
// fairest figure for the control's overhead when other work shares the machine.
void BM_ControlVsBareInterleaved(benchmark::State& state)
{
    MasterControl control;
    control.setDevicePath(line);
    control.setPortOpen(true);
    modbus_t* ctx = modbus_new_rtu(line.toLocal8Bit().constData(), 9600, 'N', 8, 1);
    if (!control.PortOpen() || !ctx || modbus_connect(ctx) == -1) {
        state.SkipWithError("cannot open the line");
        return;
    }
    modbus_set_response_timeout(ctx, 0, 300000);
    modbus_set_slave(ctx, 3);
    std::array<qint16, 10> values{};
    std::array<uint16_t, 10> raw{};
    constexpr int Batch = 20;
    qint64 controlNs = 0;
    qint64 bareNs = 0;
    int errors = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Batch; ++i) {
            control.MbReadHoldingRegs(3, 0, 10, values);
            errors += control.LastErrorNumber() != 0;
        }
        controlNs += t.nsecsElapsed();
        t.restart();
        for (int i = 0; i < Batch; ++i)
            errors += modbus_read_registers(ctx, 0, 10, raw.data()) != 10;
        bareNs += t.nsecsElapsed();
    }
    const double reads = double(state.iterations()) * Batch;
    state.counters["control_reads_per_s"] = reads / (double(controlNs) / 1e9);
    state.counters["bare_reads_per_s"] = reads / (double(bareNs) / 1e9);
    state.counters["control_over_bare"] = double(bareNs) / double(controlNs);
    state.counters["errors"] = errors;
    modbus_close(ctx);
    modbus_free(ctx);
}
BENCHMARK(BM_ControlVsBareInterleaved)->UseRealTime()->MinTime(5.0);

// mbpoll polls at its shortest period (-l 10 ms between polls) for three seconds; the rate is
// the polls it printed.
void BM_MbpollF03(benchmark::State& state)
{
    const QString mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
    if (mbpoll.isEmpty()) {
        state.SkipWithError("mbpoll is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(mbpoll, {"-m", "rtu", "-a",   "3",  "-0",   "-r", "0",  "-c", "10",  "-t",
                         "4",  "-b",  "9600", "-P", "none", "-l", "10", "-o", "0.3", line});
        QElapsedTimer t;
        t.start();
        p.waitForStarted();
        p.waitForFinished(3000); // it polls until stopped
        p.terminate();
        p.waitForFinished(3000);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const int polls = int(p.readAllStandardOutput().count("-- Polling slave"));
        state.SetIterationTime(seconds);
        state.counters["reads_per_s"] = polls / seconds;
    }
}
BENCHMARK(BM_MbpollF03)->UseManualTime()->Iterations(1);

// The multi-poll window polling two slaves: what one tick costs besides the request itself
// (finding the entry, the status panel, the grid column).
void BM_MultiPollTickOwnCost(benchmark::State& state)
{
    MasterControl control;
    control.setDevicePath(line);
    control.setPortOpen(true);
    TForm2 form2(control);
    TForm4 form4;
    form2.Windows.Form4 = &form4;
    form2.show();
    for (const int address : {3, 7}) {
        form2.CheckListBox1->setCurrentRow(address - 1);
        form2.ComboBox1->setCurrentIndex(2);
        form2.seCount->setValue(10);
        form2.CheckListBox1->item(address - 1)->setCheckState(Qt::Checked);
    }
    form2.cbPollIntMulti->setChecked(true);
    form2.Timer1.stop();
    qint64 totalNs = 0;
    qint64 wireUs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        form2.Timer1Timer();
        totalNs += t.nsecsElapsed();
        wireUs += control.lastRequestMicroseconds();
    }
    const double n = double(state.iterations());
    state.counters["tick_us"] = double(totalNs) / 1000.0 / n;
    state.counters["own_us_per_request"] = (double(totalNs) / 1000.0 - double(wireUs)) / n;
}
BENCHMARK(BM_MultiPollTickOwnCost)->UseRealTime();

// A peer that sends a correct 25-byte answer one byte every 250 ms: the call ends one byte gap
// after the first byte instead of waiting for the whole answer (6 s).
void BM_DribbledAnswerCall(benchmark::State& state)
{
    SlaveProcess peer;
    if (!peer.start({"--unit", "3", "--mode", "dribble", "--gap-ms", "250"})) {
        state.SkipWithError("the dribbling peer did not start");
        return;
    }
    MasterControl control;
    control.setDevicePath(peer.line);
    control.setPortOpen(true);
    std::array<qint16, 10> values{};
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        control.MbReadHoldingRegs(3, 0, 10, values);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000);
        state.counters["outcome"] = control.LastErrorNumber();
        // Let the rest of the answer drain before the next request.
        QThread::msleep(25 * 250);
        control.setPortOpen(false);
        control.setPortOpen(true);
    }
    state.counters["rcv_timeout_ms"] = control.RcvTimeout();
    state.counters["byte_gap_ms"] = double(control.byteGapMicroseconds()) / 1000;
    state.counters["worst_call_ms"] = worstMs;
}
BENCHMARK(BM_DribbledAnswerCall)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString why = SlaveProcess::missing(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    SlaveProcess slave;
    if (!slave.start({"--unit", "3", "--unit", "7"})) {
        std::fprintf(stderr, "the pymodbus slave did not start\n");
        return 1;
    }
    line = slave.line;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
