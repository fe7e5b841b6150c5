// The relay simulator takes every frame of a record download and reports the new values in
// its next replies; "set" changes a value as a write from the line would.
#include "relay_simulator.h"

#include "link/protocol.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace proto = zkfront::protocol;
using relaysim::RelaySimulator;

namespace {

// Content of one field of the reply to `request`.
QByteArray reported(RelaySimulator& sim, char request, char letter)
{
    const QByteArray group = sim.feed(QByteArray(1, request));
    for (const proto::ReplyGroupLayout* layout : proto::RelayGroups) {
        if (layout->request != request)
            continue;
        int pos = 0;
        for (int i = 0; i < layout->fieldCount; ++i) {
            const proto::FieldLayout& f = layout->fields[i];
            if (f.letter == letter)
                return group.mid(pos + 1, f.digits);
            pos += 1 + f.digits;
        }
    }
    return {};
}

} // namespace

TEST(RelaySimDownload, TakesEveryFrameAndReportsItBack)
{
    struct Frame {
        const char* frame;
        char request;
        const char* reported;
    };
    const Frame frames[] = {
        {"B080", '#', "080"},
        {"P003", '#', "003"},
        {"G015", '#', "015"},
        {"F010", '#', "010"},
        {"V150", '#', "150"},
        {"Z004", '#', "004"},
        {"S025", '#', "025"},
        {"T040", '#', "040"},
        {"J030", '#', "030"},
        {"K005", '#', "005"},
        {"U100", '#', "100"},
        {"Q030", '#', "030"},
        {"N133", '#', "133"},
        {"O006", '#', "006"},
        {"s010", '&', "010"},
        {"u101", '&', "101"},
        {"v102", '&', "102"},
        {"w098", '&', "098"},
        {"x110", '&', "110"},
        {"y095", '&', "095"},
        {"z040", '&', "040"},
        {"=00054321", '&', "00054321"},
        {"e001044", '!', "001044"},
        {"f000012", '!', "000012"},
        {"g015160", '!', "015160"},
        {">009196004176002009128002003", '<', "009196004176002009128002003"},
    };
    RelaySimulator sim;
    for (const Frame& f : frames) {
        const QByteArray frame(f.frame);
        const QByteArray answer = sim.feed(frame);
        // Settings, calibration and the serial number are acknowledged; the rest is not.
        EXPECT_EQ(answer,
                  QByteArray(proto::SettingsWriteLetters.find(frame[0]) != std::string_view::npos ||
                                     proto::CalibrationWriteLetters.find(frame[0]) !=
                                         std::string_view::npos ||
                                     frame[0] == '='
                                 ? 1
                                 : 0,
                             proto::ACK))
            << f.frame;
        EXPECT_EQ(reported(sim, f.request, frame[0]), QByteArray(f.reported)) << f.frame;
    }
    EXPECT_EQ(sim.pendingBytes(), 0);
}

TEST(RelaySimDownload, MalformedFramesChangeNothing)
{
    RelaySimulator sim;
    const int before = sim.byteField('Z');
    sim.feed("Z00-"); // a reset delay that is not in the list
    EXPECT_EQ(sim.byteField('Z'), before);
    sim.feed("B300"); // above a byte
    EXPECT_EQ(sim.byteField('B'), 100);
    EXPECT_EQ(sim.pendingBytes(), 0);
    // A request right after a broken write is answered.
    EXPECT_EQ(sim.feed("B1#").size(), proto::SettingsGroup.length());
}

TEST(RelaySimDownload, SetTakesAWriteWithoutAnswerAndKeepsAHalfMessage)
{
    RelaySimulator sim;
    QStringList log;
    sim.setLogSink([&log](const QString& line) { log << line; });
    sim.feed("B05"); // half a write from the line
    const relaysim::CommandResult set = sim.executeCommand(QStringLiteral("set F016"));
    EXPECT_TRUE(set.ok);
    EXPECT_TRUE(set.output.isEmpty());
    EXPECT_EQ(sim.byteField('F'), 16);
    EXPECT_TRUE(log.contains(QStringLiteral("set F016"))) << log.join('\n').toStdString();
    sim.feed("0");
    EXPECT_EQ(sim.byteField('B'), 50);

    for (const char* bad : {"set #", "set B05", "set", "set e001044 x"})
        EXPECT_FALSE(sim.executeCommand(QLatin1String(bad)).ok) << bad;
    EXPECT_TRUE(sim.executeCommand(QStringLiteral("set >000000000000000000000000000")).ok);
    EXPECT_EQ(sim.ioMap(), QByteArray(27, '0'));
    EXPECT_TRUE(sim.executeCommand(QStringLiteral("set e001044")).ok);
    EXPECT_EQ(sim.counter('e'), 300);
}
