#include "fake_serial_link.h"
#include "ini_file.h"
#include "qt_serial_link.h"
#include "serial_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace suite;

namespace {

// Runs the event loop until `done` or `ms` milliseconds have passed; returns done().
bool spinUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

TEST(DevicePath, PortNamesMapToDevices)
{
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM12", "/dev/ttyS11"},
        {"com3", "/dev/ttyS2"},
        {" COM2 ", "/dev/ttyS1"},
        {"/dev/pts/4", "/dev/pts/4"},
        {"./ptyA", "./ptyA"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", "/dev/COM0"},
        {"COM", "/dev/COM"},
        {"COMX1", "/dev/COMX1"},
        {"", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(devicePath(name), path) << name;
}

class PortSettingsTest : public ::testing::Test {
protected:
    QByteArray contents() const
    {
        QFile f(ini.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    IniFile ini{dir.filePath("ZkFront.ini")};
};

TEST_F(PortSettingsTest, DefaultsAreStoredAsTheDesignTexts)
{
    storePortSettings(ini, PortSettings{});
    EXPECT_EQ(contents(), "[ComPort]\nPort=COM1\nBaudRate=19200\nStopBits=1\nDataBits=8\n"
                          "Parity=None\nFlowControl=None\n");
}

TEST_F(PortSettingsTest, StoreThenLoadGivesTheSameSettings)
{
    PortSettings custom;
    custom.Port = "/dev/pts/9";
    custom.BaudRate = "Custom";
    custom.CustomBaudRate = 250000;
    custom.StopBits = "2";
    custom.DataBits = "7";
    custom.Parity = "Even";
    custom.FlowControl = "Hardware";
    storePortSettings(ini, custom);
    EXPECT_EQ(ini.readInteger("ComPort", "CustomBaudRate", 0), 250000);
    PortSettings loaded;
    loadPortSettings(ini, loaded);
    EXPECT_EQ(loaded, custom);

    PortSettings plain;
    plain.Port = "COM2";
    plain.BaudRate = "9600";
    plain.StopBits = "1.5";
    plain.Parity = "Space";
    plain.FlowControl = "Software";
    storePortSettings(ini, plain);
    loadPortSettings(ini, loaded);
    plain.CustomBaudRate = 250000; // the key stays in the file and is read back
    EXPECT_EQ(loaded, plain);
}

TEST_F(PortSettingsTest, LoadKeepsCurrentValuesForAbsentKeysAndUnknownTexts)
{
    PortSettings current;
    current.Port = "COM3";
    current.BaudRate = "4800";
    current.Parity = "Odd";
    PortSettings loaded = current;
    loadPortSettings(ini, loaded); // no file
    EXPECT_EQ(loaded, current);

    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ComPort]\nPort=COM4\nBaudRate=fast\nStopBits=3\nDataBits=9\nParity=even\n"
            "FlowControl=hardware\nCustomBaudRate=x\n");
    f.close();
    loadPortSettings(ini, loaded);
    PortSettings expected = current;
    expected.Port = "COM4";
    expected.Parity = "Even";
    expected.FlowControl = "Hardware";
    EXPECT_EQ(loaded, expected);
}

TEST(FakeSerialLinkTest, RecordsWritesAndFailsLikeAPort)
{
    FakeSerialLink link;
    EXPECT_THROW(link.write("x"), SerialError); // closed
    link.open();
    link.write("ab");
    link.write(QByteArrayView("\0c", 2));
    EXPECT_EQ(link.writes, (QList<QByteArray>{"ab", QByteArray("\0c", 2)}));
    EXPECT_EQ(link.written(), QByteArray("ab\0c", 4));

    link.failWrites = true;
    try {
        link.write("x");
        ADD_FAILURE() << "no error";
    } catch (const SerialError& e) {
        EXPECT_STREQ(e.what(), "Unable to write to com port (error code: 7)");
    }
    link.close();
    link.failOpen = true;
    EXPECT_THROW(link.open(), SerialError);
    EXPECT_FALSE(link.isOpen());

    QByteArray got;
    QObject::connect(&link, &SerialLink::received, [&](const QByteArray& c) { got += c; });
    link.inject("\x02"
                "A1\x04");
    EXPECT_EQ(got, "\x02"
                   "A1\x04");
}

TEST(SerialLinkTest, NewPortNameOnAnOpenLinkReopensOtherChangesDoNot)
{
    FakeSerialLink link;
    PortSettings s;
    s.BaudRate = "9600";
    link.setSettings(s); // closed: nothing opens
    EXPECT_EQ(link.opens, 0);

    link.open();
    s.Parity = "Even";
    link.setSettings(s);
    EXPECT_EQ(link.closes, 0);
    s.Port = "COM2";
    link.setSettings(s);
    EXPECT_EQ(link.closes, 1);
    EXPECT_EQ(link.opens, 2);
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(link.settings().Port, "COM2");

    link.failOpen = true; // the new port is busy: the link ends up closed, on the new name
    s.Port = "COM3";
    EXPECT_THROW(link.setSettings(s), SerialError);
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.settings().Port, "COM3");
}

TEST(SerialLinkTest, BufferSizesAreTakenEvenAndChangeNothingElse)
{
    FakeSerialLink link;
    link.open();
    link.setInputSize(41);
    link.setOutputSize(40);
    EXPECT_EQ(link.inputSize(), 40);
    EXPECT_EQ(link.outputSize(), 40);
    EXPECT_TRUE(link.isOpen());
}

// A pair of connected pseudo-terminals made by socat; the test holds end b, the link opens a.
class PtyPair {
public:
    ~PtyPair()
    {
        if (fd >= 0)
            ::close(fd);
        if (socat.state() != QProcess::NotRunning) {
            socat.terminate();
            if (!socat.waitForFinished(2000))
                socat.kill();
            socat.waitForFinished(2000);
        }
    }

    // Empty on success, otherwise why the pair could not be made.
    QString start()
    {
        socat.start("socat", {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        if (!socat.waitForStarted(3000))
            return "socat did not start";
        static const QRegularExpression pty(R"(PTY is (\S+))");
        QByteArray err;
        QElapsedTimer t;
        t.start();
        QStringList paths;
        while (paths.size() < 2 && t.elapsed() < 5000) {
            socat.waitForReadyRead(200);
            err += socat.readAllStandardError();
            paths.clear();
            for (auto it = pty.globalMatch(QString::fromLocal8Bit(err)); it.hasNext();)
                paths << it.next().captured(1);
        }
        if (paths.size() < 2)
            return "socat gave no pty pair: " + QString::fromLocal8Bit(err);
        a = paths[0];
        b = paths[1];
        fd = ::open(b.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd < 0 ? "cannot open " + b : QString();
    }

    void send(const QByteArray& bytes) const
    {
        ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    }

    // What arrives at end b until `n` bytes are in or `ms` milliseconds pass.
    QByteArray take(qsizetype n, int ms = 3000) const
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < ms) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buf[4096];
                const ssize_t r = ::read(fd, buf, sizeof buf);
                if (r > 0)
                    got.append(buf, r);
            }
        }
        return got;
    }

    QProcess socat;
    QString a, b;
    int fd = -1;
};

class QtSerialLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_common_serial";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv); // lives to the end of the program
    }

    void SetUp() override
    {
        if (QStandardPaths::findExecutable("socat").isEmpty())
            GTEST_SKIP() << "socat is not installed: no pseudo-terminal pairs to test with";
        const QString why = pair.start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        PortSettings s;
        s.Port = pair.a;
        link.setSettings(s);
        QObject::connect(&link, &SerialLink::received, [this](const QByteArray& c) {
            chunks << c;
            got += c;
        });
    }

    static inline QCoreApplication* app = nullptr;
    PtyPair pair;
    QtSerialLink link;
    QList<QByteArray> chunks;
    QByteArray got;
};

QByteArray everyByte()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    return all;
}

TEST_F(QtSerialLinkTest, BytesGoOutAndComeInExactly)
{
    link.open();
    ASSERT_TRUE(link.isOpen());
    const QByteArray out = everyByte() + "\r\n\x04" + everyByte();
    link.write(out);
    EXPECT_EQ(pair.take(out.size()), out);

    const QByteArray in = everyByte() + "\x02"
                                        "A0123C\x04";
    pair.send(in);
    ASSERT_TRUE(spinUntil([&] { return got.size() >= in.size(); }));
    spinFor(50);
    EXPECT_EQ(got, in);

    link.close();
    EXPECT_FALSE(link.isOpen());
    EXPECT_THROW(link.write("x"), SerialError);
}

TEST_F(QtSerialLinkTest, OpeningAMissingDeviceFails)
{
    for (const char* name : {"/dev/zk-no-such-port", "COM250", "zk-no-such-port"}) {
        PortSettings s;
        s.Port = name;
        link.setSettings(s);
        try {
            link.open();
            ADD_FAILURE() << "opened " << name;
        } catch (const SerialError& e) {
            const QString text = e.what();
            EXPECT_TRUE(text.startsWith("Unable to open com port (error code: ") &&
                        text.endsWith(")"))
                << text.toStdString();
            EXPECT_NE(e.code(), 0);
            EXPECT_FALSE(e.reason().isEmpty()); // the system's words, e.g. "No such file..."
        }
        EXPECT_FALSE(link.isOpen());
    }
}

TEST_F(QtSerialLinkTest, SettingsApplyToTheOpenPortAndANewNameMovesTheLink)
{
    link.open();
    PortSettings s = link.settings();
    s.BaudRate = "9600";
    s.Parity = "Even";
    s.DataBits = "7";
    link.setSettings(s);
    ASSERT_TRUE(link.isOpen());

    PtyPair second;
    const QString why = second.start();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    s.Port = second.a;
    link.setSettings(s);
    ASSERT_TRUE(link.isOpen());
    link.write("moved");
    EXPECT_EQ(second.take(5), "moved");
    EXPECT_EQ(pair.take(1, 200), "");
}

TEST_F(QtSerialLinkTest, BlockingReadWaitsForTheFirstByteAndLeavesTheRestToReceived)
{
    link.open();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.read(1, 200), "");
    EXPECT_GE(t.elapsed(), 190);
    EXPECT_LT(t.elapsed(), 2000);

    QThread* peer = QThread::create([this] {
        QThread::msleep(100);
        pair.send("ACK");
    });
    peer->start();
    const QByteArray first = link.read(10, 3000);
    peer->wait();
    delete peer;
    EXPECT_TRUE(QByteArray("ACK").startsWith(first)) << first.toStdString();
    EXPECT_FALSE(first.isEmpty());
    const QByteArray rest = QByteArray("ACK").mid(first.size());

    pair.send("abcdef");
    QThread::msleep(100);
    const QByteArray two = link.read(rest.size() + 2, 1000);
    EXPECT_EQ(two, rest + "ab");
    ASSERT_TRUE(spinUntil([&] { return got.size() >= 4; }));
    spinFor(50);
    EXPECT_EQ(got, "cdef"); // what read left over comes through received, once
}

TEST_F(QtSerialLinkTest, ArrivalsDuringAWriteAreHandedOnAfterIt)
{
    link.open();
    bool writing = false;
    bool nested = false;
    QObject::connect(&link, &SerialLink::received, [&] { nested = nested || writing; });
    pair.send("xyz");
    QThread::msleep(100); // the bytes wait at the port while the write runs
    const QByteArray big(3000, 'w');
    writing = true;
    link.write(big);
    writing = false;
    EXPECT_FALSE(nested);
    EXPECT_EQ(pair.take(big.size()), big);
    ASSERT_TRUE(spinUntil([&] { return got.size() >= 3; }));
    spinFor(50);
    EXPECT_EQ(got, "xyz");
}

// A handler that runs the event loop, as a modal box does, while more bytes arrive: the link
// hands those on only after the handler has returned, never into the middle of it.
TEST_F(QtSerialLinkTest, ADeliveryNeverStartsWhileAnotherRuns)
{
    link.open();
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    QObject::connect(&link, &SerialLink::received, [&] {
        deepest = qMax(deepest, ++depth);
        // Each of the first deliveries (the later of them come from the link's own timer, as
        // under a flood) waits in an event loop while the peer sends more.
        if (++calls <= 3) {
            pair.send(QByteArray(1, char('0' + calls)));
            QEventLoop loop;
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    });
    const QByteArray flood(2 * QtSerialLink::ChunkBytes + 10, 'f');
    pair.send(flood);
    ASSERT_TRUE(spinUntil([&] { return got.size() >= flood.size() + 3; }));
    spinFor(50);
    EXPECT_EQ(deepest, 1);
    // Nothing lost, nothing handed on twice, in the order it came.
    QByteArray letters = got;
    letters.replace('f', "");
    EXPECT_EQ(got.count('f'), flood.size());
    EXPECT_EQ(letters, "123");
}

TEST_F(QtSerialLinkTest, PurgeInputDropsWhatHasNotBeenTaken)
{
    link.open();
    pair.send("stale");
    QThread::msleep(100);
    link.purgeInput();
    spinFor(100);
    pair.send("new");
    ASSERT_TRUE(spinUntil([&] { return got.endsWith("new"); }));
    EXPECT_EQ(got, "new");
}

TEST_F(QtSerialLinkTest, LinkClosesWhenTheFarEndGoesAway)
{
    link.open();
    pair.socat.terminate();
    pair.socat.waitForFinished(2000);
    EXPECT_TRUE(spinUntil([&] { return !link.isOpen(); }, 3000));
}

TEST_F(QtSerialLinkTest, AFullLineIsBusyNotLost)
{
    link.open();
    int lost = 0;
    QObject::connect(&link, &SerialLink::lost, [&] { ++lost; });
    // The peer reads nothing: the driver's queue fills and the write waits out its time limit.
    const QByteArray big(1 << 20, 'b');
    EXPECT_THROW(link.write(big), SerialError);
    spinFor(100);
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(lost, 0);

    pair.take(big.size(), 500); // the peer drains the line
    link.write("after");
    EXPECT_TRUE(pair.take(1 << 21, 500).endsWith("after"));
}

TEST_F(QtSerialLinkTest, AFloodComesInBoundedChunksWhileTimersRun)
{
    link.open();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    std::atomic<bool> stop = false;
    QThread* peer = QThread::create([&] {
        const QByteArray junk(4096, 'j');
        while (!stop) {
            pollfd p{pair.fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) > 0 && ::write(pair.fd, junk.constData(), junk.size()) < 0 &&
                errno != EAGAIN)
                break;
        }
    });
    peer->start();
    spinFor(1000);
    stop = true;
    peer->wait();
    delete peer;
    timer.stop();

    qsizetype largest = 0;
    for (const QByteArray& c : chunks)
        largest = qMax(largest, c.size());
    EXPECT_LE(largest, QtSerialLink::ChunkBytes);
    // A bounded rate, however fast the peer writes.
    EXPECT_LT(got.size(), 2 * QtSerialLink::BytesPerSecond);
    EXPECT_GT(got.size(), 0);
    EXPECT_GE(ticks, 10); // 50 when idle; the timer is not starved
}

// A pseudo-terminal whose device the link reaches under a fixed name in a folder, as a USB
// adapter is reached under its /dev name: the test can take it away and plug a new one in.
class NamedPty {
public:
    explicit NamedPty(QString name) : name_(std::move(name)) {}
    ~NamedPty() { unplug(); }

    bool plug()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        return QFile::link(QString::fromLocal8Bit(::ptsname(master)), name_);
    }
    void unplug()
    {
        QFile::remove(name_);
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    QByteArray take(qsizetype n, int ms = 3000) const
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < ms) {
            pollfd p{master, POLLIN, 0};
            char buf[256];
            if (::poll(&p, 1, 20) > 0)
                if (const ssize_t r = ::read(master, buf, sizeof buf); r > 0)
                    got.append(buf, r);
        }
        return got;
    }

    int master = -1;

private:
    QString name_;
};

TEST_F(QtSerialLinkTest, AHungUpLineIsLostWhateverErrnoSays)
{
    // A read on a hung-up terminal (an adapter unplugged, the far end of a pseudo-terminal
    // closed) gives 0 bytes and leaves errno as the last failing call set it, often "Resource
    // temporarily unavailable" from the event loop's own wake-ups: no sign of a busy line.
    QTemporaryDir dir;
    const QString name = dir.filePath("ttyZK");
    NamedPty device(name);
    ASSERT_TRUE(device.plug());
    PortSettings s;
    s.Port = name;
    link.setSettings(s);
    link.open();
    int lost = 0;
    QObject::connect(&link, &SerialLink::lost, [&] { ++lost; });
    ::close(device.master); // the far end goes; the name stays, as a slow unplug leaves it
    device.master = -1;
    usleep(100 * 1000); // the line is hung up by now
    errno = EAGAIN;
    EXPECT_TRUE(spinUntil([&] { return lost == 1; }, 3000));
    EXPECT_FALSE(link.isOpen());
}

TEST_F(QtSerialLinkTest, ALostPortIsReopenedWhenItComesBack)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("ttyZK");
    auto device = std::make_unique<NamedPty>(name);
    ASSERT_TRUE(device->plug());
    PortSettings s;
    s.Port = name;
    link.setSettings(s);
    link.open();
    int lost = 0;
    int reopened = 0;
    QObject::connect(&link, &SerialLink::lost, [&] { ++lost; });
    QObject::connect(&link, &SerialLink::reopened, [&] { ++reopened; });

    device->unplug();
    ASSERT_TRUE(spinUntil([&] { return lost == 1; }, 3000));
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(link.isLost());
    spinFor(1200); // still gone: tried again and again, quietly
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(reopened, 0);

    device = std::make_unique<NamedPty>(name);
    ASSERT_TRUE(device->plug());
    ASSERT_TRUE(spinUntil([&] { return reopened == 1; }, 2500));
    EXPECT_TRUE(link.isOpen());
    EXPECT_FALSE(link.isLost());
    link.write("back");
    EXPECT_EQ(device->take(4), "back");
    ASSERT_EQ(::write(device->master, "in", 2), 2);
    EXPECT_TRUE(spinUntil([&] { return got.endsWith("in"); }));

    // Closed by the program, a port is not tried again.
    device->unplug();
    ASSERT_TRUE(spinUntil([&] { return lost == 2; }, 3000));
    link.close();
    EXPECT_FALSE(link.isLost());
    device = std::make_unique<NamedPty>(name);
    ASSERT_TRUE(device->plug());
    spinFor(1300);
    EXPECT_FALSE(link.isOpen());
}

} // namespace
