// The firmware download over a pseudo-terminal against the relay simulator's boot loader
// (relay_sim --boot-loader): the real port, the link engine with its timers, and the real
// waits. The boot loader checks every block and reports what it received.
#include "firmware/firmware_download.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "qt_serial_link.h"
#include "scripted_dialogs.h"
#include "window_harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace zkfront;
using Phase = FirmwareDownload::Phase;

namespace {

// Every byte value, and not a whole number of blocks.
QByteArray allByteValues(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 37 + i / 256) & 0xFF);
    return out;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct FirmwarePtyTest : ::testing::Test {
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    SimulatorProcess sim;
    MainState state;
    suite::QtSerialLink port;
    TComps comps{state};
    FirmwareDownload fw{state, comps, port};
    QByteArray file = allByteValues(1000);

    void SetUp() override
    {
        ASSERT_TRUE(SimulatorProcess::built())
            << "relay_sim not built at " << SimulatorProcess::program().toStdString();
        ASSERT_TRUE(sim.start({QStringLiteral("--boot-loader")}));
        const QString device = QString::fromLocal8Bit(sim.pty);
        ASSERT_FALSE(device.isEmpty());
        suite::PortSettings settings;
        settings.Port = device;
        port.setSettings(settings);
        port.open();
        comps.setPort(&port);
        QObject::connect(&port, &suite::SerialLink::received, &comps,
                         [this](const QByteArray& chunk) { comps.receive(chunk); });
        state.SendNext = true;
        fw.StartTimeoutMs = 3000;
        fw.AnswerTimeoutMs = 300;
    }

    void TearDown() override
    {
        port.close();
        sim.quit();
    }

    // A command to the simulator; returns its answer line.
    QString command(const QString& line)
    {
        sim.send(line.toLocal8Bit());
        return QString::fromLocal8Bit(sim.readLine());
    }

    // The boot loader's report as key and value.
    QMap<QString, QString> report()
    {
        const QString line = command(QStringLiteral("boot report"));
        QMap<QString, QString> out;
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype eq = word.indexOf(QLatin1Char('='));
            if (eq > 0)
                out[word.left(eq)] = word.mid(eq + 1);
        }
        return out;
    }

    QString writeFile()
    {
        const QString path = dir.filePath(QStringLiteral("relay.enc"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(file);
        return path;
    }

    // "Write", then wait until the transfer is over (or the download gave up).
    void download()
    {
        fw.openFile(writeFile());
        fw.sbWriteClick();
        ASSERT_TRUE(fw.lineHeld());
        ASSERT_TRUE(runUntil(
            [this] { return fw.phase() == Phase::InBootMode || fw.phase() == Phase::Idle; }, 20000))
            << "phase " << int(fw.phase());
        QCoreApplication::processEvents(); // the boxes posted by the transfer's tick
    }

    // "Execute", and the poll running again afterwards.
    void leaveAndPoll()
    {
        fw.sbExecuteClick();
        ASSERT_TRUE(runUntil([this] { return !fw.lineHeld(); }, 5000));
        pollALittle();
    }

    void pollALittle()
    {
        // The first request goes out on the sixth poll tick.
        runUntil([] { return false; }, 1600);
    }

    static QByteArray hex(const QString& text)
    {
        return text == QLatin1String("-") ? QByteArray() : QByteArray::fromHex(text.toLatin1());
    }
};

} // namespace

TEST_F(FirmwarePtyTest, ImageArrivesByteExactAndThePollResumesAfterTheStartCommand)
{
    ASSERT_EQ(command(QStringLiteral("boot prompt-after 3")), "ok boot prompt-after 3");
    download();
    ASSERT_EQ(fw.phase(), Phase::InBootMode);
    EXPECT_TRUE(comps.BootMode);
    leaveAndPoll();

    const auto r = report();
    EXPECT_EQ(r["size"], "1000");
    EXPECT_EQ(hex(r["image"]), file);
    EXPECT_EQ(r["receipts"], "1,2,3,4,5,6,7,8");
    EXPECT_EQ(r["errors"], "0");
    EXPECT_EQ(r["eots"], "1");
    EXPECT_EQ(r["left"], "1");
    // Nothing but the exchange reached the boot loader while it ran...
    EXPECT_EQ(r["stray"], "-");
    // ...and afterwards the relay is polled again.
    EXPECT_TRUE(hex(r["afterleave"]).contains('*')) << r["afterleave"].toStdString();
    EXPECT_FALSE(comps.BootMode);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(fw.output(),
              (QStringList{QStringLiteral("'%1' Loaded.").arg(dir.filePath("relay.enc")),
                           InBootModeText, HexSelectedText, HexSelectedText, ReadyText,
                           DownloadedText, BackInExecutionText}))
        << "the \"D\" of \"SEND:\" counts as a second \"D\" answer";
}

TEST_F(FirmwarePtyTest, NakThenAckRetriesTheBlock)
{
    ASSERT_EQ(command(QStringLiteral("boot script 2 corrupt,corrupt,good")),
              "ok boot script 2 corrupt,corrupt,good");
    download();
    ASSERT_EQ(fw.phase(), Phase::InBootMode);
    const auto r = report();
    EXPECT_EQ(r["receipts"], "1,2,2,2,3,4,5,6,7,8");
    EXPECT_EQ(hex(r["image"]), file);
    EXPECT_EQ(fw.figures().totalErr, 2);
    EXPECT_EQ(r["eots"], "1");
}

TEST_F(FirmwarePtyTest, DuplicateAckDoesNotSkipABlock)
{
    // Block 3 is acknowledged twice and block 4 is refused once: the spare ACK must not pass
    // for block 4.
    ASSERT_EQ(command(QStringLiteral("boot script 3 dup")), "ok boot script 3 dup");
    ASSERT_EQ(command(QStringLiteral("boot script 4 corrupt")), "ok boot script 4 corrupt");
    download();
    ASSERT_EQ(fw.phase(), Phase::InBootMode);
    const auto r = report();
    EXPECT_EQ(r["receipts"], "1,2,3,4,4,5,6,7,8");
    EXPECT_EQ(r["errors"], "0");
    EXPECT_EQ(hex(r["image"]), file);
}

TEST_F(FirmwarePtyTest, TenNaksEndWithOneEotAndTheLineHeldUntilExecute)
{
    ASSERT_EQ(command(QStringLiteral("boot script 2 corrupt,corrupt,corrupt,corrupt,corrupt,"
                                     "corrupt,corrupt,corrupt,corrupt,corrupt")),
              "ok boot script 2 corrupt,corrupt,corrupt,corrupt,corrupt,corrupt,corrupt,corrupt,"
              "corrupt,corrupt");
    download();
    EXPECT_EQ(fw.phase(), Phase::InBootMode);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Total Errors exceed maximum count.\r"
                                                           "Transmition Canceled.")});
    EXPECT_EQ(fw.output().last(), StillInBootLoaderText);
    EXPECT_TRUE(comps.BootMode);
    pollALittle();
    const auto r = report();
    EXPECT_EQ(r["receipts"], "1,2,2,2,2,2,2,2,2,2,2");
    EXPECT_EQ(r["eots"], "1");
    // The relay is still in its boot loader: nothing else reaches it until "Execute".
    EXPECT_TRUE(hex(r["stray"]).isEmpty()) << r["stray"].toStdString();
    leaveAndPoll();
    EXPECT_FALSE(comps.BootMode);
    EXPECT_TRUE(comps.Timer1->isActive());
}

TEST_F(FirmwarePtyTest, SilenceGivesUp)
{
    ASSERT_EQ(command(QStringLiteral("boot silent-from 3")), "ok boot silent-from 3");
    QElapsedTimer clock;
    clock.start();
    download();
    EXPECT_EQ(fw.phase(), Phase::InBootMode);
    // Ten sends of block 3, each waited for once.
    EXPECT_GE(clock.elapsed(), 10 * fw.AnswerTimeoutMs);
    EXPECT_EQ(fw.output().last(), StillInBootLoaderText);
    EXPECT_EQ(fw.figures().blocksTx, 2);
    const auto r = report();
    EXPECT_EQ(r["receipts"], "1,2,3,3,3,3,3,3,3,3,3,3");
    EXPECT_EQ(r["eots"], "1");
    EXPECT_FALSE(comps.Timer1->isActive());
    leaveAndPoll();
    EXPECT_TRUE(comps.Timer1->isActive());
}
