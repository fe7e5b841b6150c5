// ZkFront on a line that misbehaves: a peer that floods it with random bytes before it turns
// into a relay, and a device that disappears and comes back under the same name. The real
// program runs against a pseudo-terminal that the test holds; the relay is the simulator's
// logic, answering on the test's end.
#include "relay_simulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>

namespace {

// The device end the program opens, reached under a fixed name as a USB adapter is: the test
// holds the other end and can take the device away and plug a new one in.
class NamedPty {
public:
    explicit NamedPty(QString name) : name_(std::move(name)) {}
    ~NamedPty() { unplug(); }

    bool plug()
    {
        // Not inherited by the program, or closing it here would not take the device away.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return false;
        return QFile::link(QString::fromLocal8Bit(::ptsname(master_)), name_);
    }
    void unplug()
    {
        QFile::remove(name_);
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // What the program sent since the last call, waiting up to `ms` for something.
    QByteArray readSome(int ms) const
    {
        QByteArray got;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) {
            char buf[4096];
            while (true) {
                const ssize_t r = ::read(master_, buf, sizeof buf);
                if (r <= 0)
                    break;
                got.append(buf, r);
            }
        }
        return got;
    }
    // Writes what the line takes now; returns the count.
    qsizetype writeSome(const QByteArray& bytes) const
    {
        const ssize_t n = ::write(master_, bytes.constData(), size_t(bytes.size()));
        return n > 0 ? n : 0;
    }
    void writeAll(QByteArray bytes) const
    {
        QElapsedTimer t;
        t.start();
        while (!bytes.isEmpty() && t.elapsed() < 2000) {
            bytes.remove(0, writeSome(bytes));
            if (!bytes.isEmpty()) {
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 20);
            }
        }
    }
    int fd() const { return master_; }

private:
    QString name_;
    int master_ = -1;
};

// The program's memory and processor time, from /proc.
struct Usage {
    qint64 rssKiB = 0;
    qint64 peakKiB = 0;
    double cpuSeconds = 0;
};

Usage usageOf(qint64 pid)
{
    Usage u;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                u.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            if (line.startsWith("VmHWM:"))
                u.peakKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 13)
            u.cpuSeconds =
                double(f[11].toLongLong() + f[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    return u;
}

class LineTroubleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        device = std::make_unique<NamedPty>(dir.filePath(QStringLiteral("ttyZK")));
        ASSERT_TRUE(device->plug());
        // A copy of the program in the temporary folder, with its own settings file.
        const QString program = dir.filePath(QStringLiteral("ZkFront"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZKFRONT_PATH), program));
        QFile ini(dir.filePath(QStringLiteral("ZkFront.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ComPort]\r\nPort=" + dir.filePath(QStringLiteral("ttyZK")).toLocal8Bit() +
                  "\r\n");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In a sanitizer build, freed memory waits in a quarantine of up to 256 MiB before it
        // is reused; kept small, the resident size shows what the program itself holds.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=4"));
        front.setProcessEnvironment(env);
        front.setWorkingDirectory(dir.path());
        front.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        front.start(program, {});
        ASSERT_TRUE(front.waitForStarted(5000));
    }
    void TearDown() override
    {
        front.kill();
        front.waitForFinished(5000);
    }

    // Plays the relay until `requests` requests were answered or `ms` pass; returns the
    // milliseconds until then, or -1. firstHandledMs: when the program first asked again after
    // a reply, which it does at once only once it has taken the reply's end.
    qint64 serve(relaysim::RelaySimulator& relay, int requests, int ms)
    {
        QElapsedTimer t;
        t.start();
        int answered = 0;
        firstHandledMs = -1;
        while (t.elapsed() < ms) {
            const QByteArray in = device->readSome(20);
            if (in.isEmpty())
                continue;
            if (answered > 0 && firstHandledMs < 0)
                firstHandledMs = t.elapsed();
            const QByteArray out = relay.feed(in);
            device->writeAll(out);
            answered += int(out.count('\x04'));
            if (answered >= requests)
                return t.elapsed();
        }
        return -1;
    }
    qint64 firstHandledMs = -1;

    QTemporaryDir dir;
    std::unique_ptr<NamedPty> device;
    QProcess front;
};

TEST_F(LineTroubleTest, AFloodNeitherGrowsMemoryNorStopsThePoll)
{
    relaysim::RelaySimulator relay;
    ASSERT_GE(serve(relay, 2, 15000), 0) << "ZkFront did not poll";
    const Usage before = usageOf(front.processId());

    // Random bytes as fast as the line takes them, for 20 s; what ZkFront sends is drained.
    std::mt19937 rng(7);
    QByteArray junk(4096, '\0');
    qint64 flooded = 0;
    qint64 peakRss = 0;
    QElapsedTimer t;
    t.start();
    QElapsedTimer sample;
    sample.start();
    while (t.elapsed() < 20000) {
        for (char& c : junk)
            c = char(rng());
        pollfd p{device->fd(), POLLIN | POLLOUT, 0};
        ::poll(&p, 1, 50);
        device->readSome(0);
        flooded += device->writeSome(junk);
        if (sample.elapsed() >= 200) {
            peakRss = qMax(peakRss, usageOf(front.processId()).rssKiB);
            sample.restart();
        }
    }
    const Usage after = usageOf(front.processId());
    ASSERT_EQ(front.state(), QProcess::Running);

    // Then a relay: the poll must be answered and go on from the replies.
    const qint64 resumed = serve(relay, 3, 15000);
    std::cout << "flood: " << flooded / 1024 << " KiB in 20 s; ZkFront RSS " << before.rssKiB
              << " KiB before, peak " << peakRss << " KiB during (high-water mark " << after.peakKiB
              << " KiB); CPU " << (after.cpuSeconds - before.cpuSeconds)
              << " s of 20 s; first reply handled " << firstHandledMs << " ms, three replies "
              << resumed << " ms after the relay came\n";
    EXPECT_LT(peakRss, 150 * 1024) << "memory grew under the flood";
    EXPECT_LT(peakRss - before.rssKiB, 40 * 1024) << "memory grew under the flood";
    ASSERT_GE(resumed, 0) << "the poll did not resume";
    EXPECT_LT(resumed, 5000);
}

TEST_F(LineTroubleTest, ThePollResumesWhenTheDeviceComesBack)
{
    relaysim::RelaySimulator relay;
    ASSERT_GE(serve(relay, 2, 15000), 0) << "ZkFront did not poll";

    device->unplug();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 2500)
        QThread::msleep(50);
    ASSERT_TRUE(device->plug());
    const qint64 resumed = serve(relay, 3, 8000);
    std::cout << "three replies handled " << resumed << " ms after the device came back\n";
    EXPECT_GE(resumed, 0) << "ZkFront did not poll the device again";
}

} // namespace
