// The relay simulator: reply groups, writes, split input, fault modes, and the program on a pty.
#include "relay_simulator.h"

#include "link/protocol.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace proto = zkfront::protocol;
using relaysim::RelaySimulator;

namespace {

// Writes that the relay confirms are answered with this single byte.
const QByteArray Ack(1, proto::ACK);

// Sends one request byte and returns whatever the simulator answers to it.
QByteArray request(RelaySimulator& sim, char c)
{
    return sim.feed(QByteArray(1, c));
}

// Searches the protocol's group list by request byte. An unknown byte throws, so a mistyped
// request fails the test instead of matching nothing.
const proto::ReplyGroupLayout& layoutOf(char request)
{
    for (const auto* layout : proto::RelayGroups)
        if (layout->request == request)
            return *layout;
    throw std::logic_error("no such group");
}

// Content of one field of a relay group, checked against the layout on the way.
QByteArray field(const QByteArray& group, char request, char letter)
{
    // Each field is its letter followed by `digits` digits, so `pos` moves 1 + digits per field.
    // For example, after a 3-digit field the next letter sits at 4. A letter the layout lacks
    // gives an empty result, which fails any comparison with expected digits.
    const auto& layout = layoutOf(request);
    int pos = 0;
    for (int i = 0; i < layout.fieldCount; ++i) {
        const auto& f = layout.fields[i];
        if (f.letter == letter)
            return group.mid(pos + 1, f.digits);
        pos += 1 + f.digits;
    }
    return {};
}

bool allDigits(QByteArrayView text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // An empty slice counts as not numeric, so a reply cut short fails the check as well.
    return !text.isEmpty();
}

} // namespace

TEST(RelaySimReplies, RelayGroupsFollowTheirLayout)
{
    RelaySimulator sim;
    for (const auto* layout : proto::RelayGroups) {
        SCOPED_TRACE(std::string(1, layout->request));
        const QByteArray reply = request(sim, layout->request);
        // length() counts every field plus the closing EOT, so the size check catches a missing or
        // extra byte before fields are walked.
        ASSERT_EQ(reply.size(), layout->length());
        EXPECT_EQ(reply.back(), proto::EOT);
        int pos = 0;
        for (int i = 0; i < layout->fieldCount; ++i) {
            const auto& f = layout->fields[i];
            EXPECT_EQ(reply[pos], f.letter) << "field " << i;
            EXPECT_TRUE(allDigits(QByteArrayView(reply).sliced(pos + 1, f.digits)))
                << "field " << f.letter << ": " << reply.mid(pos + 1, f.digits).constData();
            pos += 1 + f.digits;
        }
        // After the walk `pos` must sit on the last byte, so the EOT is the only byte that follows
        // the fields.
        EXPECT_EQ(pos, reply.size() - 1);
    }
}

TEST(RelaySimReplies, GroupLengthsAndModuleAnswers)
{
    const struct {
        char request;
        int length;
        bool endsWithEot;
    } cases[] = {{'*', 80, true},  {'#', 61, true}, {'&', 42, true},
                 {'!', 126, true}, {'?', 21, true}, {'<', 29, true},
                 {'^', 4, false},  {'{', 5, false}, {'}', 10, false}};
    RelaySimulator sim;
    for (const auto& c : cases) {
        const QByteArray reply = request(sim, c.request);
        EXPECT_EQ(reply.size(), c.length) << c.request;
        EXPECT_EQ(reply.contains(proto::EOT), c.endsWithEot) << c.request;
    }
    // The module starts at address 005, which moduleDpAddress() reports as 5 later on.
    EXPECT_EQ(request(sim, '^'), QByteArray("@005"));
    EXPECT_EQ(request(sim, '{').front(), '{');
    EXPECT_EQ(request(sim, '}'), QByteArray("}000012345"));
}

TEST(RelaySimReplies, StartsAsARunningMotorWithSharedFieldsConsistent)
{
    RelaySimulator sim;
    const QByteArray actual = request(sim, '*');
    const QByteArray settings = request(sim, '#');
    const QByteArray calib = request(sim, '&');
    const QByteArray faults = request(sim, '!');
    // Nonzero current, model number and calibration value show that the simulator starts with a
    // motor running rather than all zeros.
    EXPECT_NE(field(actual, '*', 'C'), "000");
    EXPECT_NE(field(actual, '*', 's'), "000");
    EXPECT_NE(field(calib, '&', '='), "00000000");
    // One value reported in two groups must read the same in both.
    EXPECT_EQ(field(actual, '*', 'F'), field(settings, '#', 'F'));
    EXPECT_EQ(field(actual, '*', 's'), field(calib, '&', 's'));
    EXPECT_EQ(field(actual, '*', 'e'), field(faults, '!', 'e'));
    // Two fault records are filled, two are empty.
    EXPECT_NE(field(faults, '!', 'h').left(6), "000000");
    EXPECT_NE(field(faults, '!', 'i').left(6), "000000");
    // A fault record holds 21 digits; an empty one is all zeros.
    EXPECT_EQ(field(faults, '!', 'k'), QByteArray(21, '0'));
}

TEST(RelaySimWrites, SettingsAndCalibrationWritesAreAcknowledgedAndReadBack)
{
    RelaySimulator sim;
    for (char letter : proto::SettingsWriteLetters) {
        SCOPED_TRACE(std::string(1, letter));
        // Each settings letter takes three digits, is confirmed with one ACK, and reads back
        // unchanged in the '#' group.
        EXPECT_EQ(sim.feed(QByteArray(1, letter) + "201"), Ack);
        EXPECT_EQ(field(request(sim, '#'), '#', letter), "201");
    }
    for (char letter : proto::CalibrationWriteLetters) {
        SCOPED_TRACE(std::string(1, letter));
        EXPECT_EQ(sim.feed(QByteArray(1, letter) + "077"), Ack);
        EXPECT_EQ(field(request(sim, '&'), '&', letter), "077");
    }
    // The model number and the minimum-load setting show in the actual values as well.
    EXPECT_EQ(field(request(sim, '*'), '*', 's'), "077");
    EXPECT_EQ(field(request(sim, '*'), '*', 'F'), "201");

    EXPECT_EQ(sim.feed("=00001234"), Ack);
    EXPECT_EQ(field(request(sim, '&'), '&', '='), "00001234");

    const QByteArray usedBefore = field(request(sim, '*'), '*', 'A');
    // The A write sets only the starting capacity. The used capacity shown in '*' keeps its
    // earlier value.
    EXPECT_EQ(sim.feed("A080"), Ack);
    EXPECT_EQ(sim.initialThermalCapacity(), 80);
    EXPECT_EQ(field(request(sim, '*'), '*', 'A'), usedBefore);
}

TEST(RelaySimWrites, UnconfirmedWritesAreStoredSilently)
{
    RelaySimulator sim;
    // A counter of 300 travels as 001 044; both groups that carry it show the new value.
    EXPECT_EQ(sim.feed("e001044"), QByteArray());
    EXPECT_EQ(field(request(sim, '!'), '!', 'e'), "001044");
    EXPECT_EQ(field(request(sim, '*'), '*', 'e'), "001044");
    EXPECT_EQ(sim.feed("f255255g000000"), QByteArray());
    EXPECT_EQ(field(request(sim, '!'), '!', 'f'), "255255");
    EXPECT_EQ(field(request(sim, '!'), '!', 'g'), "000000");

    // 15 March 2024, 14:07.
    EXPECT_EQ(sim.feed("r036q003p021o020n007"), QByteArray());
    // The five date parts are read back in letter order n to r, whatever order they were written
    // in.
    EXPECT_EQ(request(sim, '?'), QByteArray("n007o020p021q003r036\x04"));

    // Nine three-digit bytes make the 27-digit I/O map. The reply repeats it after '>' and ends it
    // with EOT.
    const QByteArray map = "001002003004005006007008009";
    EXPECT_EQ(sim.feed(">" + map), QByteArray());
    EXPECT_EQ(request(sim, '<'), ">" + map + "\x04");

    EXPECT_EQ(sim.feed("@133\x04"), QByteArray());
    EXPECT_EQ(request(sim, '^'), QByteArray("@133"));

    // A short serial is padded on the left with zeros to nine characters, so "12AB" becomes
    // "0000012AB". An empty one becomes all zeros.
    EXPECT_EQ(sim.feed("]12AB\x04"), QByteArray());
    EXPECT_EQ(request(sim, '}'), QByteArray("}0000012AB"));
    EXPECT_EQ(sim.feed("]A23456789\x04"), QByteArray());
    EXPECT_EQ(request(sim, '}'), QByteArray("}A23456789"));
    EXPECT_EQ(sim.feed(QByteArray("]\x04")), QByteArray());
    EXPECT_EQ(request(sim, '}'), QByteArray("}000000000"));
}

TEST(RelaySimWrites, ClearFaultsEmptiesTheFourRecordsOnly)
{
    RelaySimulator sim;
    const QByteArray before = request(sim, '!');
    // '%' clears the four fault records h to k, while counters e, f, g and '~' stay as they were.
    EXPECT_EQ(sim.feed("%"), QByteArray());
    const QByteArray after = request(sim, '!');
    for (char letter : {'h', 'i', 'j', 'k'})
        EXPECT_EQ(field(after, '!', letter), QByteArray(21, '0')) << letter;
    for (char letter : {'e', 'f', 'g', '~'})
        EXPECT_EQ(field(after, '!', letter), field(before, '!', letter)) << letter;

    // Reset changes nothing the relay reports.
    const QByteArray all = request(sim, '*') + request(sim, '#') + request(sim, '&');
    // '$' gets no reply and leaves all three groups byte for byte the same.
    EXPECT_EQ(sim.feed("$"), QByteArray());
    EXPECT_EQ(request(sim, '*') + request(sim, '#') + request(sim, '&'), all);
}

TEST(RelaySimWrites, SplitDeliveryAndBackToBackMessages)
{
    RelaySimulator sim;
    // One byte at a time: the ACK comes with the last digit and not before.
    EXPECT_EQ(sim.feed("B"), QByteArray());
    EXPECT_EQ(sim.feed("0"), QByteArray());
    EXPECT_EQ(sim.feed("5"), QByteArray());
    EXPECT_EQ(sim.feed("0"), Ack);
    EXPECT_EQ(field(request(sim, '#'), '#', 'B'), "050");

    EXPECT_EQ(sim.feed("r026q0"), QByteArray());
    // All six bytes of the unfinished date write are held until the write is complete.
    EXPECT_EQ(sim.pendingBytes(), 6);
    EXPECT_EQ(sim.feed("12p031o023n05"), QByteArray());
    EXPECT_EQ(sim.feed("9"), QByteArray());
    EXPECT_EQ(request(sim, '?'), QByteArray("n059o023p031q012r026\x04"));

    // Several messages in one chunk, answered in order.
    const QByteArray reply = sim.feed("K009*J010");
    // One ACK, the 80-byte '*' group, then the second ACK, in the order the messages arrived.
    ASSERT_EQ(reply.size(), 1 + 80 + 1);
    EXPECT_EQ(reply.front(), proto::ACK);
    EXPECT_EQ(reply.mid(1, 80), request(sim, '*'));
    EXPECT_EQ(reply.back(), proto::ACK);
}

TEST(RelaySimWrites, MalformedWritesAreRefusedAndUnknownBytesDropped)
{
    RelaySimulator sim;
    const QByteArray settings = request(sim, '#');
    const QByteArray faults = request(sim, '!');

    // The refused writes include: a value over 255, a non-digit, a counter byte over 255, a
    // calibration value with a letter, a date with a wrong letter, and an address closed by a byte
    // other than EOT.
    const char* refused[] = {"B300",    "B00-", "e256000", "=1234567x", "r036q003p021o020m007",
                             "@005\x05"};
    for (const char* write : refused) {
        SCOPED_TRACE(write);
        // A request right after a broken write is still answered.
        const QByteArray reply = sim.feed(QByteArray(write) + "?");
        // A 21-byte '?' reply and an empty buffer show that the parser dropped the bad bytes and
        // started fresh at the request.
        EXPECT_EQ(reply.size(), 21);
        EXPECT_FALSE(reply.contains(proto::ACK));
        EXPECT_EQ(sim.pendingBytes(), 0);
    }
    EXPECT_EQ(request(sim, '#'), settings);
    EXPECT_EQ(request(sim, '!'), faults);
    // The state read before the refused writes is unchanged: settings, faults, module address 5
    // and calibration "00012345".
    EXPECT_EQ(sim.moduleDpAddress(), 5);
    EXPECT_EQ(field(request(sim, '&'), '&', '='), "00012345");

    // An I/O map with a byte above 255 is not taken.
    const QByteArray map = request(sim, '<');
    EXPECT_EQ(sim.feed(">000000000000000000000000300"), QByteArray());
    EXPECT_EQ(request(sim, '<'), map);

    // Noise and bytes of the PC's own protocol that start nothing here.
    EXPECT_EQ(sim.feed(QByteArray("\x00\x04\x06 WXYh@", 10)), QByteArray());
    EXPECT_EQ(sim.feed("*").size(), 80);
    // A module serial with no EOT after nine characters is dropped.
    EXPECT_EQ(sim.feed("]1234567890").size(), 0);
    EXPECT_EQ(request(sim, '}'), QByteArray("}000012345"));
}

TEST(RelaySimWrites, LogShowsMessagesInOrder)
{
    RelaySimulator sim;
    QStringList lines;
    sim.setLogSink([&lines](const QString& line) { lines << line; });
    sim.feed("*B050");
    sim.feed("#@005\x04]12\x04");
    // Each message gets its own "rx" line even when several arrive in one chunk, and EOT is
    // written as <EOT>.
    EXPECT_EQ(lines, QStringList({"rx *", "rx B050", "rx #", "rx @005<EOT>", "rx ]12<EOT>"}));
}

TEST(RelaySimFaults, SilentAnswersNothingButStillTakesWrites)
{
    RelaySimulator sim;
    sim.setSilent(true);
    // Every request is ignored while silent, yet the B050 write in the same chunk is applied, as
    // the read-back after silence ends shows.
    EXPECT_EQ(sim.feed("*#&!?<^{}B050"), QByteArray());
    EXPECT_EQ(sim.moduleRequest(), QByteArray());
    sim.setSilent(false);
    EXPECT_EQ(field(request(sim, '#'), '#', 'B'), "050");
}

TEST(RelaySimFaults, NoEotDropsOnlyTheEndOfRelayGroups)
{
    RelaySimulator sim;
    sim.setNoEot(true);
    for (const auto* layout : proto::RelayGroups) {
        const QByteArray reply = request(sim, layout->request);
        // Only relay groups lose their final byte. The module answer and write ACKs stay as they
        // were.
        EXPECT_EQ(reply.size(), layout->length() - 1) << layout->request;
        EXPECT_FALSE(reply.contains(proto::EOT)) << layout->request;
    }
    EXPECT_EQ(request(sim, '^'), QByteArray("@005"));
    EXPECT_EQ(sim.feed("B050"), Ack);
}

TEST(RelaySimFaults, NoiseIsSeededAndPrintable)
{
    // Each call builds a fresh simulator, so the output depends only on the probability and the
    // seed.
    auto noisy = [](double p, std::uint32_t seed) {
        RelaySimulator sim;
        EXPECT_TRUE(sim.setNoise(p));
        sim.seedNoise(seed);
        QByteArray out;
        for (int i = 0; i < 20; ++i)
            out += sim.feed("*!");
        return out;
    };
    RelaySimulator clean;
    QByteArray expected;
    for (int i = 0; i < 20; ++i)
        expected += clean.feed("*!");

    // A probability of 0 changes nothing. The same seed repeats the output exactly, and another
    // seed gives different output.
    EXPECT_EQ(noisy(0.0, 1), expected);
    const QByteArray a = noisy(0.05, 42);
    EXPECT_EQ(a, noisy(0.05, 42));
    EXPECT_NE(a, noisy(0.05, 43));
    ASSERT_EQ(a.size(), expected.size());
    int changed = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == expected[i])
            continue;
        ++changed;
        // A changed byte is always replaced by a printable ASCII character, never by a control
        // byte.
        EXPECT_TRUE(a[i] >= 0x20 && a[i] <= 0x7e) << int(a[i]);
    }
    // 5 % of 4120 bytes: far from none and far from all.
    EXPECT_GT(changed, 100);
    EXPECT_LT(changed, 400);

    const QByteArray all = noisy(1.0, 7);
    // At probability 1 every byte is replaced by a printable one, so no EOT is left.
    EXPECT_FALSE(all.contains(proto::EOT));

    RelaySimulator sim;
    // Probabilities outside 0 to 1 are refused, and the earlier value of 0.0 stays in effect.
    EXPECT_FALSE(sim.setNoise(1.5));
    EXPECT_FALSE(sim.setNoise(-0.1));
    EXPECT_EQ(sim.faultModes().noise, 0.0);
}

TEST(RelaySimFaults, RunTimeCommands)
{
    RelaySimulator sim;
    const struct {
        const char* line;
        bool ok;
    } cases[] = {{"silent on", true},  {"silent off", true}, {"eot off", true},  {"eot on", true},
                 {"noise 0.25", true}, {"noise 1.5", false}, {"noise x", false}, {"silent", false},
                 {"eot maybe", false}, {"seed 9", true},     {"bogus", false},   {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(sim.executeCommand(c.line).ok, c.ok) << c.line;

    sim.executeCommand("noise 0");
    // Extra spaces around and between the words are tolerated, and the reply echoes the command
    // after "ok".
    EXPECT_TRUE(sim.executeCommand("  silent   on ").ok);
    EXPECT_TRUE(sim.faultModes().silent);
    EXPECT_EQ(sim.executeCommand("silent on").message, "ok silent on");
    sim.executeCommand("silent off");
    sim.executeCommand("eot off");
    EXPECT_TRUE(sim.faultModes().noEot);
    // With EOT off the 21-byte '?' reply shrinks to 20 bytes.
    EXPECT_EQ(request(sim, '?').size(), 20);

    const auto module = sim.executeCommand("module-request");
    // The module request is produced as output for the port: four bytes starting with '^'. Only
    // "quit" sets the quit flag.
    EXPECT_EQ(module.output.size(), 4);
    EXPECT_EQ(module.output.front(), '^');
    EXPECT_FALSE(module.quit);
    EXPECT_TRUE(sim.executeCommand("quit").quit);
}

// ---------------------------------------------------------------------------------------------
// The program itself on a pseudo-terminal.

namespace {

// Plays the PC's side of the pseudo-terminal and owns one file descriptor, closing it when
// destroyed.
class PtyPeer {
public:
    ~PtyPeer() { close(); }
    bool open(const QByteArray& path)
    {
        // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal.
        fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd_ < 0)
            return false;
        termios tio{};
        tcgetattr(fd_, &tio);
        // Raw mode turns off echo and line handling, so bytes pass unchanged in both directions.
        cfmakeraw(&tio);
        return tcsetattr(fd_, TCSANOW, &tio) == 0;
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool send(QByteArrayView bytes)
    {
        // A short write counts as failure; nothing is retried.
        return ::write(fd_, bytes.data(), bytes.size()) == bytes.size();
    }
    // Reads until `count` bytes arrived or `ms` passed.
    QByteArray receive(int count, int ms = 3000)
    {
        QByteArray got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The time left is worked out again on every pass. A poll timeout or interruption loops
        // back until the deadline passes, so fewer than `count` bytes can come back.
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        return got;
    }

private:
    int fd_ = -1;
};

} // namespace

TEST(RelaySimProgram, ServesAPtyAcrossReopenAndQuits)
{
    int argc = 1;
    char name[] = "test_relay_sim";
    char* argv[] = {name, nullptr};
    // QProcess needs an application object to exist.
    QCoreApplication app(argc, argv);

    QProcess proc;
    proc.start(QStringLiteral(RELAY_SIM_PATH), {QStringLiteral("--log")});
    ASSERT_TRUE(proc.waitForStarted(5000)) << proc.errorString().toStdString();
    // The simulator's first output line is the path of the terminal it serves. Waiting stops when
    // no more output arrives within 5 s.
    while (!proc.canReadLine() && proc.waitForReadyRead(5000)) {
    }
    if (!proc.canReadLine()) {
        proc.waitForFinished(2000);
        const QByteArray err = proc.readAllStandardError();
        // A system without pseudo-terminals skips the test. Any other missing path is a failure.
        if (err.contains("posix_openpt") || err.contains("pty"))
            GTEST_SKIP() << "no pseudo-terminal here: " << err.constData();
        FAIL() << "no device line; stderr: " << err.constData();
    }
    const QByteArray path = proc.readLine().trimmed();
    ASSERT_TRUE(path.startsWith("/dev/")) << path.constData();

    PtyPeer peer;
    ASSERT_TRUE(peer.open(path)) << path.constData() << ": " << strerror(errno);
    ASSERT_TRUE(peer.send("*"));
    const QByteArray actual = peer.receive(80);
    ASSERT_EQ(actual.size(), 80);
    EXPECT_EQ(actual.front(), 'A');
    EXPECT_EQ(actual.back(), proto::EOT);

    // The PC closes the port and opens it again: the simulator is still there.
    peer.close();
    ASSERT_TRUE(peer.open(path));
    ASSERT_TRUE(peer.send("B050?"));
    // One ACK for B050 plus the 21-byte '?' reply make 22 bytes. The B write leaves '?' unchanged,
    // so a fresh simulator gives the expected reply.
    EXPECT_EQ(peer.receive(22), QByteArray("\x06") + RelaySimulator().feed("?"));

    // Commands on the program's standard input act on the simulator. Here the module request
    // appears on the terminal.
    proc.write("module-request\n");
    ASSERT_TRUE(proc.waitForBytesWritten(3000));
    EXPECT_EQ(peer.receive(4), QByteArray("^000"));

    proc.write("quit\n");
    proc.waitForBytesWritten(3000);
    ASSERT_TRUE(proc.waitForFinished(5000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_TRUE(proc.readAllStandardOutput().contains("ok module-request"));
    const QByteArray log = proc.readAllStandardError();
    // With --log, each received message is written to standard error in the order it arrived,
    // including both messages from the second open.
    EXPECT_TRUE(log.contains("rx *\nrx B050\nrx ?\n")) << log.constData();
}
