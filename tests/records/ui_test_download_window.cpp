// "Download" in the database window: a stored record written into the relay simulator over a
// pseudo-terminal by the real windows, every value read back, the progress window and the
// link timers; which boxes of the download options count; Cancel in the progress window and
// closing the database window during a download.
#include "db_form.h"
#include "download_progress.h"
#include "test_download_fixture.h"

#include "fake_serial_link.h"
#include "qt_serial_link.h"
#include "ui/port_dialogs.h"
#include "window_harness.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iostream>
#include <memory>

using namespace zkfront;
using records::DownloadProgressWindow;
using records::TdbForm2;
using records::dltest::LinkTimers;
using records::dltest::linkTimersOf;

namespace {

// The record's fields as the table takes them (display texts; the stamp to order the list).
QVariantList insertValues(const records::RelayRecord& record, const QDateTime& stamp)
{
    QVariantList values;
    values << stamp;
    for (int f = 1; f < records::FieldCount; ++f)
        values << record.text(f);
    return values;
}

// The "rx ..." lines of the simulator's log, without the prefix.
QList<QByteArray> received(const QByteArray& log)
{
    QList<QByteArray> out;
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("rx "))
            out << line.mid(3);
    return out;
}

struct DownloadWindow : ::testing::Test, WindowHarness {
    // The ports outlive the windows: TearDown closes the windows first.
    SimulatorProcess sim;
    suite::QtSerialLink ptyPort;
    suite::FakeSerialLink fakePort;
    std::unique_ptr<TfDLOptions> options;
    std::unique_ptr<TdbForm2> db;

    void createDatabaseWindow()
    {
        db.reset(); // one connection at a time
        options.reset();
        options = std::make_unique<TfDLOptions>(form->iniFile());
        db = std::make_unique<TdbForm2>(form.get(), options.get());
        db->show();
        db->OpenDB();
    }
    void tickAll(bool on)
    {
        for (QCheckBox* box : {options->cbSetDL, options->cbCalDL, options->cbSerDL,
                               options->cbLFCDL, options->cbIOmDL})
            box->setChecked(on);
    }
    // As the access code sets it; the database window shows the two boxes when it is shown.
    void siteToolMode(bool on)
    {
        form->SiteToolMode1->setChecked(on);
        form->state().SiteToolMode = on;
    }
    // The database window on a fake port that is open, with one valid record current.
    void createOnFakePort()
    {
        create(fakePort);
        fakePort.open();
        createDatabaseWindow();
        db->ZK_DB1.insert(
            insertValues(records::dltest::validRecord(), QDateTime::currentDateTime()));
        db->Query1->setCurrentRow(0);
    }
    DownloadProgressWindow* progress() const
    {
        return db->findChild<DownloadProgressWindow*>(QStringLiteral("SplashMessage1"));
    }
    LinkTimers linkTimers() const { return linkTimersOf(*comps); }
    void setLinkTimers(const LinkTimers& on) { records::dltest::setLinkTimers(*comps, on); }
    bool linkTimersOn() const { return linkTimers() == LinkTimers{true, true, true}; }
    void TearDown() override
    {
        db.reset();
        options.reset();
        closeWindow();
        ptyPort.close();
        sim.quit();
    }
};

} // namespace

TEST_F(DownloadWindow, WholeRecordIntoTheSimulatorVerifiedEndToEnd)
{
    ASSERT_TRUE(SimulatorProcess::built()) << SimulatorProcess::program().toStdString();
    ASSERT_TRUE(sim.start({QStringLiteral("--log")}));
    ASSERT_TRUE(sim.pty.startsWith("/dev/")) << sim.pty.constData();
    ASSERT_NO_FATAL_FAILURE(writeIni("[ComPort]\r\nPort=" + sim.pty + "\r\n"));
    start(ptyPort);
    ASSERT_TRUE(ptyPort.isOpen()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    siteToolMode(true);

    auto waitFor = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QTest::qWait(20);
            sim.collectLog();
        }
        sim.collectLog();
        return done();
    };
    // The relay's own values, as the poll reads them: every group differs from the record.
    MainState& state = form->state();
    ASSERT_TRUE(waitFor([&] { return !state.IOMapReceived.isEmpty(); }, 15000));
    ASSERT_EQ(state.Settings.MaxLoadSetting(), QStringLiteral("100"));
    ASSERT_EQ(state.Calib.SerialNo(), QStringLiteral("00012345"));

    // Two stored records: the one to download is current at the click; the other one, shown
    // during the download, must not be what the relay is checked against.
    const records::RelayRecord wanted = records::dltest::validRecord();
    const records::RelayRecord other = records::dltest::validRecordWith(
        {{"S_MaxLoadSetting", "50"}, {"C_I_RedFactor", "120"}, {"L_StartUpCntr", "9"}});
    createDatabaseWindow();
    const QDateTime now = QDateTime::currentDateTime();
    db->ZK_DB1.insert(insertValues(other, now.addSecs(-60)));
    db->ZK_DB1.insert(insertValues(wanted, now));
    ASSERT_EQ(db->Query1->recordCount(), 2);
    db->Query1->setCurrentRow(0);
    ASSERT_EQ(db->Query1->current().text(QStringLiteral("S_MaxLoadSetting")), QStringLiteral("80"));
    tickAll(true);

    int ticks = 0;
    QObject::connect(db->TxTimer, &QTimer::timeout, [&] {
        if (++ticks == 3)
            db->Query1->setCurrentRow(1);
    });
    sim.collectLog();
    const qsizetype logStart = sim.log.size();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(db->btDownload, Qt::LeftButton);
    DownloadProgressWindow* window = progress();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Message->text(), QStringLiteral("Downloading Record...."));
    EXPECT_FALSE(comps->Timer1->isActive());

    ASSERT_TRUE(waitFor([&] { return window->btOK->isVisible(); }, 60000))
        << dialogs.messages.join(QLatin1Char('\n')).toStdString() << sim.log.constData();
    const double seconds = clock.elapsed() / 1000.0;
    const qsizetype logEnd = sim.log.size();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(window->Message->text(), QStringLiteral("Downloading Record.... Done."));
    EXPECT_EQ(window->Gauge->value(), 26);
    EXPECT_EQ(window->Gauge->maximum(), 26);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(db->TxTimer->isActive());
    EXPECT_TRUE(linkTimersOn());
    EXPECT_EQ(db->Query1->currentRow(), 1);
    std::cout << "download of all groups: " << ticks << " ticks, " << seconds
              << " s (floor 27 ticks)\n";

    // What the relay reports now is the record, group by group.
    EXPECT_EQ(state.Settings.MaxLoadSetting(), QStringLiteral("80"));
    EXPECT_EQ(state.Settings.PTCTripDelay(), QStringLiteral("1.5"));
    EXPECT_EQ(state.Settings.MinLoadResetDelay(), QStringLiteral("20min"));
    EXPECT_EQ(state.Calib.IRedFactor(), QStringLiteral("101"));
    EXPECT_EQ(state.Calib.SerialNo(), QStringLiteral("00054321"));
    EXPECT_EQ(state.Faults.StartUps(), QStringLiteral("4000"));
    EXPECT_EQ(state.IOMapReceived, QStringLiteral("009196004176002009128002003"));

    // The relay got the frames in table order, each followed by its group's read request,
    // and took every one of them.
    const QByteArray downloadLog = sim.log.mid(logStart, logEnd - logStart);
    EXPECT_FALSE(downloadLog.contains("refused")) << downloadLog.constData();
    QList<QByteArray> rx = received(downloadLog);
    // From the first frame, sent at the click, to the read request after the last frame; a
    // poll request still on its way at the click, and the poll after the end, fall outside.
    const qsizetype first = rx.indexOf("B080");
    ASSERT_GE(first, 0) << downloadLog.constData();
    qsizetype last = rx.size() - 1;
    while (last > first && rx[last].size() == 1)
        --last;
    ASSERT_LT(last + 1, rx.size());
    rx = rx.mid(first, last + 2 - first);
    const QList<QByteArray> frames = {"B080",    "P003",
                                      "G015",    "F010",
                                      "V150",    "Z004",
                                      "S025",    "T040",
                                      "J030",    "K005",
                                      "U100",    "Q030",
                                      "N133",    "O006",
                                      "s010",    "u101",
                                      "v102",    "w098",
                                      "x110",    "y095",
                                      "z040",    "=00054321",
                                      "e001044", "f000012",
                                      "g015160", ">009196004176002009128002003"};
    QList<QByteArray> order;
    for (const QByteArray& m : rx)
        if (m.size() > 1 && (order.isEmpty() || order.last() != m))
            order << m;
    EXPECT_EQ(order, frames);
    // After the first frame, every tick sends a frame and then its group's read request.
    for (qsizetype i = 1; i + 1 < rx.size(); i += 2) {
        const QByteArray& frame = rx[i];
        ASSERT_GT(frame.size(), 1) << i;
        const char group = QByteArray("BPGFVZSTJKUQNO").contains(frame[0]) ? '#'
                           : QByteArray("suvwxyz=").contains(frame[0])     ? '&'
                           : QByteArray("efg").contains(frame[0])          ? '!'
                                                                           : '<';
        EXPECT_EQ(rx[i + 1], QByteArray(1, group)) << frame.constData();
    }

    // The poll runs again.
    EXPECT_TRUE(waitFor([&] { return received(sim.log.mid(logEnd)).contains("*"); }, 5000));
    window->btOK->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DownloadWindow, AGroupGoesWhenItsBoxIsTickedAndShown)
{
    // Each case ticks one box and looks at what the click sends: that group's first frame, or
    // nothing when the box is hidden (a hidden box counts as not ticked).
    struct Case {
        const char* name;
        std::function<void(DownloadWindow&)> setUp; // after the database window is shown
        const char* box;
        QByteArray sent;
    };
    const Case cases[] = {
        {"Site Tool Mode, calibration", [](DownloadWindow&) {}, "cbCalDL", "s010"},
        {"Site Tool Mode, serial number", [](DownloadWindow&) {}, "cbSerDL", "=00054321"},
        {"Site Tool Mode switched off after it was on",
         [](DownloadWindow& t) { t.siteToolMode(false); }, "cbCalDL", "s010"},
        {"calibration code outside Site Tool Mode",
         [](DownloadWindow& t) {
             t.siteToolMode(false);
             t.db->unlockCalibration();
         },
         "cbCalDL", "s010"},
        {"settings", [](DownloadWindow& t) { t.siteToolMode(false); }, "cbSetDL", "B080"},
    };
    createOnFakePort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        siteToolMode(true);
        createDatabaseWindow(); // shown in Site Tool Mode: both boxes shown
        db->Query1->setCurrentRow(0);
        c.setUp(*this);
        tickAll(false);
        options->findChild<QCheckBox*>(QLatin1String(c.box))->setChecked(true);
        fakePort.writes.clear();
        QTest::mouseClick(db->btDownload, Qt::LeftButton);
        EXPECT_EQ(fakePort.writes.value(0), c.sent);
        EXPECT_TRUE(db->TxTimer->isActive());
        progress()->btCancel->click();
    }

    // No box ticked, or only boxes never shown (ticked as the settings file left them):
    // nothing goes, and the click says so.
    siteToolMode(false);
    createDatabaseWindow();
    db->Query1->setCurrentRow(0);
    ASSERT_FALSE(options->cbCalDL->isVisibleTo(options.get()));
    for (bool hiddenTicked : {false, true}) {
        SCOPED_TRACE(hiddenTicked ? "hidden boxes ticked" : "no box ticked");
        tickAll(false);
        options->cbCalDL->setChecked(hiddenTicked);
        options->cbSerDL->setChecked(hiddenTicked);
        fakePort.writes.clear();
        dialogs.messages.clear();
        const auto timers = linkTimers();
        QTest::mouseClick(db->btDownload, Qt::LeftButton);
        EXPECT_TRUE(fakePort.writes.isEmpty());
        EXPECT_FALSE(db->TxTimer->isActive());
        EXPECT_FALSE(progress()->isVisible());
        EXPECT_EQ(linkTimers(), timers);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(QLatin1String("No group is selected")));
        EXPECT_TRUE(dialogs.messages[0].contains(QLatin1String("download options")));
    }
}

TEST_F(DownloadWindow, CancelInTheProgressWindowStopsAndSaysWhere)
{
    suite::FakeSerialLink& port = fakePort;
    createOnFakePort();
    setLinkTimers({true, true, true});
    tickAll(false);
    options->cbSetDL->setChecked(true);

    QTest::mouseClick(db->btDownload, Qt::LeftButton);
    ASSERT_TRUE(db->TxTimer->isActive());
    EXPECT_EQ(port.writes.value(0), QByteArray("B080"));
    db->TxTimerTimer(); // the relay says nothing
    db->TxTimerTimer();
    DownloadProgressWindow* window = progress();
    ASSERT_TRUE(window && window->btCancel->isVisible());
    QTest::mouseClick(window->btCancel, Qt::LeftButton);
    EXPECT_FALSE(db->TxTimer->isActive());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(linkTimersOn());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("Download cancelled at settings, step 0. "
                                                  "Verified: none.\n"
                                                  "The relay may be partly written."));

    // Closing the progress window while it runs cancels as well.
    QTest::mouseClick(db->btDownload, Qt::LeftButton);
    ASSERT_TRUE(db->TxTimer->isActive());
    window->close();
    EXPECT_FALSE(db->TxTimer->isActive());
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(DownloadWindow, ClosingTheDatabaseWindowCancelsAndPutsTheLinkTimersBack)
{
    // A relay behind the fake port that answers every frame and read request at once.
    records::dltest::MiniRelay relay;
    createOnFakePort();
    fakePort.onWrite = [&](const QByteArray& written) {
        const QByteArray reply = relay.take(written);
        if (!reply.isEmpty())
            comps->receive(reply);
    };
    tickAll(false);
    options->cbSetDL->setChecked(true);
    options->cbLFCDL->setChecked(true);

    // As the poll runs; and with the poll stopped (a settings page) when the window opened.
    const std::array<bool, 3> befores[] = {{true, true, true}, {false, false, false}};
    for (const auto& before : befores) {
        SCOPED_TRACE(before[0] ? "link timers on" : "link timers off");
        setLinkTimers(before);
        dialogs.messages.clear();
        QTest::mouseClick(db->btDownload, Qt::LeftButton);
        for (int tick = 0; tick < 100 && form->state().DownloadStep < 23; ++tick)
            db->TxTimerTimer();
        ASSERT_EQ(form->state().DownloadStep, 23);

        db->reject();
        EXPECT_FALSE(db->TxTimer->isActive());
        EXPECT_FALSE(progress()->isVisible());
        EXPECT_EQ(linkTimers(), before);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0], QStringLiteral("Download cancelled at counters, step 23. "
                                                      "Verified: settings.\n"
                                                      "The relay may be partly written."));
        db->show();
        db->OpenDB();
        db->Query1->setCurrentRow(0);
    }

    // The next "Download" starts afresh.
    fakePort.writes.clear();
    QTest::mouseClick(db->btDownload, Qt::LeftButton);
    EXPECT_TRUE(db->TxTimer->isActive());
    EXPECT_EQ(fakePort.writes.value(0), QByteArray("B080"));
}
