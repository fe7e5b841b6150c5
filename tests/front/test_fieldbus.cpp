// The fieldbus module's answer and serial-number write, and the link engine's part in them.
#include "fake_serial_link.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "link/protocol.h"
#include "logic/fieldbus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

const QByteArray Eot(1, protocol::EOT);

} // namespace

TEST(FieldbusAnswer, AddressAndNewFlag)
{
    const struct {
        const char* box;
        bool enabled;
        const char* bytes; // without the EOT; nullptr: refused
        bool limited;
        int address;
    } cases[] = {
        {"5", false, "@005", false, 5},
        {"5", true, "@133", false, 5},
        {"126", true, "@254", false, 126},
        {"1", true, "@129", false, 1},
        {"200", true, "@254", true, 126}, // cut to 126 while sending is enabled
        {"127", true, "@254", true, 126},
        {"0", false, "@000", false, 0},
        {"", false, "@001", false, 1}, // no number: the box's minimum
        {"abc", true, "@129", false, 1},
        {"200", false, nullptr, false, 200}, // would reach the module as a flagged address
        {"-3", false, nullptr, false, -3},   // would give "0-3" on the line
        {"-3", true, nullptr, false, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.enabled ? " enabled" : " disabled"));
        const fieldbus::AddressAnswer a =
            fieldbus::addressAnswer(QString::fromLatin1(c.box), c.enabled);
        EXPECT_EQ(a.address, c.address);
        EXPECT_EQ(a.limited, c.limited);
        EXPECT_EQ(a.refused, c.bytes == nullptr);
        EXPECT_EQ(a.bytes, c.bytes ? QByteArray(c.bytes) + Eot : QByteArray());
        ASSERT_FALSE(a.log.isEmpty());
        EXPECT_EQ(a.log.front(), "Request for DP Address received!");
    }
}

TEST(FieldbusAnswer, LogLinesOfTheLimit)
{
    EXPECT_EQ(fieldbus::addressAnswer("5", true).log,
              QStringList{"Request for DP Address received!"});
    EXPECT_EQ(
        fieldbus::addressAnswer("200", true).log,
        (QStringList{"Request for DP Address received!", "DP Address selected higher than 126.",
                     "DP Address reset and sending : 126."}));
    const QStringList refused = fieldbus::addressAnswer("300", false).log;
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[1].contains("300")) << refused[1].toStdString();
}

TEST(FieldbusSerialWrite, SentAsTypedOrRefused)
{
    const struct {
        QString text;
        const char* bytes; // without "]" and EOT; nullptr: refused
    } cases[] = {
        {"000012345", "000012345"},
        {"", ""},                // "]" then EOT directly
        {"12 34", "12 34"},      // not trimmed
        {"0012", "0012"},        // not padded
        {"Hk9", "Hk9"},          // letters that start no command
        {"1234567890", nullptr}, // ten characters
        {QString("12") + QChar(0x04), nullptr},
        {QString("12") + QChar(0x06), nullptr},
        {QString("12") + QChar(0x01), nullptr},
        {QString("12") + QChar(0x15), nullptr},
        {"12*", nullptr},  // read request
        {"A12", nullptr},  // thermal-capacity write
        {"12%", nullptr},  // clear fault records
        {"12$", nullptr},  // reset
        {"+123", nullptr}, // boot loader
        {"12@", nullptr},
        {"12]", nullptr},
        {QString::fromUtf8("12\u00e9"), nullptr}, // not ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const fieldbus::SerialWrite w = fieldbus::serialWrite(c.text);
        if (c.bytes) {
            EXPECT_TRUE(w.error.isEmpty()) << w.error.toStdString();
            EXPECT_EQ(w.bytes, "]" + QByteArray(c.bytes) + Eot);
        } else {
            EXPECT_FALSE(w.error.isEmpty());
            EXPECT_TRUE(w.bytes.isEmpty());
        }
    }
}

TEST(FieldbusSerialWrite, EveryCommandCharacterIsRefused)
{
    const QByteArray commands = fieldbus::commandCharacters();
    for (char c : QByteArray("*#&!?<^{}BFGJKNO.PQSTUVZuvwxyzsefg=A%$>@]r+"))
        EXPECT_TRUE(commands.contains(c)) << c;
    for (char c : QByteArray("0123456789 HLMXYabchkm"))
        EXPECT_FALSE(commands.contains(c)) << c;
}

// The four module messages go from the received stream to the link engine's notifications.
TEST(FieldbusLink, ModuleMessagesReachTheirNotifications)
{
    MainState state;
    TComps comps(state);
    QSignalSpy requested(&comps, &TComps::dpAddressRequested);
    QSignalSpy reported(&comps, &TComps::dpAddressReported);
    QSignalSpy revision(&comps, &TComps::moduleRevisionReported);
    QSignalSpy serial(&comps, &TComps::moduleSerialReported);
    // Split across chunks, as a serial line hands them over.
    comps.receive("^0");
    comps.receive("00@13");
    comps.receive("3{12AB}0000");
    comps.receive("12345");
    EXPECT_EQ(requested.count(), 1);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(state.DP.Address(), 5);
    EXPECT_TRUE(state.DP.IsNew());
    ASSERT_EQ(revision.count(), 1);
    EXPECT_EQ(revision[0][0].toByteArray(), "12AB");
    ASSERT_EQ(serial.count(), 1);
    EXPECT_EQ(serial[0][0].toByteArray(), "000012345");
}

// Page 7 only: "}" and "{" alternately, one per tick.
TEST(FieldbusLink, ModuleRequestsAlternateOnPage7Only)
{
    MainState state;
    suite::FakeSerialLink port;
    TComps comps(state);
    comps.Timer3->stop();
    port.open();
    comps.setPort(&port);
    EXPECT_EQ(comps.Timer3->interval(), 1000);
    state.Page = 0;
    comps.Timer3Timer();
    EXPECT_TRUE(port.writes.isEmpty());
    state.Page = 7;
    for (int i = 0; i < 4; ++i)
        comps.Timer3Timer();
    EXPECT_EQ(port.written(), "}{}{");
    state.Page = 8;
    comps.Timer3Timer();
    EXPECT_EQ(port.written(), "}{}{");
}
