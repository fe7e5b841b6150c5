// The master control against pymodbus on a pty: every function round-trips, every failure gets
// its number and text, and no call stores outside the buffer it is given.
#include "logic/master_control.h"
#include "slave_process.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include <array>
#include <vector>

using namespace pollsim;

namespace {

// One slave process serving units 3 and 7 for the whole suite; writes use registers that the
// reads do not look at.
class PollSimControl : public ::testing::Test {
protected:
    static inline SlaveProcess* slave = nullptr;

    static void SetUpTestSuite()
    {
        if (!SlaveProcess::missing().isEmpty())
            return;
        slave = new SlaveProcess;
        if (!slave->start({"--unit", "3", "--unit", "7", "--broadcast"})) {
            delete slave;
            slave = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete slave;
        slave = nullptr;
    }
    void SetUp() override
    {
        if (!SlaveProcess::missing().isEmpty())
            GTEST_SKIP() << SlaveProcess::missing().toStdString();
        ASSERT_NE(slave, nullptr) << "the pymodbus slave did not start";
        control.setDevicePath(slave->line);
        control.setRcvTimeout(500);
        control.setPortOpen(true);
        ASSERT_EQ(control.LastErrorNumber(), 0) << control.LastErrorString().toStdString();
    }
    void expectOk()
    {
        EXPECT_EQ(control.LastErrorNumber(), 0);
        EXPECT_EQ(control.LastErrorString(), QStringLiteral("No error"));
    }
    std::vector<int> holding(int unit, int start, int count)
    {
        std::array<qint16, 21> v{};
        control.MbReadHoldingRegs(unit, start, count, v);
        expectOk();
        return {v.begin(), v.begin() + count};
    }

    MasterControl control;
};

TEST_F(PollSimControl, ReadsRoundTrip)
{
    std::array<qint16, 21> v{};
    control.MbReadCoilStatus(3, 0, 5, v);
    expectOk();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v[size_t(i)], slaveCoil(i)) << "coil " << i;
    control.MbReadInputStatus(7, 1, 4, v);
    expectOk();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[size_t(i)], slaveInput(1 + i)) << "input " << i;
    EXPECT_EQ(holding(3, 2, 3), (std::vector<int>{302, 303, 304}));
    control.MbReadInputRegs(7, 0, 21, v);
    expectOk();
    EXPECT_EQ(v[0], slaveInputReg(7, 0));
    EXPECT_EQ(v[20], slaveInputReg(7, 20));
}

TEST_F(PollSimControl, WritesRoundTrip)
{
    std::array<qint16, 21> v{};
    // F05: 0xFF00 and its signed spelling switch on, 0 switches off.
    control.MbForceSingleCoil(3, 100, 0xFF00);
    expectOk();
    control.MbForceSingleCoil(3, 101, -256);
    expectOk();
    control.MbForceSingleCoil(3, 102, 0); // was 1 (102 % 3 == 0)
    expectOk();
    control.MbReadCoilStatus(3, 100, 3, v);
    EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{1, 1, 0}));

    control.MbPresetSingleReg(7, 150, 1234);
    expectOk();
    control.MbPresetSingleReg(7, 151, 65535);
    expectOk();
    EXPECT_EQ(holding(7, 150, 2), (std::vector<int>{1234, -1}));

    const std::array<qint16, 3> send{-7, 0, 32767};
    control.MbPresetMultipleRegs(3, 160, 3, send);
    expectOk();
    EXPECT_EQ(holding(3, 160, 3), (std::vector<int>{-7, 0, 32767}));
}

TEST_F(PollSimControl, ReportSlaveIdStoresCountAndBytes)
{
    qint16 count = 0;
    std::array<qint16, 10> data{};
    control.MbReportSlaveID(3, count, data);
    expectOk();
    // Unit, two id bytes, run status.
    EXPECT_EQ(count, 4);
    EXPECT_EQ((std::vector<int>{data[0], data[1], data[2], data[3], data[4]}),
              (std::vector<int>{3, 1, 2, 0xFF, 0}));
}

TEST_F(PollSimControl, BroadcastWriteReachesEverySlaveWithoutWaiting)
{
    QElapsedTimer t;
    t.start();
    control.MbPresetSingleReg(0, 170, 4242);
    expectOk();
    EXPECT_LT(t.elapsed(), 150) << "a broadcast has no answer to wait for";
    QThread::msleep(100);
    EXPECT_EQ(holding(3, 170, 1), std::vector<int>{4242});
    EXPECT_EQ(holding(7, 170, 1), std::vector<int>{4242});
}

TEST_F(PollSimControl, SlaveFailuresGetTheirNumbers)
{
    struct Case {
        const char* what;
        int slave, start, count, error;
        const char* text;
    };
    const Case cases[] = {
        {"address beyond the slave's table", 3, 9990, 2, 2, "Illegal Data Address"},
        {"unit nobody serves", 5, 0, 1, 9, "Receive Timeout"},
    };
    for (const Case& c : cases) {
        std::array<qint16, 21> v{};
        v.fill(77);
        control.MbReadHoldingRegs(c.slave, c.start, c.count, v);
        EXPECT_EQ(control.LastErrorNumber(), c.error) << c.what;
        EXPECT_EQ(control.LastErrorString(), QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(v[0], 77) << c.what << ": a failed read leaves the buffer alone";
        // The line is clean again: the next request succeeds.
        EXPECT_EQ(holding(7, 0, 1), std::vector<int>{700}) << c.what;
    }
}

TEST_F(PollSimControl, RefusesWhatDoesNotFitAndSendsNothing)
{
    std::array<qint16, 8> v{};
    v.fill(55);
    const qint64 before = control.requestCount();
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"count beyond the buffer",
         [&] { control.MbReadHoldingRegs(3, 0, 6, std::span(v).first(5)); }},
        {"negative count", [&] { control.MbReadCoilStatus(3, 0, -1, v); }},
        {"count 0: Modbus quantities start at 1", [&] { control.MbReadHoldingRegs(3, 0, 0, v); }},
        {"write count 0",
         [&] { control.MbPresetMultipleRegs(3, 0, 0, std::span<const qint16>(v)); }},
        {"slave 248", [&] { control.MbReadInputRegs(248, 0, 1, v); }},
        {"start wider than 16 bits", [&] { control.MbReadInputStatus(3, 70000, 1, v); }},
        {"coil value neither on nor off", [&] { control.MbForceSingleCoil(3, 0, 1); }},
        {"write count beyond the buffer",
         [&] { control.MbPresetMultipleRegs(3, 0, 9, std::span<const qint16>(v)); }},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(control.LastErrorNumber(), 30) << c.what;
        EXPECT_EQ(control.LastErrorString(), QStringLiteral("Illegal Control Value")) << c.what;
    }
    EXPECT_EQ(control.requestCount(), before);
    for (qint16 x : v)
        EXPECT_EQ(x, 55);
}

// Raw-mode peers: one that never answers and one that answers with a broken CRC.
TEST(PollSimControlPeers, SilentAndBrokenCrcPeers)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    struct Case {
        const char* mode;
        int error;
        const char* text;
    };
    for (const Case c : {Case{"silent", 9, "Receive Timeout"}, Case{"badcrc", 11, "CRC Error"}}) {
        SlaveProcess peer;
        ASSERT_TRUE(peer.start({"--mode", c.mode})) << c.mode;
        MasterControl control;
        control.setDevicePath(peer.line);
        control.setRcvTimeout(500);
        control.setPortOpen(true);
        ASSERT_EQ(control.LastErrorNumber(), 0);
        std::array<qint16, 10> v{};
        v.fill(9);
        control.MbReadHoldingRegs(1, 0, 10, v);
        EXPECT_EQ(control.LastErrorNumber(), c.error) << c.mode;
        EXPECT_EQ(control.LastErrorString(), QString::fromLatin1(c.text)) << c.mode;
        EXPECT_EQ(v[0], 9) << c.mode;
        control.MbPresetSingleReg(1, 0, 5);
        EXPECT_EQ(control.LastErrorNumber(), c.error) << c.mode << " (write)";
    }
}

// A slave that sends a correct answer a byte at a time: after the first byte, each further one
// must come within the gap of the line's pace (16 character times, at least 20 ms), so such a
// slave holds a call for about the receive time-out plus the answer's time on the line, not a
// receive time-out per byte.
TEST(PollSimControlPeers, ADribbledAnswerEndsAtTheLinesPace)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    struct Case {
        const char* settings;
        int gapMs, count, error;
        qint64 byteGapUs;
    };
    const Case cases[] = {
        // 25 bytes, 250 ms apart: was 6 s at a 300 ms receive time-out.
        {"9600,N,8,1", 250, 10, 9, 20'000},
        {"9600,N,8,1", 60, 1, 9, 20'000},
        // At 1200 baud a character takes 8.3 ms: 60 ms between bytes is slow but not broken.
        {"1200,N,8,1", 60, 1, 0, 133'344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + std::string(", ") + std::to_string(c.gapMs) + " ms");
        SlaveProcess peer;
        ASSERT_TRUE(
            peer.start({"--unit", "3", "--mode", "dribble", "--gap-ms", QString::number(c.gapMs)}));
        MasterControl control;
        control.setDevicePath(peer.line);
        control.setSettings(QString::fromLatin1(c.settings));
        control.setPortOpen(true);
        ASSERT_EQ(control.LastErrorNumber(), 0);
        EXPECT_EQ(control.RcvTimeout(), 300);
        EXPECT_EQ(control.byteGapMicroseconds(), c.byteGapUs);
        std::array<qint16, 10> v{};
        QElapsedTimer t;
        t.start();
        control.MbReadHoldingRegs(3, 0, c.count, v);
        const qint64 ms = t.elapsed();
        EXPECT_EQ(control.LastErrorNumber(), c.error);
        if (c.error == 0)
            EXPECT_EQ(v[0], 300);
        else // the receive time-out, the answer's time on the line and one gap, with room for load
            EXPECT_LT(ms, 300 + 30 + 20 + 650);
    }
}

// Count 0 asks for nothing: it is refused and no byte reaches the line (the silent peer prints
// every request it hears).
TEST(PollSimControlPeers, CountZeroSendsNothing)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    SlaveProcess peer;
    ASSERT_TRUE(peer.start({"--mode", "silent"}));
    MasterControl control;
    control.setDevicePath(peer.line);
    control.setRcvTimeout(100);
    control.setPortOpen(true);
    std::array<qint16, 4> v{};
    control.MbReadHoldingRegs(3, 0, 0, v);
    EXPECT_EQ(control.LastErrorNumber(), 30);
    control.MbPresetMultipleRegs(3, 0, 0, std::span<const qint16>(v));
    EXPECT_EQ(control.LastErrorNumber(), 30);
    control.MbReadCoilStatus(3, 0, 0, v);
    EXPECT_EQ(control.LastErrorNumber(), 30);
    // One request that does go out, to see what the peer heard.
    control.MbReadHoldingRegs(3, 0, 1, v);
    EXPECT_EQ(control.LastErrorNumber(), 9);
    while (!peer.process.canReadLine())
        ASSERT_TRUE(peer.process.waitForReadyRead(5000));
    EXPECT_EQ(peer.process.readLine().trimmed(), QByteArray("HEARD 03030000000185e8"));
    peer.process.waitForReadyRead(200);
    EXPECT_EQ(peer.process.readAll(), QByteArray());
}

// A slave id longer than the buffer is cut to it; the byte count still tells its length.
TEST(PollSimControlPeers, LongSlaveIdIsCutToTheBuffer)
{
    if (!SlaveProcess::missing().isEmpty())
        GTEST_SKIP() << SlaveProcess::missing().toStdString();
    SlaveProcess peer;
    ASSERT_TRUE(peer.start({"--unit", "9", "--id-length", "14"}));
    MasterControl control;
    control.setDevicePath(peer.line);
    control.setRcvTimeout(500);
    control.setPortOpen(true);
    std::array<qint16, 12> store{};
    store.fill(-1);
    qint16 count = 0;
    control.MbReportSlaveID(9, count, std::span(store).first(10));
    EXPECT_EQ(control.LastErrorNumber(), 0);
    EXPECT_EQ(count, 15);
    EXPECT_EQ((std::vector<int>(store.begin(), store.end())),
              (std::vector<int>{9, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1}));
}

// Opening and the stored properties need no slave.
TEST(PollSimControlPort, OpeningAndPropertiesReportTheirNumbers)
{
    MasterControl control;
    EXPECT_EQ(control.Settings(), QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(control.CommPort(), 0);
    EXPECT_EQ(control.RcvTimeout(), 300);
    EXPECT_EQ(control.XmtTimeout(), 500);

    control.setPortOpen(true);
    EXPECT_EQ(control.LastErrorNumber(), 20);
    EXPECT_EQ(control.LastErrorString(), QStringLiteral("Illegal Comm Port Number"));
    std::array<qint16, 1> v{};
    control.MbReadHoldingRegs(1, 0, 1, v);
    EXPECT_EQ(control.LastErrorNumber(), 20) << "a request on no port";

    control.setDevicePath(QStringLiteral("/dev/no-such-line"));
    control.setPortOpen(true);
    EXPECT_EQ(control.LastErrorNumber(), 21);
    EXPECT_EQ(control.LastErrorString(), QStringLiteral("Can't Open Comm Port"));
    EXPECT_FALSE(control.PortOpen());
    control.MbReadHoldingRegs(1, 0, 1, v);
    EXPECT_EQ(control.LastErrorNumber(), 21) << "a request on a port that did not open";

    control.setDevicePath(QStringLiteral("COM3"));
    EXPECT_EQ(control.CommPort(), 3);
    EXPECT_EQ(control.portName(), QStringLiteral("/dev/ttyS2"));
    control.setDevicePath(QStringLiteral("ttyUSB0"));
    EXPECT_EQ(control.portName(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_FALSE(control.setCommPort(-1));
    EXPECT_EQ(control.LastErrorNumber(), 20);

    struct Case {
        const char* settings;
        int error;
    };
    for (const Case c :
         {Case{"9600,X,8,1", 23}, Case{"9601,N,8,1", 24}, Case{"abc", 24}, Case{"9600,N,8,3", 25},
          Case{"9600,N,8", 25}, Case{"9600,N,9,1", 26}, Case{"19200,e,8,2", 0}}) {
        EXPECT_EQ(control.setSettings(QString::fromLatin1(c.settings)), c.error == 0);
        EXPECT_EQ(control.LastErrorNumber(), c.error) << c.settings;
    }
    EXPECT_EQ(control.Settings(), QStringLiteral("19200,e,8,2")) << "refused texts are not kept";

    for (int bad : {0, -5, 60001}) {
        EXPECT_FALSE(control.setRcvTimeout(bad));
        EXPECT_EQ(control.LastErrorNumber(), 28);
        EXPECT_EQ(control.LastErrorString(), QStringLiteral("Illegal Timeout Period"));
        EXPECT_FALSE(control.setXmtTimeout(bad));
    }
    EXPECT_EQ(control.RcvTimeout(), 300);

    for (int n : {13, 27, 31, 99, -1})
        EXPECT_EQ(mbErrorText(n), QStringLiteral("Unknown Error")) << n;
}

} // namespace
