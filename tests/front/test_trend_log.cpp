/*
 * Follows the trend data from actual values to disk: trendRow turns a TzkProsess into fifteen plot
 * channels, Timer4Timer emits them as trendSample stamped with the test clock, logFilePath turns
 * the configured log path into a usable one, and TrendLog writes a CSV header once and then one
 * line per append while recording. Values enter TzkProsess through the same three-character Decode
 * used for relay replies.
 */
#include "clock.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "logic/trend_log.h"
#include "relay/conversions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zkfront;

namespace {

void decode(TzkProsess& p, char letter, int byte)
{
    // The byte becomes the three characters a reply would carry.
    const QByteArray d = IntTo3ByteStr(byte).toLatin1();
    p.Decode(letter, d[0], d[1], d[2]);
}

// A missing file gives an empty list, and the empty tail after the final newline is dropped so the
// size equals the number of lines.
QByteArrayList lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList out = f.readAll().split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

const QByteArray Header = "Time,I-Red,I-White,I-Blue,Thermal_Cap,Vphase,Vline,DI1,DI2,DI3,DI4,"
                          "DI5,RELAY1,RELAY2,RELAY3,RELAY4";

// From the rows: currents are four times the byte (10 gives 40, 255 gives 1020, 26 gives 104) and
// channel 3 shows A's byte. Input k reads 10k when on and 10k-9 when off; relay k reads 50+10k
// when on and 41+10k when off.
TEST(TrendRowTest, ChannelsFromTheActualValues)
{
    TzkProsess p;
    // Before any reply: currents 0, all capacity left, inputs and relays off.
    EXPECT_EQ(trendRow(p), (TrendRow{0, 0, 0, 100, 0, 0, 1, 11, 21, 31, 41, 51, 61, 71, 81}));

    decode(p, 'C', 10);  // 40 %
    decode(p, 'D', 255); // 1020 %
    decode(p, 'E', 26);  // 104 %
    decode(p, 'A', 30);  // 70 % remaining: 30 used
    decode(p, 'H', 100);
    decode(p, 'c', 1);  // input 1 active: "00001"
    decode(p, 'l', 5);  // relays 1 and 3
    decode(p, 's', 25); // the plot keeps percent whatever the model
    const TrendRow row = trendRow(p);
    EXPECT_EQ(row[0], 40);
    EXPECT_EQ(row[1], 1020);
    EXPECT_EQ(row[2], 104);
    EXPECT_EQ(row[3], 30);
    EXPECT_DOUBLE_EQ(row[4], 312.5);
    EXPECT_DOUBLE_EQ(row[5], 546.9);
    EXPECT_EQ((std::array{row[6], row[7], row[8], row[9], row[10]}),
              (std::array<double, 5>{10, 11, 21, 31, 41}));
    EXPECT_EQ((std::array{row[11], row[12], row[13], row[14]}),
              (std::array<double, 4>{60, 61, 80, 81}));

    decode(p, 'c', 31); // all five inputs
    decode(p, 'l', 15);
    const TrendRow all = trendRow(p);
    EXPECT_EQ((std::array{all[6], all[10], all[11], all[14]}),
              (std::array<double, 4>{10, 50, 60, 90}));
    decode(p, 'A', 120); // capacity remaining -20: 120 used
    // A byte above 100 still shows as its own value.
    EXPECT_EQ(trendRow(p)[3], 120);
}

TEST(TrendRowTest, Timer4TimerStampsTheRowWithTheClock)
{
    MainState s;
    TComps comps(s);
    for (QTimer* t :
         {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5, comps.Timer6})
        t->stop();
    const QDateTime at(QDate(2024, 3, 15), QTime(14, 7, 9));
    // The fixed clock makes the stamp predictable; it is reset before the asserts so that a
    // failing check cannot leave it set.
    suite::Clock::set(at);
    decode(s.Prosess, 'A', 30);
    QSignalSpy spy(&comps, &TComps::trendSample);
    comps.Timer4Timer();
    suite::Clock::set(std::nullopt);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toDateTime(), at);
}

// Blank text gives no path, and a single or doubled backslash becomes one slash.
TEST(LogFilePathTest, SettingsFilePathsBecomeUsablePaths)
{
    const struct {
        const char* logPath;
        const char* path;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"/opt/zk\\\\Log", "/opt/zk/Log"}, // the default: folder, "\", "\Log"
        {"/opt/zk/trend.csv", "/opt/zk/trend.csv"},
        {"logs\\trend.csv", "logs/trend.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logFilePath(c.logPath), c.path) << c.logPath;
}

// The temporary directory is removed with each test; the row holds the values of the trendRow
// test.
struct TrendLogTest : ::testing::Test {
    QTemporaryDir dir;
    TrendLog log;
    const QDateTime t0{QDate(2024, 3, 15), QTime(14, 7, 9)};
    TrendRow row{40, 1020, 104, 30, 312.5, 546.9, 10, 11, 21, 31, 41, 60, 61, 80, 81};
};

TEST_F(TrendLogTest, StartThreeRowsStopGivesHeaderAndThreeLines)
{
    // The default LogPath form: program folder, a doubled backslash, "Log".
    const QString logPath = dir.path() + "\\\\Log";
    // start returns an empty string on success and a reason otherwise.
    EXPECT_EQ(log.start(logPath), "");
    EXPECT_TRUE(log.isActive());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.append(t0.addSecs(i), row), "");
        // Each line is on disk as soon as it is written.
        EXPECT_EQ(lines(dir.filePath("Log")).size(), 2 + i);
    }
    log.stop();
    EXPECT_FALSE(log.isActive());
    EXPECT_EQ(log.append(t0.addSecs(9), row), ""); // not recording: nothing written

    const QByteArrayList got = lines(dir.filePath("Log"));
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], Header);
    // The timestamp is written as yyyy-MM-dd HH:mm:ss, followed by the fifteen channels in header
    // order.
    EXPECT_EQ(got[1], "2024-03-15 14:07:09,40,1020,104,30,312.5,546.9,10,11,21,31,41,60,61,80,81");
    EXPECT_TRUE(got[3].startsWith("2024-03-15 14:07:11,"));

    // Recording again appends to the same log without a second header.
    EXPECT_EQ(log.start(logPath), "");
    EXPECT_EQ(log.append(t0.addSecs(60), row), "");
    log.stop();
    const QByteArrayList again = lines(dir.filePath("Log"));
    // One header, three lines, then one more line from the second recording.
    ASSERT_EQ(again.size(), 5);
    EXPECT_EQ(again.count(Header), 1);
}

TEST_F(TrendLogTest, WithoutLogPathNothingStartsAndNothingIsWritten)
{
    const QString why = log.start("");
    EXPECT_TRUE(why.contains("No log file is set")) << why.toStdString();
    EXPECT_FALSE(log.isActive());
    EXPECT_EQ(log.append(t0, row), "");
    // No file may appear in the directory after a refused start.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(TrendLogTest, ALogThatCannotBeOpenedIsReported)
{
    // A plain file named "file" keeps a folder of that name from being created beneath the
    // directory.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder where the log's folder should be cannot take the log.
    const QString why = log.start(dir.filePath("file/Log"));
    EXPECT_TRUE(why.startsWith("Can not open the log file")) << why.toStdString();
    EXPECT_FALSE(log.isActive());
}

} // namespace
