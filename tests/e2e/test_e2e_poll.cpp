// ZkFront, started as a user starts it, polls the relay simulator in the poll rotation and
// sends each request after the previous reply has ended.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The requests the simulator logged, in order ("rx *" lines on its standard error).
QByteArray requestsSeen(const QByteArray& log)
{
    QByteArray out;
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("rx ") && line.size() == 4)
            out += line[3];
    return out;
}

} // namespace

TEST(EndToEnd, ZkFrontPollsTheSimulatorInRotation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QProcess sim;
    sim.start(QStringLiteral(RELAY_SIM_PATH), {QStringLiteral("--log")});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(pty.startsWith(QLatin1String("/dev/"))) << pty.toStdString();

    // ZkFront keeps its settings file next to the program: run a copy from the temporary
    // folder, so the test neither reads nor writes the build's own settings.
    const QString program = dir.filePath(QStringLiteral("ZkFront"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZKFRONT_PATH), program));
    QFile ini(dir.filePath(QStringLiteral("ZkFront.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ComPort]\r\nPort=" + pty.toLocal8Bit() + "\r\n");
    ini.close();

    QProcess front;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    front.setProcessEnvironment(env);
    front.setWorkingDirectory(dir.path());
    front.start(program, {});
    ASSERT_TRUE(front.waitForStarted(5000));

    const QByteArray rotation = "*&*!*?*#*<*^*{*}";
    QByteArray log;
    QElapsedTimer clock;
    clock.start();
    while (requestsSeen(log).size() < rotation.size() + 2 && clock.elapsed() < 20000) {
        sim.waitForReadyRead(200);
        log += sim.readAllStandardError();
    }
    const qint64 elapsed = clock.elapsed();
    front.kill();
    front.waitForFinished(5000);
    sim.write("quit\n");
    if (!sim.waitForFinished(3000))
        sim.kill();

    const QByteArray seen = requestsSeen(log);
    ASSERT_GE(seen.size(), rotation.size() + 2) << log.toStdString();
    EXPECT_EQ(seen.left(rotation.size() + 2), rotation + "*&");
    // Every reply ends with EOT, so each request follows the previous reply within a tick or
    // two; waiting for the one-second kick instead would take 18 s for these requests.
    EXPECT_LT(elapsed, 12000) << "requests did not follow the replies";
    std::cout << "requests: " << seen.constData() << " in " << elapsed << " ms\n";
}
