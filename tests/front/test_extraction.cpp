#include "link/comps.h"
#include "link/protocol.h"
#include "reply_fixture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <map>
#include <vector>

using namespace zkfront;
namespace fx = zkfront::fixture;
using protocol::ACK;

namespace {

// A link engine whose extractors also record what they hand to their handlers.
struct Link {
    MainState state;
    TComps comps{state};
    std::map<int, std::vector<QByteArray>> fields; // extractor number -> texts in order
    std::vector<QString> events;

    Link()
    {
        for (int n = 1; n < TComps::ExtractorSlots; ++n) {
            ComDataPacket* e = comps.extractor(n);
            if (!e)
                continue;
            auto handler = e->OnPacket;
            e->OnPacket = [this, n, handler](QByteArrayView text) {
                fields[n].push_back(text.toByteArray());
                handler(text);
            };
        }
        QObject::connect(&comps, &TComps::endOfReply, [this] { events.push_back("EOT"); });
        QObject::connect(&comps, &TComps::actualDataSeen,
                         [this](const QByteArray& t) { events.push_back("A:" + t); });
        QObject::connect(&comps, &TComps::ioMapReported,
                         [this](const QByteArray& t) { events.push_back("IO:" + t); });
    }

    void feed(const QByteArray& bytes) { comps.receive(bytes); }
    void feedBytewise(const QByteArray& bytes)
    {
        for (char c : bytes)
            comps.receive(QByteArrayView(&c, 1));
    }
};

QByteArray wholeRotation()
{
    QByteArray all;
    for (const QByteArray& r : fx::rotation())
        all += r;
    return all;
}

// A snapshot of what the data objects hold, to compare two feeds.
QStringList snapshot(const MainState& s)
{
    QStringList out{s.Prosess.ThermalCapRemaining(), s.Prosess.IRed(),
                    s.Prosess.MinLoadSetting(),      s.Prosess.RelayModel(),
                    s.Prosess.DigitalInputs(),       s.Settings.MaxLoadSetting(),
                    s.Settings.MinLoadSetting(),     s.Settings.PTCTripDelay(),
                    s.Settings.MinLoadResetDelay(),  s.Calib.SerialNo(),
                    s.Calib.RelayModel(),            s.Calib.PTCRef(),
                    s.Faults.RunHours(),             s.Faults.TripFaults(),
                    s.Faults.StartUps(),             s.IOMapReceived};
    out << QString::number(s.RTC.Year()) << QString::number(s.RTC.Minute())
        << QString::number(s.DP.Address());
    for (int n = 1; n <= 4; ++n)
        out << QString::number(s.Faults.Record(n).Flags) << QString::number(s.Faults.Record(n).Day);
    return out;
}

} // namespace

TEST(Extraction, RotationGivesTheSameFieldsHoweverItIsSplit)
{
    const QByteArray stream = wholeRotation() + wholeRotation();
    Link whole, bytewise, random;
    whole.feed(stream);
    bytewise.feedBytewise(stream);
    QRandomGenerator rng(1234);
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = qMin<qsizetype>(stream.size() - at, rng.bounded(1, 40));
        random.feed(stream.mid(at, n));
        at += n;
    }
    EXPECT_EQ(whole.fields, bytewise.fields);
    EXPECT_EQ(whole.fields, random.fields);
    EXPECT_EQ(snapshot(whole.state), snapshot(bytewise.state));
    EXPECT_EQ(snapshot(whole.state), snapshot(random.state));

    // Every relay field reached its object.
    const MainState& s = whole.state;
    EXPECT_EQ(s.Prosess.ThermalCapRemaining(), "70");
    EXPECT_EQ(s.Prosess.IRed(), "100");
    EXPECT_EQ(s.Prosess.DigitalInputs(), "10011");
    EXPECT_EQ(s.Settings.MaxLoadSetting(), "50");
    EXPECT_EQ(s.Settings.MinLoadResetDelay(), "10min");
    EXPECT_EQ(s.Calib.SerialNo(), "00001234");
    EXPECT_EQ(s.Calib.SoftwareRev(), "182");
    EXPECT_EQ(s.Faults.RunHours(), "300");
    EXPECT_EQ(s.Faults.StartUps(), "150");
    EXPECT_EQ(s.Faults.Record(2).Flags, 4096);
    EXPECT_EQ(s.Faults.StartUpStamp().Minute, 30);
    EXPECT_EQ(s.RTC.Minute(), 45);
    EXPECT_EQ(s.RTC.Year(), 26);
    EXPECT_EQ(s.DP.Address(), 2);
    EXPECT_TRUE(s.DP.IsNew());
    EXPECT_EQ(s.IOMapReceived, "000100000200003000015000128");
    EXPECT_TRUE(s.LinkAlive);
}

TEST(Extraction, EndOfReplyFollowsTheFieldsOfItsChunk)
{
    Link link;
    QObject::connect(&link.comps, &TComps::endOfReply, [&] {
        // The fields of the reply that held the EOT are already decoded.
        EXPECT_EQ(link.state.RTC.Minute(), 45);
    });
    link.feed(fx::reply(protocol::ClockGroup));
    ASSERT_EQ(link.events.size(), 1u);
    EXPECT_EQ(link.events.back(), "EOT");
    link.feed("n070o");
    EXPECT_EQ(link.events.size(), 1u) << "no EOT, no notification";
}

TEST(Extraction, MinimumLoadLetterCrossesGroups)
{
    // A settings reply opens extractor 5 at its "F"; the next actual-values reply closes it at
    // its "H", so the actual-value object gets the settings reply's digits.
    Link link;
    link.feed(fx::reply(protocol::SettingsGroup, {{'F', "021"}}));
    link.feed(fx::reply(protocol::ActualGroup, {{'F', "012"}}));
    EXPECT_EQ(link.fields[5].front().left(3), QByteArray("021"));
    EXPECT_EQ(link.state.Prosess.MinLoadSetting(), "84");

    // In the rotation extractor 21 was opened by the actual reply's "F" and closes at the
    // "G" of the next settings reply: the settings object gets the actual reply's digits.
    link.feed(fx::reply(protocol::SettingsGroup, {{'F', "023"}}));
    EXPECT_EQ(link.state.Settings.MinLoadSetting(), "48");
    // A second settings reply with nothing between brings its own "F".
    link.feed(fx::reply(protocol::SettingsGroup, {{'F', "024"}}));
    EXPECT_EQ(link.state.Settings.MinLoadSetting(), "96");
}

TEST(Extraction, ModelNumberAndRunningHoursCrossGroups)
{
    Link link;
    // Actual reply: extractor 44 opens at its "s" and waits for a "t".
    link.feed(fx::reply(protocol::ActualGroup, {{'s', "040"}, {'e', "000100"}}));
    EXPECT_EQ(link.state.Faults.RunHours(), "100"); // extractor 19 ends by size
    EXPECT_TRUE(link.comps.extractor(35)->fieldOpen());
    link.state.LinkAlive = false;
    // The last-faults reply's "f" closes extractor 35: it delivers the earlier actual reply's
    // counter and marks the link alive.
    link.feed(fx::reply(protocol::LastFaultsGroup, {{'e', "000200"}}));
    EXPECT_EQ(link.fields[35].front().left(6), QByteArray("000100"));
    EXPECT_TRUE(link.state.LinkAlive);
    // The calibration reply's "t" closes extractor 44 with the actual reply's model number;
    // the calibration reply's own "s" is inside that field and is not seen this time.
    link.feed(fx::reply(protocol::CalibrationGroup, {{'s', "041"}}));
    EXPECT_EQ(link.fields[44].front().left(3), QByteArray("040"));
    EXPECT_EQ(link.state.Calib.RelayModel(), "40");
}

TEST(Extraction, OptionByteTwoEndsBySizeBeforeItsStopText)
{
    Link link;
    link.feed("O12");
    EXPECT_TRUE(link.fields[26].empty());
    link.feed("3.");
    ASSERT_EQ(link.fields[26].size(), 1u);
    EXPECT_EQ(link.fields[26][0], QByteArray("123"));
    // Fewer than four characters when the stop text comes: the stop text ends it.
    link.feed("O7.");
    ASSERT_EQ(link.fields[26].size(), 2u);
    EXPECT_EQ(link.fields[26][1], QByteArray("7"));
    EXPECT_EQ(link.state.Settings.OptionBits2(), "0") << "short field: NUL counts as non-digit";
}

TEST(Extraction, AckIsSeenOnceAFurtherByteFollows)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool bootMode;
        bool ackReceived;
        bool ackSeen;
        size_t handled;
    } cases[] = {
        {"ACK then a byte", QByteArray(1, ACK) + "*", false, true, false, 1},
        {"lone ACK", QByteArray(1, ACK), false, false, false, 0},
        {"two ACKs then a byte", QByteArray(2, ACK) + "x", false, true, false, 1},
        {"two ACKs", QByteArray(2, ACK), false, true, false, 1},
        {"ACK in boot mode", QByteArray(1, ACK) + "C", true, false, true, 1},
    };
    for (const auto& c : cases) {
        Link link;
        link.comps.BootMode = c.bootMode;
        link.feed(c.bytes);
        EXPECT_EQ(link.state.AckReceived, c.ackReceived) << c.name;
        EXPECT_EQ(link.comps.AckSeen, c.ackSeen) << c.name;
        EXPECT_EQ(link.fields[58].size(), c.handled) << c.name;
        for (const QByteArray& f : link.fields[58])
            EXPECT_EQ(f, QByteArray(1, ACK)) << c.name;
    }

    // A lone ACK is recognised when the next reply's first byte arrives.
    Link link;
    link.feed(QByteArray(1, ACK));
    EXPECT_FALSE(link.state.AckReceived);
    link.feed("A");
    EXPECT_TRUE(link.state.AckReceived);
}

TEST(Extraction, UnclosedFieldIsDroppedAt1024Characters)
{
    Link link;
    link.feed("C123"); // extractor 2 opens and waits for "D"
    EXPECT_TRUE(link.comps.extractor(2)->fieldOpen());
    link.feed(QByteArray(1019, '9'));
    EXPECT_EQ(link.comps.extractor(2)->bufferSize(), 1023);
    link.feed("9");
    EXPECT_FALSE(link.comps.extractor(2)->fieldOpen());
    EXPECT_EQ(link.comps.extractor(2)->bufferSize(), 0);
    link.feed("D");
    EXPECT_TRUE(link.fields[2].empty());
    // It waits for its start letter again.
    link.feed("C200D");
    ASSERT_EQ(link.fields[2].size(), 1u);
    EXPECT_EQ(link.state.Prosess.IRed(), "800");
}

TEST(Extraction, AckArrivingAsTheBufferFillsIsLost)
{
    Link link;
    link.feed(QByteArray(1023, 'x') + ACK);
    link.feed("y");
    EXPECT_FALSE(link.state.AckReceived);
}

TEST(Extraction, SiteToolTextAndIOMapReport)
{
    Link link;
    link.feed(fx::reply(protocol::ActualGroup, {{'A', "045"}}));
    ASSERT_FALSE(link.events.empty());
    EXPECT_EQ(link.events.front(), "A:045");

    // The I/O-map report is exactly 27 characters even when more follow at once.
    const QByteArray map = "123456789012345678901234567";
    link.feed(">" + map + "999999");
    EXPECT_EQ(link.state.IOMapReceived, QString::fromLatin1(map));
    EXPECT_EQ(link.events.back(), "IO:" + map);
}

TEST(Extraction, ModuleAndBootLoaderMessages)
{
    Link link;
    int requests = 0, reports = 0, bootD = 0, bootLeft = 0, sendReady = 0;
    QByteArray revision, serial;
    QObject::connect(&link.comps, &TComps::dpAddressRequested, [&] { ++requests; });
    QObject::connect(&link.comps, &TComps::dpAddressReported, [&] { ++reports; });
    QObject::connect(&link.comps, &TComps::bootLoaderD, [&] { ++bootD; });
    QObject::connect(&link.comps, &TComps::bootLoaderLeft, [&] { ++bootLeft; });
    QObject::connect(&link.comps, &TComps::bootLoaderSendReady, [&] { ++sendReady; });
    QObject::connect(&link.comps, &TComps::moduleRevisionReported,
                     [&](const QByteArray& t) { revision = t; });
    QObject::connect(&link.comps, &TComps::moduleSerialReported,
                     [&](const QByteArray& t) { serial = t; });

    link.feed("^xyz@255{A1.0}123456789");
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(link.state.DP.IsNew());
    EXPECT_EQ(revision, "A1.0");
    EXPECT_EQ(serial, "123456789");

    // "D" and "J" of ordinary replies do nothing outside boot mode; "SEND:" acts always.
    link.feed(fx::reply(protocol::ActualGroup) + fx::reply(protocol::SettingsGroup) + "SEND:");
    EXPECT_EQ(bootD + bootLeft, 0);
    EXPECT_EQ(sendReady, 1);
    link.comps.BootMode = true;
    link.feed("DJ");
    EXPECT_EQ(bootD, 1);
    EXPECT_EQ(bootLeft, 1);
}
