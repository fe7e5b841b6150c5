// Settings and calibration writes: every letter with its range ends and scaling, the option
// bytes as read-modify-write, and the Enter flow (question, write, resend armed) on a fake port.
#include "fake_serial_link.h"
#include "link/comps.h"
#include "link/main_state.h"
#include "logic/settings_writes.h"
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// One table row: control index, entered text, and either the expected bytes or the out-of-range
// message.
struct Case {
    int control;
    const char* text;
    const char* expected; // the bytes, or the refusal message
};

std::string describe(const Case& c)
{
    return std::to_string(c.control) + " '" + c.text + "'";
}

// The branch is chosen by comparing text: a row expecting the out-of-range message must be refused
// with exactly that message, and any other row must be accepted with exactly those bytes.
void expectWrite(const WriteCommand& w, const Case& c)
{
    if (QByteArray(c.expected) == OutOfRangeMessage) {
        EXPECT_TRUE(w.refused) << describe(c);
        EXPECT_EQ(w.refusal, QString::fromLatin1(OutOfRangeMessage)) << describe(c);
    } else {
        // The refusal text is streamed so that an unexpected refusal explains itself.
        EXPECT_FALSE(w.refused) << describe(c) << " " << w.refusal.toStdString();
        EXPECT_EQ(w.bytes, QByteArray(c.expected)) << describe(c);
    }
}

// Short alias so that refused rows read {control, text, Range}.
const char* const Range = OutOfRangeMessage;

} // namespace

// roundHalfEven divides num by den and sends exact halves to the even neighbour: 22/4=5.5 gives 6,
// 26/4=6.5 gives 6, 30/4=7.5 gives 8. Other fractions round to nearest (7/4 gives 2, 999/10 gives
// 100), and negatives follow the same rule (-6/4 gives -2, -10/4 gives -2).
TEST(RoundHalfEven, ExactHalvesGoToTheEvenNeighbour)
{
    const struct {
        long long num, den;
        int expected;
    } cases[] = {{22, 4, 6},  {26, 4, 6},   {30, 4, 8},   {58, 4, 14},    {55, 10, 6},
                 {65, 10, 6}, {125, 50, 2}, {175, 50, 4}, {7, 4, 2},      {5, 4, 1},
                 {0, 4, 0},   {-6, 4, -2},  {-10, 4, -2}, {1000, 50, 20}, {999, 10, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

// Controls and letters from the rows: 1 B 10..100, 3 G 5..35, 4 F 20..100 divided by 4, 5 V and 8
// T 1..10 times 20, 7 S 5..50, 9 J 50..1000 divided by 10, 10 K 100..1000 divided by 50, 11 U
// 100..5100 divided by 20, and 12 Q up to 10 times 20. U with 119 gives 5, so its division drops
// the remainder instead of rounding.
TEST(SettingEditWrite, EveryLetterWithItsRangeEndsAndScaling)
{
    const Case cases[] = {
        {1, "10", "B010"},
        {1, "100", "B100"},
        {1, "9", Range},
        {1, "101", Range},
        {3, "5", "G005"},
        {3, "35", "G035"},
        {3, "4", Range},
        {3, "36", Range},
        {4, "20", "F005"},
        {4, "22", "F006"},
        {4, "26", "F006"},
        {4, "30", "F008"},
        {4, "58", "F014"},
        {4, "100", "F025"},
        {4, "19", Range},
        {4, "101", Range},
        {5, "1", "V020"},
        {5, "10", "V200"},
        {5, "0", Range},
        {5, "11", Range},
        {7, "5", "S005"},
        {7, "50", "S050"},
        {7, "4", Range},
        {7, "51", Range},
        {8, "1", "T020"},
        {8, "10", "T200"},
        {8, "0", Range},
        {8, "11", Range},
        {9, "50", "J005"},
        {9, "55", "J006"},
        {9, "65", "J006"},
        {9, "1000", "J100"},
        {9, "49", Range},
        {9, "1001", Range},
        {10, "100", "K002"},
        {10, "125", "K002"},
        {10, "175", "K004"},
        {10, "1000", "K020"},
        {10, "99", Range},
        {10, "1001", Range},
        {11, "100", "U005"},
        {11, "119", "U005"},
        {11, "5100", "U255"},
        {11, "99", Range},
        {11, "5101", Range},
        {12, "1", "Q020"},
        {12, "10", "Q200"},
        {12, "11", Range},
        // Blanks around the number and a plus sign are part of what the conversion accepts.
        {1, " 50 ", "B050"},
        {1, "+50", "B050"},
    };
    for (const Case& c : cases)
        expectWrite(settingEditWrite(c.control, QString::fromLatin1(c.text)), c);
}

// Empty text, decimals, exponents and inner blanks are all refused with the conversion message
// quoting the text, and leave nothing to send.
TEST(SettingEditWrite, TextThatIsNoIntegerIsRefusedWithTheConversionMessage)
{
    for (const char* text : {"", "abc", "12.5", "1e2", "5 0"}) {
        const WriteCommand w = settingEditWrite(1, QString::fromLatin1(text));
        EXPECT_TRUE(w.refused) << text;
        EXPECT_EQ(w.refusal, QStringLiteral("'%1' is not a valid integer value").arg(text));
        EXPECT_TRUE(w.bytes.isEmpty());
    }
}

// The selected item index is sent as three digits after the list's letter: list 2 uses P and list
// 6 uses Z.
TEST(SettingListWrite, ItemIndexIsSentAndNoSelectionIsRefused)
{
    EXPECT_EQ(settingListWrite(2, 0).bytes, "P000");
    EXPECT_EQ(settingListWrite(2, 3).bytes, "P003");
    EXPECT_EQ(settingListWrite(6, 9).bytes, "Z009");
    for (int list : {2, 6}) {
        const WriteCommand w = settingListWrite(list, -1);
        EXPECT_TRUE(w.refused);
        EXPECT_EQ(w.refusal, QString::fromLatin1(NoSelectionMessage));
        EXPECT_TRUE(w.bytes.isEmpty()) << "no \"00-\" may reach the line";
    }
}

// List i decides bit i: item 0 sets it, item 1 clears it. With {0,-1,0,-1,...}, bits 0, 2, 4 and 6
// are set, so 1+4+16+64 gives 085.
TEST(OptionByteWrite, EightListsOverTheReportedByte)
{
    const std::array<int, 8> allSet{0, 0, 0, 0, 0, 0, 0, 0};
    const std::array<int, 8> allClear{1, 1, 1, 1, 1, 1, 1, 1};
    // Every bit comes from its own list; the reported byte does not shine through.
    EXPECT_EQ(optionByteWrite('N', QStringLiteral("0"), allSet).bytes, "N255");
    EXPECT_EQ(optionByteWrite('O', QStringLiteral("0000"), allSet).bytes, "O255");
    EXPECT_EQ(optionByteWrite('N', QStringLiteral("255"), allClear).bytes, "N000");
    // Unselected lists (-1) clear their bits.
    EXPECT_EQ(optionByteWrite('O', QStringLiteral("255"), {0, -1, 0, -1, 0, -1, 0, -1}).bytes,
              "O085");
}

// The arguments are bit, reported byte and item. 253 with bit 1 set gives 255, 5 gives 7, 255 with
// bit 0 cleared gives 254, and item -1 sends the reported byte back unchanged.
TEST(ExtOptionBitWrite, OnlyTheHandlersBitChanges)
{
    // "Disable" (item 0) sets the bit; bits 0 and 2..7 stay as reported.
    EXPECT_EQ(extOptionBitWrite(1, QStringLiteral("253"), 0).bytes, ".255");
    EXPECT_EQ(extOptionBitWrite(1, QStringLiteral("5"), 0).bytes, ".007");
    EXPECT_EQ(extOptionBitWrite(0, QStringLiteral("255"), 1).bytes, ".254");
    EXPECT_EQ(extOptionBitWrite(0, QStringLiteral("164"), -1).bytes, ".164");
    // Nothing reported yet: the getter's "0000" is 0.
    EXPECT_EQ(extOptionBitWrite(0, QStringLiteral("0000"), 0).bytes, ".001");
}

// Controls from the rows: 1 u 70..150, 2 v, 3 w up to 150, 4 y 70..130, 5 z 0..63, 6 x 80..120, 7
// A 10..100, and 8 s accepting only the listed model numbers, so 20 and 6 are refused. Control 9
// sends '=' with the serial padded to eight digits.
TEST(CalibrationWrite, EveryEditWithItsRange)
{
    const Case cases[] = {
        {1, "70", "u070"},     {1, "75", "u075"},
        {1, "150", "u150"},    {1, "69", Range},
        {1, "151", Range},     {2, "100", "v100"},
        {3, "80", "w080"},     {3, "151", Range},
        {4, "70", "y070"},     {4, "130", "y130"},
        {4, "131", Range},     {5, "0", "z000"},
        {5, "63", "z063"},     {5, "64", Range},
        {5, "-1", Range},      {6, "80", "x080"},
        {6, "120", "x120"},    {6, "79", Range},
        {6, "121", Range},     {7, "10", "A010"},
        {7, "100", "A100"},    {7, "9", Range},
        {7, "101", Range},     {8, "0", "s000"},
        {8, "5", "s005"},      {8, "10", "s010"},
        {8, "50", "s050"},     {8, "100", "s100"},
        {8, "250", "s250"},    {8, "20", Range},
        {8, "6", Range},       {9, "1234", "=00001234"},
        {9, "0", "=00000000"}, {9, "99999999", "=99999999"},
        {9, "-1", Range},
    };
    for (const Case& c : cases)
        expectWrite(calibrationWrite(c.control, QString::fromLatin1(c.text)), c);
    // An unreadable serial is refused with the same conversion message as the settings edits.
    EXPECT_EQ(calibrationWrite(9, QStringLiteral("12x")).refusal,
              QStringLiteral("'12x' is not a valid integer value"));
}

namespace {

// The Enter flow on the link engine with a fake port; timers only run when a test calls them.
struct EnterFlow : ::testing::Test {
    suite::ScriptedDialogs dialogs;
    MainState state;
    suite::FakeSerialLink port;
    // TComps is declared after state so that state is constructed before comps binds to it.
    TComps comps{state};

    // Stopping timers 1..6 means only explicit tick calls run; AckReceived starts true so the
    // tests can see whether a write cleared it.
    EnterFlow()
    {
        for (QTimer* t :
             {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5, comps.Timer6})
            t->stop();
        port.open();
        comps.setPort(&port);
        state.AckReceived = true;
    }
};

} // namespace

// Yes gives one question, one write, the command remembered for resending, the acknowledgement
// flag cleared and Timer8 running.
TEST_F(EnterFlow, YesWritesRemembersAndArmsTheResend)
{
    dialogs.answers = {suite::Button::Yes};
    EXPECT_EQ(confirmAndSend(settingEditWrite(4, QStringLiteral("22")), state, comps),
              WriteOutcome::Sent);
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromLatin1(TransmitQuestion)});
    EXPECT_EQ(port.writes, QList<QByteArray>{"F006"});
    EXPECT_EQ(state.LastCommand, QStringLiteral("F006"));
    EXPECT_FALSE(state.AckReceived);
    EXPECT_TRUE(comps.Timer8->isActive());
}

// No ends as Declined, a refusal shows its message without asking, and a closed port is asked and
// then ends as NotOpen. None of these touches the port, LastCommand, AckReceived or Timer8.
TEST_F(EnterFlow, NoRefusalOrClosedPortWriteNothing)
{
    dialogs.answers = {suite::Button::No};
    EXPECT_EQ(confirmAndSend(settingEditWrite(1, QStringLiteral("50")), state, comps),
              WriteOutcome::Declined);
    // A refusal shows its message and asks nothing.
    EXPECT_EQ(confirmAndSend(settingEditWrite(5, QStringLiteral("11")), state, comps),
              WriteOutcome::Refused);
    EXPECT_EQ(confirmAndSend(settingListWrite(6, -1), state, comps), WriteOutcome::Refused);
    port.close();
    dialogs.answers = {suite::Button::Yes};
    EXPECT_EQ(confirmAndSend(settingEditWrite(1, QStringLiteral("50")), state, comps),
              WriteOutcome::NotOpen);
    EXPECT_EQ(dialogs.messages, (QStringList{QString::fromLatin1(TransmitQuestion),
                                             QString::fromLatin1(OutOfRangeMessage),
                                             QString::fromLatin1(NoSelectionMessage),
                                             QString::fromLatin1(TransmitQuestion)}));
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_TRUE(state.LastCommand.isEmpty());
    EXPECT_TRUE(state.AckReceived);
    EXPECT_FALSE(comps.Timer8->isActive());
}

// askThenSend calls the builder only after Yes, so the reported byte is read at send time. The
// fresh "0000" with bit 1 set gives .002.
TEST_F(EnterFlow, OptionListsAskBeforeTheyReadTheReportedByte)
{
    int built = 0;
    const auto build = [&] {
        ++built;
        return extOptionBitWrite(1, state.Settings.ExtOptionBits(), 0);
    };
    dialogs.answers = {suite::Button::No, suite::Button::Yes};
    EXPECT_EQ(askThenSend(build, state, comps), WriteOutcome::Declined);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(askThenSend(build, state, comps), WriteOutcome::Sent);
    EXPECT_EQ(port.written(), ".002");
}

// Control 7 keeps the new capacity once Yes is answered even though sending then fails with
// NotOpen; No and out-of-range input leave it unchanged.
TEST_F(EnterFlow, InitialThermalCapacityIsKeptAfterYesEvenWithThePortClosed)
{
    port.close();
    dialogs.answers = {suite::Button::No, suite::Button::Yes};
    EXPECT_EQ(calibrationEnter(7, QStringLiteral("55"), state, comps), WriteOutcome::Declined);
    EXPECT_EQ(state.Calib.InitThermalCap(), QStringLiteral("70"));
    EXPECT_EQ(calibrationEnter(7, QStringLiteral("55"), state, comps), WriteOutcome::NotOpen);
    EXPECT_EQ(state.Calib.InitThermalCap(), QStringLiteral("55"));
    EXPECT_TRUE(port.writes.isEmpty());
    // Out of range: not kept, not asked.
    EXPECT_EQ(calibrationEnter(7, QStringLiteral("5"), state, comps), WriteOutcome::Refused);
    EXPECT_EQ(state.Calib.InitThermalCap(), QStringLiteral("55"));
}

// LastCommand holds only the most recent write, so the Timer8 tick repeats the serial rather than
// B050.
TEST_F(EnterFlow, SecondWriteReplacesTheRepeatedCommand)
{
    dialogs.answers = {suite::Button::Yes, suite::Button::Yes};
    confirmAndSend(settingEditWrite(1, QStringLiteral("50")), state, comps);
    calibrationEnter(9, QStringLiteral("1234"), state, comps);
    EXPECT_EQ(state.LastCommand, QStringLiteral("=00001234"));
    comps.Timer8Timer();
    EXPECT_EQ(port.writes, (QList<QByteArray>{"B050", "=00001234", "=00001234"}));
}
