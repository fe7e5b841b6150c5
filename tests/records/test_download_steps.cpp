// The record download's step machine on fake ticks: a small relay behind a fake port answers
// every frame and read request at once, and the link engine decodes its replies into the data
// objects the checks read.
#include "logic/download_steps.h"
#include "test_download_fixture.h"

#include "fake_serial_link.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "scripted_dialogs.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace records;
using records::dltest::LinkTimers;
using records::dltest::linkTimersOf;
using records::dltest::MiniRelay;
using records::dltest::validRecord;
using records::dltest::validRecordWith;

namespace {

const DownloadGroups All{true, true, true, true, true};

// The relay answers inside the write call, so each reply is decoded before the step that sent the
// frame goes on. download is declared last, so it is destroyed first, before the state, comps,
// port and timer it was built with.
class DownloadSteps : public ::testing::Test {
public:
    // Records the text of each box the download shows, so tests can count and read them.
    suite::ScriptedDialogs dialogs;
    zkfront::MainState state;
    zkfront::TComps comps{state};
    suite::FakeSerialLink port;
    QTimer tx;
    DownloadGroups boxes;
    MiniRelay relay;
    std::unique_ptr<RecordDownload> download;
    // Called before each tick, with the number of ticks run so far.
    std::function<void(int)> beforeTick;

    void SetUp() override
    {
        port.open();
        comps.setPort(&port);
        // Every write, frames and read requests alike, goes to the relay; a non-empty reply is fed
        // to comps at once.
        port.onWrite = [this](const QByteArray& written) {
            const QByteArray reply = relay.take(written);
            if (!reply.isEmpty())
                comps.receive(reply);
        };
        // The groups callback reads boxes at call time, so a test can change the boxes after
        // start, and the download sees whatever they hold when it asks.
        download = std::make_unique<RecordDownload>(state, comps, tx, [this] { return boxes; });
        setLinkTimers({true, true, true}); // the poll runs when "Download" is clicked
    }

    // Ticks until the step timer stops (or `limit`); the number of ticks run.
    int run(int limit = 200)
    {
        // The limit keeps a download that never stops its step timer from hanging the test.
        // beforeTick sees how many ticks have already run.
        int n = 0;
        while (tx.isActive() && n < limit) {
            if (beforeTick)
                beforeTick(n);
            tick();
            ++n;
        }
        QCoreApplication::processEvents(); // a stop at the click shows its box too
        return n;
    }
    // One tick. A box it has to show opens only after the tick, from the event loop.
    void tick()
    {
        // The number of boxes before the tick. A box must not appear until the event loop runs
        // afterwards.
        const qsizetype shown = dialogs.messages.size();
        download->tick();
        EXPECT_EQ(dialogs.messages.size(), shown) << "a box opened inside the tick";
        QCoreApplication::processEvents();
    }
    LinkTimers linkTimers() const { return linkTimersOf(comps); }
    void setLinkTimers(const LinkTimers& on) { dltest::setLinkTimers(comps, on); }
    // True only when all three link timers are running.
    bool linkTimersOn() const { return linkTimers() == LinkTimers{true, true, true}; }
    // True only when all three link timers are stopped.
    bool linkTimersOff() const { return linkTimers() == LinkTimers{}; }
    // The frames written (read requests left out), each once however often it was resent.
    QStringList framesWritten() const
    {
        // Single-byte writes are read requests and are skipped. A frame equal to the last one kept
        // is a resend, so "B080", "#", "B080", "#", "P003" gives "B080", "P003".
        QStringList out;
        for (const QByteArray& w : port.writes)
            if (w.size() > 1 && (out.isEmpty() || out.last() != QLatin1String(w)))
                out << QString::fromLatin1(w);
        return out;
    }
    QStringList expectedFrames(std::initializer_list<int> indexes) const
    {
        QStringList out;
        // Reads the frames the download built, by table index, so the expected list follows the
        // record under test.
        for (int i : indexes)
            out << download->frames()[i];
        return out;
    }
};

} // namespace

TEST_F(DownloadSteps, AllGroupsVerifyInTableOrderAndTheLinkRunsAgain)
{
    boxes = All;
    download->start(validRecord());
    EXPECT_TRUE(linkTimersOff());
    EXPECT_TRUE(download->progress().shown);
    EXPECT_EQ(download->progress().text, QLatin1String(DownloadingText));
    EXPECT_EQ(port.writes.value(0), QByteArray("B080")); // the first frame goes out at the click

    // Run until the step timer stops.
    const int ticks = run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(download->verified(), All);
    EXPECT_EQ(state.DownloadStep, DownloadDone);
    EXPECT_FALSE(tx.isActive());
    EXPECT_TRUE(linkTimersOn());
    EXPECT_EQ(download->progress().text, QLatin1String(DownloadDoneText));
    EXPECT_EQ(download->progress().position, DownloadDone);
    EXPECT_EQ(download->progress().button, DownloadProgress::Button::Ok);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Each frame goes out at least twice before its check holds: 26 steps of two ticks and
    // the completing tick.
    EXPECT_GE(ticks, 27);
    EXPECT_EQ(ticks, download->ticks());

    QStringList all;
    for (int i = 0; i < DownloadFrameCount; ++i)
        all << download->frames()[i];
    // Every built frame reaches the port, in table order and with no frame skipped.
    EXPECT_EQ(framesWritten(), all);
    // Every frame sent in a tick is followed by its group's read request.
    for (qsizetype i = 1; i + 1 < port.writes.size(); i += 2) {
        const QByteArray& frame = port.writes[i];
        ASSERT_GT(frame.size(), 1) << i;
        const char expected = QByteArray("BPGFVZSTJKUQNO").contains(frame[0]) ? '#'
                              : QByteArray("suvwxyz=").contains(frame[0])     ? '&'
                              : QByteArray("efg").contains(frame[0])          ? '!'
                                                                              : '<';
        EXPECT_EQ(port.writes[i + 1], QByteArray(1, expected)) << frame.constData();
    }
}

TEST_F(DownloadSteps, OnlySettingsStopsAtFourteenAndCompletesNextTick)
{
    boxes.settings = true;
    std::vector<int> steps;
    // The step is recorded before each tick. The completing tick therefore starts at DownloadDone,
    // and the tick before it starts at 14, just past the last settings frame.
    beforeTick = [&](int) { steps.push_back(state.DownloadStep); };
    download->start(validRecord());
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], 14);
    EXPECT_EQ(steps.back(), DownloadDone);
    EXPECT_EQ(framesWritten(), expectedFrames({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(download->verified(), (DownloadGroups{true, false, false, false, false}));
}

TEST_F(DownloadSteps, OnlyTheIOMapIsSentAtTheClickAndUntilTheRelayReportsIt)
{
    boxes.ioMap = true;
    download->start(validRecord());
    // With only the I/O map selected, the download starts at its frame's index, 25, and sends that
    // frame alone at the click.
    EXPECT_EQ(state.DownloadStep, 25);
    ASSERT_EQ(port.writes.size(), 1);
    EXPECT_EQ(port.writes[0], QByteArray(">009196004176002009128002003"));
    const int ticks = run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done);
    // Tick 1 sends it again and finds the old map, tick 2 finds it, tick 3 completes.
    EXPECT_EQ(ticks, 3);
    // Writes after the click: the frame and its request on tick 1, the same again on tick 2, and
    // nothing on the completing tick.
    EXPECT_EQ(port.writes.mid(1), (QList<QByteArray>{port.writes[0], "<", port.writes[0], "<"}));
    // The relay ends up holding exactly the frame's 27 digits.
    EXPECT_EQ(QByteArray(">") + relay.ioMap, port.writes[0]);
}

TEST_F(DownloadSteps, SerialNumberComparedAsTextAtFourteenAndAsIntegersAtTwentyOne)
{
    const RelayRecord record = validRecordWith({{"R_SerNo", "12345"}});

    // Without calibration, step 14 serves the serial number and compares texts: the relay's
    // 00012345 never equals 12345.
    boxes.settings = true;
    boxes.serial = true;
    download->start(record);
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::NotVerified);
    // A value that fails verification leaves the step where it stopped; the link faults below
    // reset it to 0.
    EXPECT_EQ(state.DownloadStep, 14);
    EXPECT_EQ(relay.serial, QByteArray("00012345"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains(
        QLatin1String("R_SerNo did not verify: record 12345, relay 00012345")))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains(QLatin1String("Verified: settings.")));
    EXPECT_TRUE(linkTimersOn());

    // With calibration, step 21 compares the numbers and passes.
    boxes.calibration = true;
    download->start(record);
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done);
    EXPECT_TRUE(download->verified().serial);
}

TEST_F(DownloadSteps, AValueThatNeverVerifiesStopsAfterTwentyTicksWithBothValues)
{
    boxes.settings = true;
    int ticksAtStep3 = 0;
    // Counts the ticks that begin at step 3, the step of the MinLoadSetting frame.
    beforeTick = [&](int) { ticksAtStep3 += state.DownloadStep == 3; };
    // 62 / 4 = 15.5, sent as 16, which reads back as 64 and never equals 62.
    download->start(validRecordWith({{"S_MinLoadSetting", "62"}}));
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::NotVerified);
    EXPECT_EQ(ticksAtStep3, DownloadStepTickLimit);
    EXPECT_EQ(relay.bytes['F'], 16); // 15.5 to even
    EXPECT_FALSE(tx.isActive());
    EXPECT_TRUE(linkTimersOn());
    // The progress box is hidden when a download stops; only the message box remains.
    EXPECT_FALSE(download->progress().shown);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0],
              QStringLiteral("Download stopped: S_MinLoadSetting did not verify: record 62, "
                             "relay 64.\nStopped at settings, step 3. Verified: none."));
}

TEST_F(DownloadSteps, LinkFaultsEndTheDownloadWithTheirReason)
{
    struct Case {
        const char* name;
        std::function<void(DownloadSteps&)> fault;
        DownloadEnd end;
        const char* says;
    };
    // The empty text of the write-failure case matches any message, so only the end reason and the
    // step are checked there.
    const Case cases[] = {
        {"silent relay", [](DownloadSteps& t) { t.relay.silent = true; }, DownloadEnd::NoAnswer,
         "the relay did not answer"},
        {"port closed", [](DownloadSteps& t) { t.port.close(); }, DownloadEnd::PortClosed,
         "the com port is not open"},
        {"write fails", [](DownloadSteps& t) { t.port.failWrites = true; },
         DownloadEnd::WriteFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State left by the previous case is undone: the port reopened, writes allowed again, a
        // fresh relay, no messages, and only settings selected.
        port.open();
        port.failWrites = false;
        relay = MiniRelay();
        dialogs.messages.clear();
        boxes = {};
        boxes.settings = true;
        // The fault is set before the click, so it already affects the first frame and the
        // download ends at step 0.
        c.fault(*this);
        download->start(validRecord());
        const int ticks = run();
        EXPECT_EQ(download->lastEnd(), c.end);
        EXPECT_LE(ticks, DownloadStepTickLimit);
        EXPECT_FALSE(tx.isActive());
        EXPECT_TRUE(linkTimersOn());
        EXPECT_EQ(state.DownloadStep, 0);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QLatin1String(c.says)));
        EXPECT_TRUE(dialogs.messages[0].contains(QLatin1String("at settings, step 0.")))
            << dialogs.messages[0].toStdString();
    }
}

TEST_F(DownloadSteps, CancelStopsAtOnceAndSaysWhere)
{
    boxes.settings = true;
    boxes.counters = true;
    download->start(validRecord());
    // Cancelling at step 23, the second counter frame, proves that settings were verified and
    // counters were not.
    beforeTick = [&](int) {
        if (state.DownloadStep == 23)
            download->cancel();
    };
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Cancelled);
    EXPECT_FALSE(tx.isActive());
    EXPECT_TRUE(linkTimersOn());
    const qsizetype writes = port.writes.size();
    // A tick delivered after a cancel must neither write nor restart anything.
    download->tick(); // a tick already queued does nothing
    EXPECT_EQ(port.writes.size(), writes);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("Download cancelled at counters, step 23. "
                                                  "Verified: settings.\n"
                                                  "The relay may be partly written."));
}

TEST_F(DownloadSteps, EveryEndPutsTheLinkTimersBackAsTheyWereAtTheClick)
{
    // All on as the poll runs; the poll stopped (a settings page) or the watchdog off.
    const LinkTimers befores[] = {{true, true, true}, {true, false, true}, {false, false, false}};
    struct End {
        const char* name;
        std::function<void(DownloadSteps&)> reach;
    };
    const End ends[] = {
        {"done", [](DownloadSteps& t) { t.run(); }},
        {"cancel",
         [](DownloadSteps& t) {
             t.tick();
             t.download->cancel();
         }},
        {"not answered",
         [](DownloadSteps& t) {
             t.relay.silent = true;
             t.run();
         }},
        {"a second click, then cancel",
         [](DownloadSteps& t) {
             t.tick();
             t.download->start(validRecord());
             t.download->cancel();
         }},
    };
    boxes.settings = true;
    for (const LinkTimers& before : befores) {
        for (const End& end : ends) {
            SCOPED_TRACE(::testing::Message()
                         << end.name << ", timers " << before[0] << before[1] << before[2]);
            // A fresh relay per run, so the silent flag from the "not answered" end does not carry
            // over.
            relay = MiniRelay();
            setLinkTimers(before);
            download->start(validRecord());
            // Every start stops all three link timers, whatever they were before.
            EXPECT_TRUE(linkTimersOff());
            end.reach(*this);
            EXPECT_FALSE(download->running());
            EXPECT_EQ(linkTimers(), before);
        }
    }
}

TEST_F(DownloadSteps, CalibrationAloneIsWrittenAndVerified)
{
    boxes.calibration = true;
    download->start(validRecord());
    EXPECT_EQ(port.writes.value(0), QByteArray("s010"));
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(download->verified(), (DownloadGroups{false, true, false, false, false}));
    // Only the calibration frames 14–20 go out, and red factor 101 lands in register 'u'.
    EXPECT_EQ(framesWritten(), expectedFrames({14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(relay.bytes['u'], 101);
}

TEST_F(DownloadSteps, BoxesChangedDuringTheDownload)
{
    // Counters unticked before step 14: skipped. The I/O map ticked after the start: its
    // frame was never built, so it is not added.
    boxes.settings = true;
    boxes.counters = true;
    download->start(validRecord());
    boxes.counters = false;
    boxes.ioMap = true;
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done);
    EXPECT_EQ(framesWritten(), expectedFrames({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(download->verified(), (DownloadGroups{true, false, false, false, false}));
}

TEST_F(DownloadSteps, ARefusedRecordSendsNothingAndStopsNothing)
{
    boxes = All;
    // Each record has one bad field. The refusal happens before any write and before the link
    // timers are touched.
    const dltest::FieldTexts bad[] = {
        {{"S_MinLoadResetDelay", "2min"}},
        {{"S_MaxLoadSetting", "1000"}},
        {{"C_PTC_Ref", "-1"}},
        {{"L_RunHourCntr", "65536"}},
        {{"IO_Control_D", ""}},
        {{"IO_ExtRelay2", "Alarm"}},
        {{"IO_Relay2Timer", "0:00:3"}},
        {{"IO_Relay3Timer", "0:0x:30"}},
        {{"R_SerNo", "1234567890"}},
    };
    for (const auto& fields : bad) {
        // The bad field's name is used both as the trace label and as the text the box must
        // contain.
        const char* field = fields.begin()->first;
        SCOPED_TRACE(field);
        dialogs.messages.clear();
        download->start(validRecordWith(fields));
        EXPECT_TRUE(port.writes.isEmpty());
        EXPECT_FALSE(tx.isActive());
        EXPECT_FALSE(download->running());
        EXPECT_EQ(download->lastEnd(), DownloadEnd::Refused);
        EXPECT_TRUE(linkTimersOn());
        EXPECT_FALSE(download->progress().shown);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QLatin1String(field)));
    }
}

TEST_F(DownloadSteps, NoGroupChosenSaysSoAtTheClickAndSendsNothing)
{
    // boxes is still all off here, so no group is chosen.
    download->start(validRecord());
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_FALSE(tx.isActive());
    EXPECT_TRUE(linkTimersOn());
    EXPECT_FALSE(download->progress().shown);
    EXPECT_EQ(download->lastEnd(), DownloadEnd::NoGroup);
    EXPECT_EQ(dialogs.messages, QStringList{QLatin1String(NoGroupSelectedText)});

    // During a download the one running goes on.
    boxes.settings = true;
    download->start(validRecord());
    boxes = {};
    // The second start shows a box but does not replace the running download. The relay ends with
    // the first record's 80, not 55.
    download->start(validRecordWith({{"S_MaxLoadSetting", "55"}}));
    EXPECT_TRUE(download->running());
    EXPECT_EQ(dialogs.messages.size(), 2);
    boxes.settings = true;
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done);
    EXPECT_EQ(relay.bytes['B'], 80);
}

TEST_F(DownloadSteps, DelaysVerifyUnderACommaLocale)
{
    // The relay's delays read "1,5" and "7,5" there; the record keeps "1.5" and "7.5".
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    boxes.settings = true;
    download->start(validRecord());
    run();
    QLocale::setDefault(saved);
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done) << dialogs.messages.join('\n').toStdString();
    // The delays decode in the locale's form, yet the record's "1.5" still verifies against the
    // relay's "1,5".
    EXPECT_EQ(state.Settings.PTCTripDelay(), QStringLiteral("1,5"));
}

TEST_F(DownloadSteps, ASecondClickStartsAgainFromTheNewRecord)
{
    boxes.settings = true;
    download->start(validRecord());
    // Stops partway through the first download, leaving it running.
    run(5);
    download->start(validRecordWith({{"S_MaxLoadSetting", "55"}}));
    // A second start while running resets both the step and the progress to 0 and sends the new
    // record from its first frame.
    EXPECT_EQ(state.DownloadStep, 0);
    EXPECT_EQ(download->progress().position, 0);
    run();
    EXPECT_EQ(download->lastEnd(), DownloadEnd::Done);
    EXPECT_EQ(relay.bytes['B'], 55);
}
