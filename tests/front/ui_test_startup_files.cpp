// ZkFront's start-up with an oversized company address file or settings file, or with named pipes
// in the place of its files: the real main window,
// its link engine on a real serial port and the company dialogs wired as start-up wires them,
// against the relay simulator on a pseudo-terminal.
#include "common/pipe_release.h"
#include "logic/access_codes.h"
#include "qt_serial_link.h"
#include "ui/company_dialogs.h"
#include "window_harness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

struct StartUpFiles : ::testing::Test, WindowHarness {
    SimulatorProcess sim;
    suite::QtSerialLink port;
    TForm5 profile;
    TForm6 footer;

    void SetUp() override
    {
        ASSERT_TRUE(SimulatorProcess::built())
            << "relay simulator not built: " << SimulatorProcess::program().toStdString();
        ASSERT_TRUE(sim.start({QStringLiteral("--log")}));
        ASSERT_TRUE(sim.pty.startsWith("/dev/")) << sim.pty.constData();
        ASSERT_NO_FATAL_FAILURE(writeIni("[ComPort]\r\nPort=" + sim.pty + "\r\n"));
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
    }
    void TearDown() override
    {
        closeWindow();
        port.close();
        sim.quit();
    }

    // Starts as the program does: the window, its prompt and link engine, and the company
    // files loaded at the end of the show step.
    void startProgram()
    {
        create(port);
        form->Windows.Form5 = &profile;
        form->Windows.loadCompanyFiles = [this] {
            profile.LoadProfile();
            footer.LoadFooter();
        };
        form->startUp();
    }
    // Whether the relay was polled within `ms` of `since`, the program's start.
    bool relayPolled(const QElapsedTimer& since, int ms)
    {
        while (!sim.collectLog().contains("rx ") && since.elapsed() < ms)
            QTest::qWait(20);
        return sim.log.contains("rx ");
    }
};

void writeFile(const QString& path, const QByteArray& bytes, int times = 1)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < times; ++i)
        ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST_F(StartUpFiles, LargeAddressFileLeavesStartUpAndPollAlone)
{
    QByteArray record(216, '\0');
    record[0] = 4;
    record.replace(1, 4, "Acme");
    ASSERT_NO_FATAL_FAILURE(writeFile(QDir(dataFolder()).filePath("ZKr9.prf"), record));
    // 50 MB of short address lines.
    QByteArray lines;
    for (int i = 1; i <= 10000; ++i)
        lines += "Line " + QByteArray::number(i).rightJustified(7, '0') + "\r\n";
    ASSERT_NO_FATAL_FAILURE(
        writeFile(QDir(dataFolder()).filePath("ZKr9.pr2"), lines, 50'000'000 / lines.size()));

    QElapsedTimer started;
    started.start();
    startProgram();
    EXPECT_TRUE(form->isVisible());
    // A guard against a hang only: the first request goes out about a second after start.
    EXPECT_TRUE(relayPolled(started, 60000)) << sim.log.constData();
    EXPECT_EQ(profile.CompName->text().toStdString(), "Acme");
    EXPECT_EQ(profile.Memo1->blockCount(), 1000);
    EXPECT_EQ(profile.Memo1->toPlainText().section(QLatin1Char('\n'), -1).toStdString(),
              "Line 0001000");
    EXPECT_FALSE(profile.StatusBar1->currentMessage().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

TEST_F(StartUpFiles, LargeSettingsFileLeavesStartUpAndPollAlone)
{
    // A valid [ComPort] section, then 1,000,000 short lines: 50 MB.
    QByteArray text = "[ComPort]\r\nPort=" + sim.pty + "\r\n";
    text.reserve(52'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        text += "Note" + QByteArray::number(i).rightJustified(7, '0') +
                "=abcdefghijklmnopqrstuvwxyz0123456789\r\n";
    ASSERT_NO_FATAL_FAILURE(writeIni(text));

    QElapsedTimer started;
    started.start();
    startProgram();
    EXPECT_TRUE(form->isVisible());
    // A guard against a hang only: the first request goes out about a second after start.
    EXPECT_TRUE(relayPolled(started, 60000)) << sim.log.constData();
    // Said once that only the file's start was read.
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains(iniPath())) << dialogs.messages[0].toStdString();
}

// A named pipe in the place of a file read at start: opening it for reading would wait for a
// writer. The window shows, the file is said once to be no file and read as missing, and the
// pipe stays.
struct StartUpPipe : StartUpFiles, ::testing::WithParamInterface<const char*> {};

TEST_P(StartUpPipe, ShowsTheWindowAndSaysTheFileIsAPipe)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString pipe = name == "ZkFront.ini" ? iniPath() : QDir(dataFolder()).filePath(name);
    if (name == "ZKr9.pr2") {
        // The address file is read only after the profile's record.
        QByteArray record(216, '\0');
        ASSERT_NO_FATAL_FAILURE(writeFile(QDir(dataFolder()).filePath("ZKr9.prf"), record));
    }
    QFile::remove(pipe);
    ASSERT_TRUE(suite::test::makePipe(pipe));
    suite::test::PipeRelease release(pipe, 3);

    startProgram();
    EXPECT_TRUE(form->isVisible());
    const auto told = [&] {
        return dialogs.messages.filter(pipe).filter(
            QStringLiteral("It is a named pipe, not a file that can be read."));
    };
    for (int waited = 0; told().isEmpty() && waited < 5000; waited += 20)
        QTest::qWait(20);
    QTest::qWait(100);
    EXPECT_FALSE(release.released()) << "the start waited for a writer";
    EXPECT_EQ(told().size(), 1) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(suite::test::isPipe(pipe));
}

INSTANTIATE_TEST_SUITE_P(StartFiles, StartUpPipe,
                         ::testing::Values("ZkFront.ini", "ZKr9.prf", "ZKr9.pr2", "ZKr9.psw",
                                           "ZKr9.ftr"),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('.'), QLatin1Char('_'))
                                 .toStdString();
                         });
