/*
 * Checks the page-fill logic that turns relay data held in MainState into control updates: the
 * mapping from revision code to name, the settings page's edit fields and option lists, the
 * calibration page, and which timers run on entering each page. The settings and calibration tests
 * feed three-digit replies through Decode and then look up the resulting PageFill items by control
 * name with find. The timer table test first starts or stops every governed timer, so each
 * expectation shows whether entering a page sets a timer or leaves it as it was.
 */
#include "link/comps.h"
#include "link/main_state.h"
#include "logic/page_fill.h"

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// Passes the first three characters of digits to Decode as separate arguments, so digits must hold
// at least three characters, as every call here does.
void decode(TzkSettings& s, char letter, const char* digits)
{
    s.Decode(letter, digits[0], digits[1], digits[2]);
}

} // namespace

TEST(RevisionName, NamesEveryCodeRange)
{
    // Pairs sit on both sides of each range edge, such as 144 and 154 around 145 to 153 ("Rev 9a"
    // to "Rev 9i"), plus -1 and 256 outside a byte, so an off-by-one at any boundary fails.
    const std::pair<int, const char*> cases[] = {
        {0, "N/A"},       {7, "N/A"},       {8, "Rev 8"},     {10, "Rev 10"},   {11, "N/A"},
        {144, "N/A"},     {145, "Rev 9a"},  {153, "Rev 9i"},  {154, "N/A"},     {160, "N/A"},
        {161, "Rev 10a"}, {166, "Rev 10f"}, {175, "Rev 10o"}, {176, "Rev 11a"}, {181, "Rev 11f"},
        {182, "N/A"},     {183, "Rev 11g"}, {191, "Rev 11o"}, {198, "N/A"},     {230, "N/A"},
        {246, "N/A"},     {247, "Rev 15g"}, {255, "Rev 15o"}, {256, "N/A"},     {-1, "N/A"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(RevisionName(code), QString::fromLatin1(name)) << code;
}

TEST(SettingsPageFill, BeforeAnyReply)
{
    MainState state;
    const PageFill fill = settingsPageFill(state);
    ASSERT_TRUE(fill.error.isEmpty());
    // Settings 1, 3, 5 and 7 to 12 show "0000" before any reply; setting 4 is checked on its own
    // below, and 2 and 6 are read by item index.
    for (int n : {1, 3, 5, 7, 8, 9, 10, 11, 12}) {
        const FillItem* item = fill.find(QStringLiteral("ebSetting%1").arg(n));
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(item->text, "0000") << n;
    }
    // The min-load setting comes from the actual data, whose initial text is shorter.
    EXPECT_EQ(fill.find("ebSetting4")->text, "00");
    EXPECT_EQ(state.Settings.MinLoadSetting(), "00");
    // Comparing the whole FillItem pins every field of ebSetting2, not only its item index.
    EXPECT_EQ(*fill.find("ebSetting2"), (FillItem{"ebSetting2", {}, 0, true}));
    EXPECT_EQ(fill.find("ebSetting6")->item, -1);
    int lists = 0;
    for (const FillItem& item : fill.items)
        if (item.control.startsWith("cbSetting")) {
            ++lists;
            EXPECT_EQ(item.item, 1) << item.control.toStdString();
        }
    // There are 18 lists: eight cbSettingBitN, eight cbSettingBitNb and two cbSettingEBit, as the
    // next test reads; each starts at item 1 before any reply.
    EXPECT_EQ(lists, 18);
}

TEST(SettingsPageFill, ListsFollowTheSettings)
{
    MainState state;
    decode(state.Settings, 'P', "002"); // 380 V
    decode(state.Settings, 'Z', "002"); // 5min
    // 129 is 1 + 128, so in the loop below only cbSettingBit0 and cbSettingBit7 show item 0 and
    // the other six show item 1.
    decode(state.Settings, 'N', "129"); // bits 0 and 7
    decode(state.Settings, 'O', "004"); // bit 2
    decode(state.Settings, '.', "002"); // bit 1
    decode(state.Settings, 'B', "050");
    const PageFill fill = settingsPageFill(state);
    EXPECT_EQ(fill.find("ebSetting1")->text, state.Settings.MaxLoadSetting());
    EXPECT_EQ(fill.find("ebSetting2")->item, 2);
    EXPECT_EQ(fill.find("ebSetting6")->item, 2);
    for (int bit = 0; bit < 8; ++bit) {
        // A set bit selects item 0 and a clear bit selects item 1, the reverse of the bit's value.
        EXPECT_EQ(fill.find(QStringLiteral("cbSettingBit%1").arg(bit))->item,
                  bit == 0 || bit == 7 ? 0 : 1)
            << bit;
        EXPECT_EQ(fill.find(QStringLiteral("cbSettingBit%1b").arg(bit))->item, bit == 2 ? 0 : 1)
            << bit;
    }
    EXPECT_EQ(fill.find("cbSettingEBit0")->item, 1);
    EXPECT_EQ(fill.find("cbSettingEBit1")->item, 0);
    // The fill runs in the order of the page: fields, then the three option groups.
    EXPECT_EQ(fill.items.front().control, "ebSetting1");
    EXPECT_EQ(fill.items.back().control, "cbSettingEBit1");
}

TEST(SettingsPageFill, TextsThatAreNoNumberAreRefused)
{
    // A leading space and leading zero are accepted, while a trailing non-digit throws
    // ConversionError with the whole text quoted in its message.
    EXPECT_EQ(toInteger(" 0380"), 380);
    try {
        (void)toInteger("0110x");
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'0110x' is not a valid integer value");
    }
}

TEST(CalibrationPageFill, FillsTenFieldsAndRevealsRowsOnlyInSiteToolMode)
{
    MainState state;
    // The digits 1, 8, 3 give code 183, which RevisionName maps to "Rev 11g", the text expected in
    // tbCalib10.
    state.Calib.Decode('t', '1', '8', '3');
    PageFill fill = calibrationPageFill(state);
    ASSERT_TRUE(fill.error.isEmpty());
    ASSERT_EQ(fill.items.size(), 10u);
    EXPECT_EQ(fill.find("tbCalib8")->text, state.Prosess.RelayModel());
    EXPECT_EQ(fill.find("tbCalib7")->text, "70");
    EXPECT_EQ(fill.find("tbCalib10")->text, "Rev 11g");
    EXPECT_FALSE(fill.revealFactoryRows);

    // Only SiteToolMode changes, so the same state is filled again and the flag alone decides
    // revealFactoryRows.
    state.SiteToolMode = true;
    EXPECT_TRUE(calibrationPageFill(state).revealFactoryRows);
}

// Which of the poll (Timer1), watchdog (Timer2) and display refresh (Timer5) run after entering
// each page, from all running and from all stopped.
TEST(PageEntryTimers, SwitchTable)
{
    // t2FromOn and t2FromOff differ only for pages 1 and 2, where the watchdog keeps whatever
    // state it had; page 7 stops it and the other pages start it.
    struct Expect {
        int page;
        bool t1, t2FromOn, t2FromOff, t5;
    };
    const Expect table[] = {
        {0, true, true, true, true},    {1, false, true, false, false},
        {2, false, true, false, false}, {3, true, true, true, true},
        {4, true, true, true, true},    {5, true, true, true, true},
        {6, true, true, true, true},    {7, false, false, false, false},
        {8, true, true, true, true},
    };
    for (const Expect& e : table) {
        for (bool startOn : {true, false}) {
            MainState state;
            TComps comps(state);
            for (QTimer* t : {comps.Timer1, comps.Timer2, comps.Timer5})
                startOn ? t->start() : t->stop();
            // Set before each entry so the check below shows that page 7 alone clears it.
            state.ProfiSendEnabled = true;
            switchPageEntryTimers(e.page, state, comps);
            EXPECT_EQ(comps.Timer1->isActive(), e.t1) << e.page;
            EXPECT_EQ(comps.Timer2->isActive(), startOn ? e.t2FromOn : e.t2FromOff) << e.page;
            EXPECT_EQ(comps.Timer5->isActive(), e.t5) << e.page;
            EXPECT_EQ(state.ProfiSendEnabled, e.page != 7) << e.page;
            // Timers that the page entry does not govern are left alone.
            EXPECT_TRUE(comps.Timer3->isActive());
        }
    }
}
