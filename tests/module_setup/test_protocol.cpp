// The set-up protocol on the in-memory link: the write command, the receive scan with its
// pending-write rule, replies in any split, and the bound on what is kept without EOT.
#include "module_setup_protocol.h"

#include "fake_serial_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nodeconfig;

namespace {

const QByteArray Eot(1, EOT);

struct NodeConfigProtocol : ::testing::Test {
    suite::FakeSerialLink link;
    ModuleSetupProtocol protocol{link};

    void SetUp() override { link.open(); }
};

} // namespace

TEST(NodeConfigWriteCommand, ThreeDigitFieldsAndTheReadRequest)
{
    struct Case {
        int address;
        int index;
        const char* command;
    };
    const Case cases[] = {
        {5, 4, "@005}005^"},   {17, 3, "@017}004^"},  {0, 0, "@000}001^"},
        {255, 5, "@255}006^"}, {42, -1, "@042}000^"}, // no item selected: code 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildWriteCommand(c.address, c.index), QByteArray(c.command))
            << c.address << " " << c.index;
}

TEST_F(NodeConfigProtocol, ReadAndWriteGoOutOnlyOnAnOpenPort)
{
    protocol.setUnitAddress(5);
    protocol.setBaudIndex(4);
    link.close();
    EXPECT_FALSE(protocol.readData());
    EXPECT_FALSE(protocol.writeData());
    EXPECT_EQ(protocol.WriteCmd(), QByteArray("@005}005^")); // built all the same
    EXPECT_FALSE(protocol.WritePending());
    EXPECT_TRUE(link.writes.isEmpty());

    link.open();
    EXPECT_TRUE(protocol.readData());
    EXPECT_TRUE(protocol.writeData());
    EXPECT_EQ(link.writes, (QList<QByteArray>{"^", "@005}005^"}));
    EXPECT_TRUE(protocol.WritePending());
}

TEST_F(NodeConfigProtocol, AFailedWriteLeavesNothingPending)
{
    link.failWrites = true;
    EXPECT_THROW(protocol.writeData(), suite::SerialError);
    EXPECT_FALSE(protocol.WritePending());
}

// Each case starts with address 0 and "1200bps" selected; `write` selects an item and presses
// "Write" first. After every arrival the address, the item, the pending flag and RxText are
// checked.
TEST_F(NodeConfigProtocol, ReceiveScan)
{
    struct Step {
        QByteArray chunk;
        int address;
        int index;
        bool pending;
        QByteArray rx;
    };
    struct Case {
        const char* name;
        int write; // item selected before "Write"; -2: no write
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"one piece", -2, {{"@017}004" + Eot, 17, 3, false, ""}}},
        {"in pieces",
         -2,
         {{"@01", 0, 0, false, "@01"},
          {"7", 0, 0, false, "@017"}, // a field needs one character after its digits
          {"}0", 17, 0, false, "@017}0"},
          {"04" + Eot, 17, 3, false, ""}}},
        {"field at the very end waits for the EOT",
         -2,
         {{"@017}004", 17, 0, false, "@017}004"}, {Eot, 17, 3, false, ""}}},
        {"last field wins", -2, {{"@017}004@018}005" + Eot, 18, 4, false, ""}}},
        {"fields in either order", -2, {{"}006@200" + Eot, 200, 5, false, ""}}},
        {"address above 255", -2, {{"@999" + Eot, 255, 0, false, ""}}},
        {"code outside the list selects nothing", -2, {{"}007" + Eot, 0, -1, false, ""}}},
        {"no number is ignored", -2, {{"@1x3}004" + Eot, 0, 3, false, ""}}},
        {"signs and spaces are no digits", -2, {{"@-01@ 12}+04" + Eot, 0, 0, false, ""}}},
        {"field cut by the EOT", -2, {{"@01" + Eot + "7}00", 0, 0, false, "7}00"}}},
        {"next reply's start is kept",
         -2,
         {{"@017}004" + Eot + "@02", 17, 3, false, "@02"}, {"0}005" + Eot, 20, 4, false, ""}}},
        {"without a pending write another code is taken", -2, {{"}002" + Eot, 0, 1, false, ""}}},
        {"pending write keeps its item until its code comes",
         3,
         {{"}002" + Eot, 0, 3, true, ""}, {"}004" + Eot, 0, 3, false, ""}}},
        {"pending write with no item is confirmed by code 0",
         -1,
         {{"}005" + Eot, 0, -1, true, ""}, {"}000" + Eot, 0, -1, false, ""}}},
        {"the other code after the confirming one is then taken",
         3,
         {{"}004}002" + Eot, 0, 1, false, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        suite::FakeSerialLink link;
        link.open();
        ModuleSetupProtocol p(link);
        if (c.write != -2) {
            p.setBaudIndex(c.write);
            ASSERT_TRUE(p.writeData());
        }
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE("after arrival " + std::to_string(++n));
            link.inject(s.chunk);
            EXPECT_EQ(p.unitAddress(), s.address);
            EXPECT_EQ(p.baudIndex(), s.index);
            EXPECT_EQ(p.WritePending(), s.pending);
            EXPECT_EQ(p.RxText(), s.rx);
        }
    }
}

TEST_F(NodeConfigProtocol, AReplyWithoutEotIsAppliedAgainAtEveryArrival)
{
    link.inject("@017}004x");
    ASSERT_EQ(protocol.unitAddress(), 17);
    protocol.setUnitAddress(3);
    protocol.setBaudIndex(0);
    link.inject("y");
    EXPECT_EQ(protocol.unitAddress(), 17);
    EXPECT_EQ(protocol.baudIndex(), 3);
    EXPECT_EQ(protocol.RxText(), QByteArray("@017}004xy"));
}

TEST_F(NodeConfigProtocol, NoEotCodeAfterAWriteThenWriteSendsCodeZero)
{
    protocol.setUnitAddress(9);
    link.inject("}007" + Eot);
    ASSERT_EQ(protocol.baudIndex(), -1);
    ASSERT_TRUE(protocol.writeData());
    EXPECT_EQ(link.writes.last(), QByteArray("@009}000^"));
}

// The same replies, however the line cuts them into arrivals, give the same result, and no
// received byte is purged away between arrivals.
TEST_F(NodeConfigProtocol, RepliesSplitAtEveryPositionGiveTheWholeResult)
{
    const QByteArray stream = "@017}004" + Eot + "}002@023" + Eot + "@1";
    const auto run = [](const QList<QByteArray>& chunks) {
        suite::FakeSerialLink link;
        link.open();
        ModuleSetupProtocol p(link);
        for (const QByteArray& chunk : chunks)
            link.inject(chunk);
        EXPECT_EQ(link.inputPurges + link.aborts, 0);
        return std::tuple(p.unitAddress(), p.baudIndex(), p.RxText());
    };
    const auto whole = run({stream});
    ASSERT_EQ(whole, std::tuple(23, 1, QByteArray("@1")));
    for (qsizetype i = 1; i < stream.size(); ++i)
        for (qsizetype j = i; j < stream.size(); ++j)
            EXPECT_EQ(run({stream.left(i), stream.mid(i, j - i), stream.mid(j)}), whole)
                << "cut at " << i << " and " << j;
    QList<QByteArray> bytes;
    for (char c : stream)
        bytes << QByteArray(1, c);
    EXPECT_EQ(run(bytes), whole);
}

TEST_F(NodeConfigProtocol, ADeviceStreamingWithoutEotKeepsOnlyTheNewestText)
{
    const QByteArray noise(3000, 'x');
    link.inject(noise);
    EXPECT_EQ(protocol.RxText().size(), MaxRxText);
    // A field in a long arrival is still taken, and what is kept is the newest text.
    link.inject(noise + "@042}003-");
    EXPECT_EQ(protocol.unitAddress(), 42);
    EXPECT_EQ(protocol.baudIndex(), 2);
    EXPECT_EQ(protocol.RxText().size(), MaxRxText);
    EXPECT_TRUE(protocol.RxText().endsWith("x@042}003-"));
    link.inject(Eot);
    EXPECT_TRUE(protocol.RxText().isEmpty());
}

// A write must not send the window's starting values to a module that was never read: both of
// its fields must have come since the port was last opened, by the user or by the link after a
// loss. What arrived before the opening is no answer to this port's requests.
TEST_F(NodeConfigProtocol, SettingsCountAsReadOnlyWhenBothFieldsCameSinceTheOpening)
{
    struct Case {
        const char* name;
        QList<QByteArray> arrivals;
        bool read;
    };
    const Case cases[] = {
        {"nothing yet", {}, false},
        {"a whole reply", {"@017}004" + Eot}, true},
        {"in pieces", {"@01", "7}00", "4" + Eot}, true},
        {"without EOT, once each field is complete", {"}004@017x"}, true},
        {"the address alone", {"@017" + Eot}, false},
        {"the code alone", {"}004" + Eot}, false},
        {"a code outside the list is still the module's", {"@017}007" + Eot}, true},
        {"fields that are no numbers", {"@0x7}00-" + Eot}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        suite::FakeSerialLink link;
        link.open();
        ModuleSetupProtocol p(link);
        for (const QByteArray& chunk : c.arrivals)
            link.inject(chunk);
        EXPECT_EQ(p.settingsRead(), c.read);
    }

    link.inject("@017}004" + Eot);
    ASSERT_TRUE(protocol.settingsRead());
    protocol.portOpened();
    EXPECT_FALSE(protocol.settingsRead());
    link.inject("@017}004" + Eot);
    ASSERT_TRUE(protocol.settingsRead());
    emit link.reopened();
    EXPECT_FALSE(protocol.settingsRead());

    // A reply cut by the opening is not completed by what comes after it.
    link.inject("@017}0");
    protocol.portOpened();
    EXPECT_TRUE(protocol.RxText().isEmpty());
    link.inject("04" + Eot);
    EXPECT_FALSE(protocol.settingsRead());
}

// A read or a write that the module leaves unanswered is reported once, by the answer timer's
// job; any field or EOT that arrives after the request is an answer, even a late one.
TEST_F(NodeConfigProtocol, SilenceAfterARequestIsReported)
{
    int silences = 0;
    int answers = 0;
    QObject::connect(&protocol, &ModuleSetupProtocol::noAnswer, [&] { ++silences; });
    QObject::connect(&protocol, &ModuleSetupProtocol::answered, [&] { ++answers; });

    ASSERT_TRUE(protocol.readData());
    EXPECT_TRUE(protocol.answerTimer().isActive());
    EXPECT_TRUE(protocol.answerTimer().isSingleShot());
    EXPECT_EQ(protocol.answerTimer().interval(), AnswerTimeoutMs);
    EXPECT_EQ(AnswerTimeoutMs, 1000);
    protocol.answerTimeout();
    protocol.answerTimeout();
    EXPECT_EQ(silences, 1);
    link.inject("@017}004" + Eot); // late
    EXPECT_EQ(answers, 1);

    // Answered in time: the timer stops and its job has nothing to report.
    ASSERT_TRUE(protocol.writeData());
    link.inject("@017}0");
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(protocol.answerTimer().isActive());
    protocol.answerTimeout();
    EXPECT_EQ(silences, 1);
    link.inject("01" + Eot);

    // Noise, and fields of an earlier reply that are scanned again, are no answer.
    link.inject("@017}004x"); // no EOT: stays in RxText
    answers = 0;
    ASSERT_TRUE(protocol.readData());
    link.inject("y");
    link.inject("zz");
    EXPECT_EQ(answers, 0);
    protocol.answerTimeout();
    EXPECT_EQ(silences, 2);

    // Nothing sent, nothing awaited; a new opening forgets what was awaited.
    link.close();
    EXPECT_FALSE(protocol.readData());
    EXPECT_FALSE(protocol.answerTimer().isActive());
    link.open();
    ASSERT_TRUE(protocol.readData());
    protocol.portOpened();
    EXPECT_FALSE(protocol.answerTimer().isActive());
    protocol.answerTimeout();
    EXPECT_EQ(silences, 2);
}
