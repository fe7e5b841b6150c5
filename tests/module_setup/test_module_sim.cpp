// The module simulator's answers: reads, writes taken or refused, input in any split, and the
// fault modes its commands switch.
#include "module_simulator.h"

#include <gtest/gtest.h>

using modulesim::ModuleSimulator;

namespace {

// The end-of-transmission byte that closes each answer while the simulator's EOT mode is on, as it
// is from the start.
const QByteArray Eot(1, '\x04');

} // namespace

TEST(NodeConfigModuleSim, ReadAndWriteAnswers)
{
    ModuleSimulator sim;
    ASSERT_TRUE(sim.setUnitAddress(17));
    ASSERT_TRUE(sim.setBaudCode(4));
    // A lone "^" asks for a read; the answer gives the address and the baud code as three-digit
    // fields, 17 as "017" and 4 as "004".
    EXPECT_EQ(sim.feed("^"), "@017}004" + Eot);

    struct Case {
        QByteArray command;
        int address;
        int code;
        QByteArray answer;
    };
    // The cases run in order on one simulator, so each refused write is checked against the state
    // the case before it left: address 0 and code 1.
    const Case cases[] = {
        {"@005}005^", 5, 5, "@005}005" + Eot},
        {"@255}006^", 255, 6, "@255}006" + Eot},
        {"@000}001^", 0, 1, "@000}001" + Eot},
        // Values the module does not take leave both as they were; it answers all the same.
        {"@042}000^", 0, 1, "@000}001" + Eot},
        {"@256}003^", 0, 1, "@000}001" + Eot},
        {"@042}007^", 0, 1, "@000}001" + Eot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.constData());
        EXPECT_EQ(sim.feed(c.command), c.answer);
        EXPECT_EQ(sim.unitAddress(), c.address);
        EXPECT_EQ(sim.baudCode(), c.code);
    }
}

TEST(NodeConfigModuleSim, InputInAnySplitAndAmidNoise)
{
    // The input holds three "^" marks amid noise and one malformed command, so three identical
    // read answers are expected.
    const QByteArray input = "zz@017}004^q@1x3}004^^";
    ModuleSimulator whole;
    const QByteArray expected = whole.feed(input);
    // The broken command is skipped, but its "^" still asks for a read.
    ASSERT_EQ(expected, "@017}004" + Eot + "@017}004" + Eot + "@017}004" + Eot);
    // Each cut point splits the input into two feeds on a fresh simulator; the joined answers must
    // equal the single feed's, and nothing may stay buffered.
    for (qsizetype i = 1; i < input.size(); ++i) {
        ModuleSimulator sim;
        QByteArray answers = sim.feed(input.left(i));
        answers += sim.feed(input.mid(i));
        EXPECT_EQ(answers, expected) << "cut at " << i;
        EXPECT_EQ(sim.pendingBytes(), 0);
    }
    ModuleSimulator sim;
    EXPECT_TRUE(sim.feed("@01").isEmpty());
    EXPECT_EQ(sim.pendingBytes(), 3); // the rest of a command is awaited
}

TEST(NodeConfigModuleSim, CommandsSwitchTheFaultModes)
{
    ModuleSimulator sim;
    sim.setUnitAddress(17);
    sim.setBaudCode(4);
    struct Case {
        const char* command;
        bool ok;
        QByteArray answer; // to "^" afterwards
    };
    // The commands act on one simulator in order, so a refused command keeps the earlier setting;
    // this is why "report-code 1000" still answers code 2.
    const Case cases[] = {
        {"eot off", true, "@017}004"},
        {"eot on", true, "@017}004" + Eot},
        {"report-code 2", true, "@017}002" + Eot},
        {"report-code 1000", false, "@017}002" + Eot},
        {"report-code off", true, "@017}004" + Eot},
        {"silent on", true, ""},
        {"silent off", true, "@017}004" + Eot},
        {"address 300", false, "@017}004" + Eot},
        {"address 3", true, "@003}004" + Eot},
        {"baud-code 7", false, "@003}004" + Eot},
        {"baud-code 6", true, "@003}006" + Eot},
        {"split 3", true, "@003}006" + Eot},
        {"split x", false, "@003}006" + Eot},
        {"eot maybe", false, "@003}006" + Eot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto result = sim.executeCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(result.ok, c.ok) << result.message.toStdString();
        // An accepted command's message starts with "ok ", and a refused one's does not.
        EXPECT_EQ(result.message.startsWith(QLatin1String("ok ")), c.ok);
        EXPECT_EQ(sim.feed("^"), c.answer);
    }
    // "split 3" was taken and "split x" refused, so the split size stays 3.
    EXPECT_EQ(sim.splitSize(), 3);
    EXPECT_EQ(sim.executeCommand(QStringLiteral("state")).message,
              QStringLiteral("state address 3 baud-code 6"));
    EXPECT_TRUE(sim.executeCommand(QStringLiteral("quit")).quit);
}
