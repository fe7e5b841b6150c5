// The firmware download driven tick by tick on a fake port: blocks and the size announcement,
// the refusal of a file too large to announce, retries and giving up, stale ACKs, and the link
// engine's timers held and resumed.
#include "common/pipe_release.h"
#include "fake_serial_link.h"
#include "firmware/firmware_download.h"
#include "firmware/xmodem.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"
#include "scripted_dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

#include <unistd.h>

using namespace zkfront;
namespace proto = zkfront::protocol;

namespace {

// Single-byte answers and markers: the fixture feeds them back as the boot loader's replies, and
// the tests compare them with what went out on the port.
const QByteArray Ack(1, proto::ACK);
const QByteArray Nak(1, proto::NAK);
const QByteArray Eot(1, proto::EOT);

// Each byte depends on its position, so a block holding misplaced or repeated data differs from
// the file; e.g. i = 300 gives (2100 + 1) & 0xFF = 53.
QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + i / 256) & 0xFF);
    return out;
}

// A write counts as a block only when it has the full block size and starts with SOH, so "+", "-",
// the size announcement, EOT and "J" are never answered or recorded as blocks.
bool isBlock(const QByteArray& w)
{
    return w.size() == xmodem::BlockSize && w[0] == proto::SOH;
}

// Members are built in declaration order, and comps and fw take references to state, comps and
// port, so these must stay declared before them.
struct FirmwareTest : ::testing::Test {
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    MainState state;
    suite::FakeSerialLink port;
    TComps comps{state};
    FirmwareDownload fw{state, comps, port};
    // The boot loader's answer to each block sent, in order; when none is left, ACK.
    std::deque<QByteArray> answers;
    QList<QByteArray> blocks;

    // The port is opened and handed to the link engine before any test runs, so tests that need a
    // closed port close it themselves.
    FirmwareTest()
    {
        port.open();
        comps.setPort(&port);
        fw.StartTimeoutMs = 0;
        fw.AnswerTimeoutMs = 0;
        // The answer is appended to port.readable while the write is still in progress, so it is
        // already waiting when the sender reads; an empty entry in answers adds nothing and stands
        // for silence.
        port.onWrite = [this](const QByteArray& w) {
            if (!isBlock(w))
                return;
            blocks << w;
            QByteArray answer = Ack;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            port.readable += answer;
        };
    }

    // The file goes into the test's temporary directory; its name is what figures().fileName
    // reports later, "fw.enc" unless a case passes another.
    QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("fw.enc"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // All eight link-engine timers, checked together to be stopped while the relay sits in its
    // boot loader.
    QList<QTimer*> linkTimers() const
    {
        return {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4,
                comps.Timer5, comps.Timer6, comps.Timer7, comps.Timer8};
    }

    // "Write", the prompt, the announcement and "SEND:"; the transfer is due.
    void enterBootLoader()
    {
        // Write, then Timer1a's tick sends "+" and one Timer1 tick sends a single "-"; the prompt,
        // "D" and "SEND:" then arrive through the link engine, as they would from the relay. The
        // asserts only leave this helper, so callers run on after a failure here.
        fw.sbWriteClick();
        fw.Timer1aTimer();
        fw.Timer1Timer();
        comps.receive("BOOT>");
        comps.receive("D");
        comps.receive("SEND:");
        ASSERT_EQ(fw.phase(), FirmwareDownload::Phase::Announced);
        ASSERT_TRUE(fw.Timer2->isActive());
    }

    // The whole download of `bytes`, with the receiver's start signal waiting.
    void download(const QByteArray& bytes)
    {
        // port.readable is replaced by a NAK, the receiver's start signal, after the bootloader
        // exchange; since every answer is queued during its write, one Timer2 tick carries the
        // whole transfer.
        fw.openFile(writeFile(bytes));
        enterBootLoader();
        port.readable = Nak;
        transferTick();
    }

    // Timer2's tick, in which the transfer runs. A box it has to show opens only after the
    // tick, from the event loop.
    void transferTick()
    {
        // The box count is taken before the tick and checked right after it, before processEvents
        // lets queued boxes open.
        const qsizetype shown = dialogs.messages.size();
        fw.Timer2Timer();
        EXPECT_EQ(dialogs.messages.size(), shown) << "a box opened inside the tick";
        QCoreApplication::processEvents();
    }

    // After a transfer that did not succeed: the relay is in its boot loader, so nothing may
    // poll it; "Execute" (and only with an open port) starts its program and, a second later,
    // the link engine.
    void expectHeldUntilExecute()
    {
        // A closed port must leave Execute without effect; only after reopening does it write "J"
        // and start Timer3, and the link engine's Timer1 resumes only on Timer3's tick, not at the
        // click.
        EXPECT_EQ(fw.phase(), FirmwareDownload::Phase::InBootMode);
        EXPECT_TRUE(fw.lineHeld());
        EXPECT_TRUE(comps.BootMode);
        for (QTimer* t : linkTimers())
            EXPECT_FALSE(t->isActive());
        EXPECT_FALSE(port.writes.contains("J")) << "the program was started unasked";

        port.close();
        fw.sbExecuteClick();
        EXPECT_FALSE(fw.Timer3->isActive());
        EXPECT_TRUE(fw.lineHeld());
        port.open();
        fw.sbExecuteClick();
        EXPECT_EQ(port.writes.last(), "J");
        EXPECT_TRUE(fw.Timer3->isActive());
        EXPECT_FALSE(comps.Timer1->isActive());
        fw.Timer3Timer();
        EXPECT_FALSE(fw.lineHeld());
        EXPECT_FALSE(comps.BootMode);
        EXPECT_TRUE(comps.Timer1->isActive());
    }

    // Counts writes equal to the whole byte array, so an EOT inside a block is not counted.
    int count(const QByteArray& write) const { return int(port.writes.count(write)); }
    // Matches on the block's number byte, so with more than 255 blocks block 1 and block 257 share
    // a number and both match.
    QList<QByteArray> sendsOf(int number) const
    {
        QList<QByteArray> out;
        for (const QByteArray& b : blocks)
            if (quint8(b[1]) == quint8(number))
                out << b;
        return out;
    }
};

} // namespace

// A block is 132 bytes: SOH, number, its complement (255 - 1 = 254), 128 data bytes and a one-byte
// sum; 128 x 0xFF = 32640 = 127 x 256 + 128, so the sum is 0x80.
TEST(XModemBlock, NumberComplementFillerAndSum)
{
    const QByteArray b = xmodem::buildBlock(1, QByteArray(128, '\xFF'));
    ASSERT_EQ(b.size(), 132);
    EXPECT_EQ(b[0], proto::SOH);
    EXPECT_EQ(quint8(b[1]), 1);
    EXPECT_EQ(quint8(b[2]), 254);
    EXPECT_EQ(quint8(b[131]), 0x80); // 128 x 0xFF
    EXPECT_EQ(xmodem::checkBlock(b), xmodem::BlockCheck::Ok);

    // Block 256 wraps to number 0 with complement 255; the three data bytes are followed by 125
    // bytes of 0xFF filler, and those count in the sum.
    const QByteArray b256 = xmodem::buildBlock(256, "abc");
    EXPECT_EQ(quint8(b256[1]), 0);
    EXPECT_EQ(quint8(b256[2]), 255);
    EXPECT_EQ(b256.mid(3, 3), "abc");
    EXPECT_EQ(b256.mid(6, 125), QByteArray(125, '\xFF'));
    EXPECT_EQ(quint8(b256[131]), quint8('a' + 'b' + 'c' + 125 * 0xFF));

    // Each fault is told apart: a changed sum, a complement that no longer matches the number, and
    // a block one byte short.
    QByteArray bad = b;
    bad[131] = char(bad[131] + 1);
    EXPECT_EQ(xmodem::checkBlock(bad), xmodem::BlockCheck::Checksum);
    bad = b;
    bad[2] = 0;
    EXPECT_EQ(xmodem::checkBlock(bad), xmodem::BlockCheck::Complement);
    EXPECT_EQ(xmodem::checkBlock(b.left(131)), xmodem::BlockCheck::Framing);
}

// The size goes high byte first after "D": 1000 = 0x03E8. totalBlocks rounds up, so 1000 bytes
// give 8 blocks. Two Timer1 ticks give two "-" before the prompt answers.
TEST_F(FirmwareTest, AnnouncementCarriesTheSizeAsTwoRawBytes)
{
    const struct {
        int size;
        QByteArray announced;
    } cases[] = {{1000, QByteArray("D\x03\xE8", 3)},
                 {1, QByteArray("D\x00\x01", 3)},
                 {128, QByteArray("D\x00\x80", 3)},
                 {256, QByteArray("D\x01\x00", 3)},
                 {65535, QByteArray("D\xFF\xFF", 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        fw.openFile(writeFile(QByteArray(c.size, 'x')));
        EXPECT_EQ(state.FirmwareSize, c.size);
        EXPECT_EQ(fw.figures().totalBlocks, (c.size + 127) / 128);
        port.writes.clear();
        fw.sbWriteClick();
        EXPECT_TRUE(port.writes.isEmpty()); // a second passes before "+"
        fw.Timer1aTimer();
        fw.Timer1Timer();
        fw.Timer1Timer();
        comps.receive("BOOT>");
        EXPECT_EQ(port.writes, (QList<QByteArray>{"+", "-", "-", c.announced}));
        EXPECT_TRUE(comps.BootMode);
        EXPECT_FALSE(fw.Timer1->isActive());
        // Leave again, so the next case starts from normal operation.
        fw.sbExecuteClick();
        // Execute followed by Timer3's tick releases the line, so each case starts from the same
        // state.
        fw.Timer3Timer();
        ASSERT_FALSE(fw.lineHeld());
    }
}

// 65536 does not fit the announcement's two bytes, whose largest value is 65535, so openFile
// already refuses it and FirmwareSize stays 0.
TEST_F(FirmwareTest, FileOf65536BytesIsRefusedBeforeAnythingIsSent)
{
    const QString path = writeFile(QByteArray(65536, 'x'));
    fw.openFile(path);
    EXPECT_EQ(dialogs.messages, QStringList{TooLargeText});
    EXPECT_EQ(fw.output(), QStringList{LoadErrorText});
    EXPECT_EQ(state.FirmwareSize, 0);

    // Write with no loaded file shows a second box and changes nothing: no hold, no "+" timer, the
    // link poll keeps running.
    fw.sbWriteClick();
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_FALSE(fw.lineHeld());
    EXPECT_FALSE(fw.Timer1a->isActive());
    EXPECT_TRUE(comps.Timer1->isActive()); // the poll was not stopped
    EXPECT_TRUE(port.writes.isEmpty());
}

// Reading a named pipe would wait for a writer: it is refused when chosen, with the reason.
TEST_F(FirmwareTest, NamedPipeIsRefusedWhenChosen)
{
    // makePipe puts a named pipe where the file would be; the refusal text must name that path.
    const QString path = dir.filePath("fw.enc");
    ASSERT_TRUE(suite::test::makePipe(path));
    fw.openFile(path);
    EXPECT_EQ(dialogs.messages.join(u'\n').toStdString(),
              QStringLiteral("Cannot open file \"%1\". It is a named pipe, not a file that can be "
                             "read.")
                  .arg(path)
                  .toStdString());
    EXPECT_EQ(fw.output(), QStringList{LoadErrorText});
    EXPECT_EQ(state.FirmwareSize, 0);
}

// An empty file is a load error, yet its name is still reported.
TEST_F(FirmwareTest, EmptyFileIsALoadError)
{
    fw.openFile(writeFile({}));
    EXPECT_EQ(fw.output(), QStringList{LoadErrorText});
    EXPECT_EQ(fw.figures().fileName, "fw.enc");
}

// 300 bytes split as 128 + 128 + 44: the last block carries 44 data bytes from offset 3 and 84
// bytes of 0xFF filler up to offset 131, where the sum sits.
TEST_F(FirmwareTest, ShortLastBlockIsFilledAndEveryByteGoesOnce)
{
    const QByteArray file = pattern(300);
    download(file);
    ASSERT_EQ(blocks.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quint8(blocks[i][1]), i + 1);
        EXPECT_EQ(xmodem::checkBlock(blocks[i]), xmodem::BlockCheck::Ok);
    }
    EXPECT_EQ(blocks[2].mid(3, 44), file.mid(256));
    EXPECT_EQ(blocks[2].mid(47, 84), QByteArray(84, '\xFF'));
    EXPECT_EQ(port.writes.last(), Eot);
    EXPECT_EQ(count(Eot), 1);
    EXPECT_EQ(fw.output().last(), DownloadedText);
    // A successful transfer also leaves the relay in its boot loader until Execute.
    EXPECT_EQ(fw.phase(), FirmwareDownload::Phase::InBootMode);
    const auto& f = fw.figures();
    EXPECT_EQ(f.fileName, "fw.enc");
    EXPECT_EQ(f.bytesTx, 300);
    EXPECT_EQ(f.bytesRem, 0);
    EXPECT_EQ(f.blocksTx, 3);
    EXPECT_EQ(f.blocksRem, 0);
    EXPECT_EQ(f.progress, f.progressMax);
}

TEST_F(FirmwareTest, BlockNumbersWrapAfter255)
{
    // 257 full blocks: the 256th carries number 0 and complement 255, the 257th starts again at 1.
    download(pattern(257 * 128));
    ASSERT_EQ(blocks.size(), 257);
    EXPECT_EQ(quint8(blocks[255][1]), 0);
    EXPECT_EQ(quint8(blocks[255][2]), 255);
    EXPECT_EQ(quint8(blocks[256][1]), 1);
}

// Block 1 is sent three times with identical bytes; each NAK counts one error, so totalErr is 2,
// and block 2 takes the default ACK.
TEST_F(FirmwareTest, NakTwiceThenAckResendsTheBlock)
{
    answers = {Nak, Nak, Ack};
    download(pattern(200));
    EXPECT_EQ(sendsOf(1).size(), 3);
    EXPECT_EQ(sendsOf(1)[0], sendsOf(1)[2]);
    EXPECT_EQ(sendsOf(2).size(), 1);
    EXPECT_EQ(fw.figures().totalErr, 2);
    EXPECT_EQ(fw.output().last(), DownloadedText);
}

// Twenty identical answers outlast the ten sends allowed, so every case ends by the error limit;
// counters and records are cleared per case because the fixture is shared.
TEST_F(FirmwareTest, TenFailedSendsCancelThenOneEotAndTheLineStaysHeld)
{
    const struct {
        const char* name;
        QByteArray answer;
    } cases[] = {{"NAK", Nak}, {"silence", {}}, {"CAN", QByteArray(1, xmodem::CAN)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.assign(20, c.answer);
        blocks.clear();
        port.writes.clear();
        dialogs.messages.clear();
        download(pattern(300));
        EXPECT_EQ(blocks.size(), 10);
        EXPECT_EQ(sendsOf(1).size(), 10);
        // The expected box text is matched exactly as the code produces it, spelling included.
        EXPECT_EQ(dialogs.messages,
                  QStringList{QStringLiteral("Total Errors exceed maximum count.\r"
                                             "Transmition Canceled.")});
        EXPECT_EQ(fw.output().mid(fw.output().size() - 4),
                  (QStringList{TooManyErrorsText, CanceledText, DownloadErrorText,
                               StillInBootLoaderText}));
        EXPECT_EQ(port.writes.last(), Eot);
        EXPECT_EQ(count(Eot), 1);
        EXPECT_EQ(fw.figures().totalErr, 10);
        expectHeldUntilExecute();
    }
}

// release stays empty until the pipe case, so the check after the tick only applies once a pipe
// has been made.
TEST_F(FirmwareTest, TransferThatFailsOnThePortOrTheFileHoldsTheLine)
{
    // Lets the transfer's open go should it wait for a pipe's writer.
    std::optional<suite::test::PipeRelease> release;
    const struct {
        const char* name;
        // Each spoil runs after the announcement, so the file first passes openFile's checks and
        // fails only when the transfer opens it.
        std::function<void(const QString& path)> spoil; // done once the transfer is due
        const char* message;                            // "%1" the file
    } cases[] = {
        {"port error", [this](const QString&) { port.failWrites = true; },
         "Unable to write to com port (error code: 7)"},
        {"file unreadable",
         [](const QString& path) { QFile::setPermissions(path, QFileDevice::Permissions{}); },
         nullptr},
        {"file grown too large",
         [](const QString& path) {
             QFile f(path);
             f.open(QIODevice::Append);
             // Appending SizeLimit bytes to the 300 already there takes the file past the limit.
             f.write(QByteArray(xmodem::SizeLimit, 'x'));
         },
         TooLargeText},
        {"file replaced by a named pipe",
         [&release](const QString& path) {
             QFile::remove(path);
             ASSERT_TRUE(suite::test::makePipe(path));
             release.emplace(path, 3);
         },
         "Cannot open file \"%1\". It is a named pipe, not a file that can be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message == nullptr && ::geteuid() == 0)
            continue; // the superuser reads any file
        port.writes.clear();
        dialogs.messages.clear();
        const QString path = writeFile(pattern(300), QStringLiteral("%1.enc").arg(c.name));
        fw.openFile(path);
        enterBootLoader();
        c.spoil(path);
        transferTick();
        // Writes must work again before expectHeldUntilExecute, which needs "J" to go out.
        port.failWrites = false;
        ASSERT_EQ(dialogs.messages.size(), 1);
        if (c.message) {
            EXPECT_EQ(dialogs.messages[0], QString::fromLatin1(c.message).replace("%1", path));
        }
        if (release) {
            EXPECT_FALSE(release->released()) << "the open waited for a writer";
        }
        EXPECT_EQ(fw.output().mid(fw.output().size() - 2),
                  (QStringList{DownloadErrorText, StillInBootLoaderText}));
        expectHeldUntilExecute();
    }
}

TEST_F(FirmwareTest, DuplicateAckDoesNotSkipTheNextBlock)
{
    // Block 1 is acknowledged twice; block 2 arrives damaged. The second ACK of block 1 must
    // not pass for block 2's answer.
    answers = {Ack + Ack, Nak, Ack};
    // Answers go to sends in order: block 1 gets two ACK bytes, block 2's first send the NAK, its
    // resend the ACK, block 3 the default ACK.
    download(pattern(300));
    EXPECT_EQ(sendsOf(1).size(), 1);
    EXPECT_EQ(sendsOf(2).size(), 2);
    EXPECT_EQ(sendsOf(3).size(), 1);
    EXPECT_EQ(fw.figures().totalErr, 1);
}

TEST_F(FirmwareTest, AckSeenBeforeTheSendDoesNotCountForTheBlock)
{
    // Block 1's ACK also reaches the link's ACK extractor (a further byte follows it), so the
    // link flag is set while block 1 is answered. Block 2 then gets no answer at all.
    answers = {Ack, {}, Ack};
    // The wrapper keeps the scripted answers and, after block 1 only, also feeds ACK plus a
    // further byte through the link engine, since the ACK extractor needs a following byte to see
    // it.
    port.onWrite = [this, inner = port.onWrite](const QByteArray& w) {
        inner(w);
        if (isBlock(w) && blocks.size() == 1)
            comps.receive(Ack + "x");
    };
    download(pattern(300));
    // Block 2's silence must count as one error and cause one resend, even though the link's ACK
    // flag was already set.
    EXPECT_EQ(sendsOf(2).size(), 2);
    EXPECT_EQ(fw.figures().totalErr, 1);
}

TEST_F(FirmwareTest, AckThatReachesOnlyTheExtractorsCounts)
{
    // No answer for the sender's read, but the link's extractors saw an ACK after the send.
    fw.openFile(writeFile(pattern(100)));
    enterBootLoader();
    // This replaces the fixture's handler, so port.readable never gets an answer; the only ACK
    // arrives through the link engine after the send.
    port.onWrite = [this](const QByteArray& w) {
        if (isBlock(w)) {
            blocks << w;
            comps.receive(Ack + "x");
        }
    };
    // 100 bytes make a single block, so one acknowledged send finishes the download.
    transferTick();
    EXPECT_EQ(blocks.size(), 1);
    EXPECT_EQ(fw.output().last(), DownloadedText);
}

// In the table Timer6 returns only where it ran with CounterKind 2, Timer7 only where it ran, and
// Timer8 stays stopped once AckReceived was already set.
TEST_F(FirmwareTest, OnlyUnconfirmedWritesResumeAfterTheStartCommand)
{
    const struct {
        const char* name;
        int counterKind;
        bool timer6, timer7, timer8, ackReceived;
        bool resume6, resume7, resume8;
    } cases[] = {
        {"nothing pending, counter check idle", 0, true, false, false, false, false, false, false},
        {"counter confirmed", 2, false, false, false, false, false, false, false},
        {"counter unconfirmed", 2, true, false, false, false, true, false, false},
        {"I/O map unconfirmed", 0, false, true, false, false, false, true, false},
        {"setting unconfirmed", 0, false, false, true, false, false, false, true},
        {"setting acknowledged, check not yet ticked", 0, false, false, true, true, false, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.CounterKind = c.counterKind;
        state.AckReceived = c.ackReceived;
        // All link timers run first, as in normal operation, and Timer6 to Timer8 are then set per
        // case.
        for (QTimer* t : linkTimers())
            t->start();
        c.timer6 ? comps.Timer6->start() : comps.Timer6->stop();
        c.timer7 ? comps.Timer7->start() : comps.Timer7->stop();
        c.timer8 ? comps.Timer8->start() : comps.Timer8->stop();

        port.writes.clear();
        // 130 bytes make two blocks (128 + 2), announced as 0x0082.
        download(pattern(130));
        for (QTimer* t : linkTimers())
            EXPECT_FALSE(t->isActive());
        fw.sbExecuteClick();
        EXPECT_EQ(port.writes.last(), "J");
        for (QTimer* t : linkTimers())
            EXPECT_FALSE(t->isActive()); // not before the second has passed
        // The relay's "J" reply is what makes the output report execution again.
        comps.receive("J");
        EXPECT_EQ(fw.output().last(), BackInExecutionText);
        fw.Timer3Timer();
        EXPECT_FALSE(fw.Timer3->isActive());
        for (QTimer* t : {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5})
            EXPECT_TRUE(t->isActive());
        EXPECT_EQ(comps.Timer6->isActive(), c.resume6);
        EXPECT_EQ(comps.Timer7->isActive(), c.resume7);
        EXPECT_EQ(comps.Timer8->isActive(), c.resume8);
        EXPECT_FALSE(comps.BootMode);
        // Only the exchange itself went on the line.
        QList<QByteArray> expected{"+", "-", QByteArray("D\x00\x82", 3)};
        // blocks grows across cases, so only the last two belong to this download; one "-" is
        // expected because enterBootLoader ticks Timer1 once.
        expected << blocks.mid(blocks.size() - 2) << Eot << "J";
        EXPECT_EQ(port.writes, expected);
    }
}

TEST_F(FirmwareTest, PromptThatNeverComesEndsTheWait)
{
    // With five entry tries, six Timer1 ticks give five "-" writes; the sixth tick ends the wait
    // instead of sending.
    fw.EntryTries = 5;
    fw.openFile(writeFile(pattern(10)));
    fw.sbWriteClick();
    fw.Timer1aTimer();
    for (int i = 0; i < 6; ++i)
        fw.Timer1Timer();
    EXPECT_EQ(port.writes.count("-"), 5);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // not inside the timer's tick
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, QStringList{NoBootLoaderText});
    EXPECT_FALSE(fw.lineHeld());
    EXPECT_FALSE(fw.Timer1->isActive());
    EXPECT_TRUE(comps.Timer1->isActive());
}

// The prompt arrives in a delivery of received bytes: the failure of its answer is told once
// that delivery has returned, and the link engine runs again.
TEST_F(FirmwareTest, AnnouncementThatCannotBeWrittenIsToldAfterTheDelivery)
{
    fw.openFile(writeFile(pattern(10)));
    fw.sbWriteClick();
    fw.Timer1aTimer();
    // Writes fail from here on, so the answer to the prompt cannot go out.
    port.failWrites = true;
    comps.receive("BOOT>");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(fw.lineHeld());
    EXPECT_TRUE(comps.Timer1->isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages, QStringList{"Unable to write to com port (error code: 7)"});
}

TEST_F(FirmwareTest, SendReadyThatNeverComesEndsTheWait)
{
    // No "SEND:" ever arrives; events are pumped until the line is released, with three seconds as
    // a limit so a failure cannot hang the test.
    fw.SendReadyTimeoutMs = 20;
    fw.openFile(writeFile(pattern(10)));
    fw.sbWriteClick();
    fw.Timer1aTimer();
    comps.receive("BOOT>");
    ASSERT_TRUE(comps.BootMode);
    QElapsedTimer clock;
    clock.start();
    while (fw.lineHeld() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(fw.lineHeld());
    EXPECT_EQ(dialogs.messages, QStringList{NoBootLoaderText});
    EXPECT_FALSE(comps.BootMode);
    EXPECT_TRUE(comps.Timer1->isActive());
}

TEST_F(FirmwareTest, ClosedPortSendsNothingAndDoesNotEnterBootMode)
{
    // The port is closed before Write, so neither "+" nor "-" can be written.
    fw.openFile(writeFile(pattern(10)));
    port.close();
    fw.sbWriteClick();
    fw.Timer1aTimer();
    fw.Timer1Timer();
    comps.receive("BOOT>");
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_FALSE(comps.BootMode);
    EXPECT_TRUE(fw.Timer1->isActive());
    // The output still reports boot mode, though the port never carried anything.
    EXPECT_EQ(fw.output().last(), InBootModeText);
}

TEST_F(FirmwareTest, BootLoaderRepliesOutsideADownloadAreNotAnswered)
{
    // A relay that prompts on its own gets no announcement, and no transfer starts while the
    // link engine runs; "Execute" does nothing either.
    fw.openFile(writeFile(pattern(10)));
    // Prompt and "SEND:" arrive without a Write click, so no download is under way.
    comps.receive("BOOT>SEND:");
    fw.sbExecuteClick();
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_FALSE(comps.BootMode);
    EXPECT_FALSE(fw.Timer2->isActive());
    EXPECT_FALSE(fw.Timer3->isActive());
    EXPECT_TRUE(comps.Timer1->isActive());
}

TEST_F(FirmwareTest, MissingFileAtTransferTimeEndsSilently)
{
    const QString path = writeFile(pattern(10));
    fw.openFile(path);
    enterBootLoader();
    // The file disappears after the announcement; the tick then writes nothing, shows no box and
    // stays in the announced phase.
    QFile::remove(path);
    port.writes.clear();
    transferTick();
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(fw.phase(), FirmwareDownload::Phase::Announced);
}
