/*
 * Tests the main window's start-up, shutdown, page changes and link display, each on a fake serial
 * link and a settings file in a temporary folder. MainWindowTest joins the gtest fixture with
 * WindowHarness, which holds the form, the components, the password prompt and the scripted
 * dialogs. Most tests call start(), then drive the form through its actions, tab clicks and key
 * presses, and read back the fake port, the scripted message boxes, the link timers and the
 * settings file text. Tests that start more than once reset the form, and where needed comps and
 * passwordDlg, between rounds so that each start builds new windows.
 */
#include "fake_serial_link.h"
#include "ui/led.h"
#include "ui/page_actual.h"
#include "ui/page_faults.h"
#include "ui/page_firmware.h"
#include "ui/page_iomap.h"
#include "ui/page_log.h"
#include "ui/page_profibus.h"
#include "ui/page_rtc.h"
#include "ui/pages.h"
#include "window_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace zkfront;

namespace {

// The main window with the windows it works with, as start-up creates them, on a fake port
// and a settings file in a temporary program folder.
struct MainWindowTest : ::testing::Test, WindowHarness {
    // Shared by every window the harness builds; tests set failOpen, inject replies, emit
    // lost/reopened and read writes and settings through it.
    suite::FakeSerialLink port;

    // The body runs before the port member is destroyed, so the window is closed while the fake
    // link it uses still exists.
    ~MainWindowTest() override { closeWindow(); }

    // Builds the windows without start-up; MenuItemsAndShortcuts uses it where only the built form
    // is inspected.
    void create() { WindowHarness::create(port); }
    void start() { WindowHarness::start(port); }

    // Searches every descendant of the form by object name and gives null when none matches, which
    // MenuItemsAndShortcuts checks before using the result.
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }

    // Presses and releases the left button on the tab's centre, so the tab bar's own mouse
    // handling changes the page; PageChangesInCodeRunNoEntryActions shows that a change made in
    // code skips the page's entry actions, so tests that need those must click.
    void clickTab(int index)
    {
        QTabBar* bar = form->TabbedNotebook1->tabBar();
        // tabRect is in the bar's coordinates, so its centre is the local position and mapToGlobal
        // gives the matching global one.
        const QPointF at = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // After a release no button is held any more, hence Qt::NoButton as the buttons state.
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QApplication::sendEvent(bar, &release);
        // Lets anything posted by the page change run before the test reads the timers.
        QApplication::processEvents();
    }
    // Sends only a key press, straight to the tab bar; ArrowKeysWrapAndEnterThePage relies on the
    // page changing on the press alone.
    void pressKey(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->TabbedNotebook1->tabBar(), &event);
    }
};

// Full geometry of the primary screen, from which the tests derive the default size and the centre
// the window must sit on.
QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

// With no settings file the window takes the screen size divided by 1.3 and 1.5, rounded; on a
// 1920x1080 screen that is 1477x720. Closing then writes the port, form and window-state sections.
TEST_F(MainWindowTest, FirstStartWithoutSettingsFile)
{
    start();
    EXPECT_EQ(form->windowTitle(), "Brantis Selvard (Pty)Ltd. ZK Dir10    v10.3.0.0");
    EXPECT_EQ(form->width(), std::lround(screenRect().width() / 1.3));
    EXPECT_EQ(form->height(), std::lround(screenRect().height() / 1.5));
    // Up to two pixels of Manhattan distance allow for halving an odd leftover when the window is
    // centred.
    EXPECT_LE((form->frameGeometry().center() - screenRect().center()).manhattanLength(), 2);
    EXPECT_FALSE(action("SiteToolMode1")->isChecked());
    EXPECT_TRUE(form->state().LogPath.isEmpty());
    EXPECT_TRUE(port.isOpen());
    // The port is opened with default-constructed settings when the file has none.
    EXPECT_EQ(port.settings(), suite::PortSettings{});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(form->state().SendNext);
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_EQ(control<QLabel>("lComStatus")->text(), "Not Connected");
    EXPECT_TRUE(control<QLabel>("lComms")->isHidden());
    EXPECT_FALSE(action("tbTx")->isEnabled());

    // The close is what writes the settings file read below, and it also stops Timer1 and closes
    // the port.
    form->close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(comps->Timer1->isActive());
    const QByteArray ini = iniText();
    EXPECT_TRUE(ini.contains("[ComPort]\nPort=COM1")) << ini.constData();
    EXPECT_TRUE(ini.contains("[FORM]")) << ini.constData();
    EXPECT_TRUE(ini.contains("WindowState=0")) << ini.constData();
    // The stored width is the width actually shown, not the screen-derived value recomputed.
    EXPECT_TRUE(ini.contains(QByteArray("Width=") + QByteArray::number(form->width())));
}

// Width=0x280 gives 640 and Height=junk gives 500. The second round shows a stored maximised state
// is shown but written back as WindowState=0.
TEST_F(MainWindowTest, StoredSizeIsCentredAndMaximisedStateIsNotKept)
{
    // "Left" and "Top" do not count; hexadecimal is read, a value that is no number gives
    // the default.
    writeIni("[FORM]\nTop=3\nLeft=5\nWidth=0x280\nHeight=junk\nWindowState=0\n");
    start();
    EXPECT_EQ(form->width(), 640);
    EXPECT_EQ(form->height(), 500);
    EXPECT_LE((form->frameGeometry().center() - screenRect().center()).manhattanLength(), 2);
    form->close();
    // Destroying the form lets the next start() build a new window from the rewritten file.
    form.reset();

    writeIni("[FORM]\nWidth=600\nHeight=400\nWindowState=2\n");
    start();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    form->close();
    EXPECT_TRUE(iniText().contains("WindowState=0")) << iniText().constData();
}

// Each stored size must end up wholly inside the available area, which leaves out task bars, and
// at least 200x150; a size that already fits, such as 640x400, is kept even with far off-screen
// Top and Left values.
TEST_F(MainWindowTest, StoredSizeIsFittedToTheScreen)
{
    // availableGeometry, not the full screen rect, because the fitted frame must not cover the
    // desktop's reserved areas.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* form;
        QSize expected; // 0: whatever fits
    } cases[] = {
        {"Width=3800\nHeight=2100\n", {}},
        {"Width=100000000\nHeight=100000000\n", {}},
        {"Width=3800\nHeight=300\n", {0, 300}},
        {"Width=-40\nHeight=0\n", {}},
        {"Width=640\nHeight=400\nTop=-5000\nLeft=90000\n", {640, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        writeIni(QByteArray("[FORM]\n") + c.form);
        start();
        // frameGeometry includes the title bar and borders, so the whole window, not only its
        // client area, must fit.
        EXPECT_TRUE(free.contains(form->frameGeometry()))
            << form->frameGeometry().width() << "x" << form->frameGeometry().height();
        EXPECT_GE(form->width(), 200);
        EXPECT_GE(form->height(), 150);
        // A zero component only asks for a fit; the case {0, 300} checks the height but lets the
        // oversized width be cut.
        if (c.expected.width() > 0) {
            EXPECT_EQ(form->width(), c.expected.width());
        }
        if (c.expected.height() > 0) {
            EXPECT_EQ(form->height(), c.expected.height());
        }
        form->close();
        form.reset();
    }
}

// An empty [PATH] section still gives a log path: the folder followed by two backslash characters
// and Log, while the install path ends in a single backslash. The trend plot takes the same log
// path.
TEST_F(MainWindowTest, PathSectionWithoutKeysGivesTheLogDefault)
{
    writeIni("[PATH]\n");
    start();
    EXPECT_EQ(form->state().LogPath, dir.path() + "\\\\Log");
    EXPECT_EQ(form->state().InstPath, dir.path() + "\\");
    EXPECT_EQ(control<TrendPlot>("iPlot1")->logFileName(), form->state().LogPath);
}

// When the port cannot be opened, exactly one box names the port read from the file, the window
// still shows and start-up finishes.
TEST_F(MainWindowTest, PortInUseIsReportedAndTheProgramRunsOn)
{
    writeIni("[ComPort]\nPort=COM3\n");
    port.failOpen = true;
    start();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0],
              "Can not open com port!\nClose any application that use COM3\nor change Com port.");
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->state().SendNext); // the show step went on after the box
    form->close();
    EXPECT_FALSE(iniText().contains("Port=COM1")); // a closed port stores nothing
}

// Two rounds on the same stored COM2 settings with the baud rate changed on the link after start:
// Exit leaves the stored port section as it was, a close writes the link's current settings, and
// both write [FORM].
TEST_F(MainWindowTest, ExitKeepsThePortSectionAndCloseRewritesIt)
{
    for (bool viaExit : {true, false}) {
        writeIni("[ComPort]\nPort=COM2\nBaudRate=19200\n");
        start();
        // The change is made only on the fake link, so 9600 can reach the file only by the close
        // reading the settings back from the port.
        suite::PortSettings changed = port.settings();
        changed.BaudRate = "9600";
        port.setSettings(changed);
        if (viaExit)
            action("Exit1")->trigger();
        else
            form->close();
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(iniText().contains("BaudRate=9600"), !viaExit) << viaExit;
        EXPECT_TRUE(iniText().contains("[FORM]"));
        // Everything the previous start built is released and the port settings emptied so the
        // next round starts as a new program run.
        comps.reset();
        passwordDlg.reset();
        form.reset();
        port.setSettings({});
    }
}

// The close must still hide the window and close the port when the settings write fails, and the
// failure is shown once.
TEST_F(MainWindowTest, FailedSettingsWriteOnCloseIsToldOnceAndTheCloseFinishes)
{
    start();
    // A folder in the file's place makes every write fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ZkFront.ini"));
    form->close();
    // The close is not held back by the failed write.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Unable to write to "))
        << dialogs.messages[0].toStdString();
}

// A stored Mode=1 makes start-up ask for the code: an empty or wrong answer leaves the mode off
// and the file no longer holds Mode=1, while kux keeps it on and stored.
TEST_F(MainWindowTest, StoredSiteToolModeAsksForTheCode)
{
    struct Case {
        const char* answer;
        bool on;
    };
    // The answer is queued through answerPrompt before start() so the start-up prompt finds it.
    for (const Case c : {Case{"", false}, Case{"wrong", false}, Case{"kux", true}}) {
        writeIni("[SiteTool]\nMode=1\n");
        answerPrompt(QString::fromLatin1(c.answer));
        dialogs.answers.push_back(suite::Button::Cancel); // the wrong-code box
        start();
        EXPECT_EQ(action("SiteToolMode1")->isChecked(), c.on) << c.answer;
        EXPECT_EQ(form->state().SiteToolMode, c.on);
        // The file is rewritten at start, so a refused code removes the stored mode straight away.
        EXPECT_EQ(iniText().contains("Mode=1"), c.on) << iniText().constData();
        dialogs.answers.clear();
        comps.reset();
        passwordDlg.reset();
        form.reset();
    }
}

// The menu item writes the mode to the file at once, without waiting for a close.
TEST_F(MainWindowTest, SiteToolModeMenuItem)
{
    start();
    answerPrompt("kux");
    action("SiteToolMode1")->trigger();
    EXPECT_TRUE(action("SiteToolMode1")->isChecked());
    EXPECT_TRUE(iniText().contains("[SiteTool]\nMode=1"));
    // Choosing it while on and cancelling switches it off.
    answerPrompt("");
    action("SiteToolMode1")->trigger();
    EXPECT_FALSE(action("SiteToolMode1")->isChecked());
    EXPECT_TRUE(iniText().contains("[SiteTool]\nMode=0"));
}

// After each click the page is recorded in state().Page; page 7 and page 1 stop all three timers,
// page 2 keeps only Timer2, and the other pages run all three. tbTx is enabled only on page 6.
TEST_F(MainWindowTest, TabClicksSwitchTheLinkTimers)
{
    start();
    struct Expect {
        int page;
        bool t1, t2, t5;
    };
    // Visited in this order, so the watchdog state carried into pages 1 and 2 is known.
    const Expect table[] = {{7, false, false, false}, {1, false, false, false},
                            {0, true, true, true},    {2, false, true, false},
                            {3, true, true, true},    {5, true, true, true},
                            {6, true, true, true},    {8, true, true, true}};
    for (const Expect& e : table) {
        if (e.page == 4)
            answerPrompt("572");
        clickTab(e.page);
        // ASSERT, so a click that did not change the page ends the test before the timer checks
        // report misleading failures.
        ASSERT_EQ(form->currentPage(), e.page);
        EXPECT_EQ(form->state().Page, e.page);
        EXPECT_EQ(comps->Timer1->isActive(), e.t1) << e.page;
        EXPECT_EQ(comps->Timer2->isActive(), e.t2) << e.page;
        EXPECT_EQ(comps->Timer5->isActive(), e.t5) << e.page;
        EXPECT_EQ(action("tbTx")->isEnabled(), e.page == 6) << e.page;
    }
}

// Hide1 and Loging1 move the page without its entry actions, so tbTx stays enabled from page 6 and
// Timer1 stays off from page 1.
TEST_F(MainWindowTest, PageChangesInCodeRunNoEntryActions)
{
    start();
    clickTab(6);
    EXPECT_TRUE(action("tbTx")->isEnabled());
    action("Hide1")->trigger(); // "&Actual"
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_TRUE(action("tbTx")->isEnabled());

    clickTab(1);
    EXPECT_FALSE(comps->Timer1->isActive());
    action("Loging1")->trigger(); // the poll stays off until the next entry
    EXPECT_EQ(form->currentPage(), 5);
    EXPECT_FALSE(comps->Timer1->isActive());

    // "&Next Window" on the last page and "&Previous Window" on the first change nothing.
    form->showPage(8);
    action("NewWindow1")->trigger();
    EXPECT_EQ(form->currentPage(), 8);
    EXPECT_FALSE(comps->Timer1->isActive());
    form->showPage(0);
    action("Tile1")->trigger();
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_FALSE(comps->Timer1->isActive());
    // Arriving on pages 2 to 5 runs them.
    action("NewWindow1")->trigger();
    action("NewWindow1")->trigger();
    EXPECT_EQ(form->currentPage(), 2);
    action("NewWindow1")->trigger();
    // The third step lands on page 3, whose entry starts Timer1, as a click on page 3 does in the
    // tab table.
    EXPECT_TRUE(comps->Timer1->isActive());
}

// Left on page 0 wraps to page 8 and Down on page 8 wraps to page 0. Right then enters the
// settings page, stopping Timer1 and filling its fields, and Up back to page 0 starts Timer1
// again.
TEST_F(MainWindowTest, ArrowKeysWrapAndEnterThePage)
{
    start();
    // Gives the tab bar focus as a keyboard user would have it before the keys are sent.
    form->TabbedNotebook1->tabBar()->setFocus();
    pressKey(Qt::Key_Left);
    EXPECT_EQ(form->currentPage(), 8);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(form->currentPage(), 0);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(form->currentPage(), 1);
    EXPECT_FALSE(comps->Timer1->isActive());
    EXPECT_EQ(control<QLineEdit>("ebSetting1")->text(), "0000");
    pressKey(Qt::Key_Up);
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_TRUE(comps->Timer1->isActive());
}

// With no reply from the unit yet, the settings page shows zeros: four digits in most text fields,
// two in ebSetting4, no selection in ebSetting6, and the first entry of the mode and enable boxes.
TEST_F(MainWindowTest, SettingsPageBeforeAnyReply)
{
    start();
    clickTab(1);
    for (int n : {1, 3, 5, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(control<QLineEdit>(qPrintable(QString("ebSetting%1").arg(n)))->text(), "0000");
    EXPECT_EQ(control<QLineEdit>("ebSetting4")->text(), "00");
    EXPECT_EQ(control<QComboBox>("ebSetting2")->currentText(), "0");
    EXPECT_EQ(control<QComboBox>("ebSetting6")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("cbSettingBit0")->currentText(), "Manual");
    for (const char* name :
         {"cbSettingBit7", "cbSettingBit0b", "cbSettingBit7b", "cbSettingEBit0", "cbSettingEBit1"})
        EXPECT_EQ(control<QComboBox>(name)->currentText(), "Enable") << name;
}

// Calibration rows hidden outside site tool mode only appear when the page is entered again;
// clicking the tab already shown counts as an entry.
TEST_F(MainWindowTest, CalibrationRowsAppearAtTheNextEntryInSiteToolMode)
{
    start();
    clickTab(2);
    EXPECT_TRUE(control<QLineEdit>("tbCalib1")->isHidden());
    EXPECT_FALSE(control<QLineEdit>("tbCalib8")->isHidden());
    EXPECT_EQ(control<QLineEdit>("tbCalib10")->text(), "N/A");
    // Switched on while the page is shown: nothing changes until the page is entered again.
    answerPrompt("kux");
    action("SiteToolMode1")->trigger();
    EXPECT_TRUE(control<QLineEdit>("tbCalib1")->isHidden());
    clickTab(2);
    EXPECT_FALSE(control<QLineEdit>("tbCalib1")->isHidden());
    EXPECT_FALSE(control<QLabel>("lbRange8")->isHidden());
    EXPECT_TRUE(control<QLabel>("lbEmployeesOnly")->isHidden());
}

// The clock page prompts even when its tab is already shown. An empty second answer sends the
// window back to page 0 with Timer1 running, after two prompts in all.
TEST_F(MainWindowTest, ClockPageAsksOnEveryEntry)
{
    start();
    answerPrompt("572");
    clickTab(4);
    EXPECT_EQ(form->currentPage(), 4);
    // Before any reply the year display reads 2000.
    EXPECT_EQ(control<QLCDNumber>("ssRTCYear")->intValue(), 2000);
    answerPrompt("");
    clickTab(4); // the tab already shown
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_EQ(dialogs.dialogNames.size(), 2);
    EXPECT_FALSE(passwordDlg->CancelBtnState());
    EXPECT_TRUE(comps->Timer1->isActive());
}

// Two entries with sending enabled each add the instruction text once, and the entry turns sending
// off and says so in the first status panel.
TEST_F(MainWindowTest, ProfibusPagePreparesOnEveryEntry)
{
    start();
    form->state().ProfiSendEnabled = true;
    clickTab(7);
    clickTab(7);
    // Runs the page's log timer handler directly so the memo is filled without waiting for the
    // timer.
    form->pageProfibus->LogTimerTimer();
    EXPECT_EQ(control<QPlainTextEdit>("MemoProcess")->toPlainText(),
              "Enable/Disable Sending of DP Address\nThen toggle unit power on/off.\n"
              "Enable/Disable Sending of DP Address\nThen toggle unit power on/off.");
    EXPECT_FALSE(form->state().ProfiSendEnabled);
    EXPECT_EQ(form->statusPanel(0), "Sending to Tavro module is Disabled!");
}

// One injected reply sets the connected text, the first LED and hides lComms; two Timer2 ticks
// without a reply in between bring back the not-connected text and turn the listed LEDs off.
TEST_F(MainWindowTest, LinkStateReachesTheWindow)
{
    start();
    port.inject(QByteArray("A030C025") + char(0x04));
    EXPECT_EQ(control<QLabel>("lComStatus")->text(), "Connected!");
    EXPECT_TRUE(control<Led>("CommsLED1")->Active());
    EXPECT_TRUE(control<QLabel>("lComms")->isHidden());
    comps->Timer2Timer();
    comps->Timer2Timer();
    EXPECT_EQ(control<QLabel>("lComStatus")->text(), "Not Connected!");
    for (const char* led : {"CommsLED1", "CommsLED2", "CommsLED4", "CommsLED5", "CommsLED6"})
        EXPECT_FALSE(control<Led>(led)->Active()) << led;

    // A port that went away and came back is told in the status bar.
    emit port.lost();
    EXPECT_EQ(form->statusPanel(0), "Port COM1 lost, trying to reopen it...");
    emit port.reopened();
    EXPECT_EQ(form->statusPanel(0), "Port COM1 reopened.");
}

// Only create() is needed: the test reads shortcuts, action names, a tool tip, the menu and status
// bar objects and the nine tab captions in order.
TEST_F(MainWindowTest, MenuItemsAndShortcuts)
{
    create();
    const std::pair<const char*, const char*> shortcuts[] = {
        {"Open1", "Ctrl+O"}, {"Saveto1", "Ctrl+S"}, {"Print1", "Ctrl+P"}, {"Exit1", "Ctrl+X"}};
    for (const auto& [name, keys] : shortcuts) {
        ASSERT_NE(action(name), nullptr) << name;
        // toString gives the portable text, such as Ctrl+O, that the table holds.
        EXPECT_EQ(action(name)->shortcut().toString(), keys);
    }
    for (const char* name : {"PrintSetup1",
                             "ComPortsetings1",
                             "ChaingePasswords1",
                             "CompanyProfile1",
                             "MultiDownload1",
                             "ViewDatabase1",
                             "SiteToolMode1",
                             "NewWindow1",
                             "Tile1",
                             "Hide1",
                             "Show1",
                             "Calibration1",
                             "DPAddress1",
                             "Faults1",
                             "RealTimeClock1",
                             "Loging1",
                             "Intro1",
                             "Contents1",
                             "Index1",
                             "HowtoUseHelp1",
                             "About1",
                             "WITHelp",
                             "btOpen",
                             "btSave",
                             "btPrint",
                             "tbTx"})
        EXPECT_NE(action(name), nullptr) << name;
    EXPECT_EQ(action("btOpen")->toolTip(), "Open Data Base");
    EXPECT_NE(form->findChild<QObject*>("MainMenu1"), nullptr);
    EXPECT_NE(form->findChild<QObject*>("StatusBar1"), nullptr);
    const QStringList captions = {"Actual", "Settings", "Calibration",     "Faults",         "RTC",
                                  "Log",    "I/O Map",  "Profibus Module", "Firmware Update"};
    ASSERT_EQ(form->TabbedNotebook1->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form->TabbedNotebook1->tabText(i), captions[i]);
}

TEST_F(MainWindowTest, ResetButtonOnTheActualPageSendsTheResetCommand)
{
    start();
    // Drops whatever start-up sent so that only the click's bytes are counted.
    port.writes.clear();
    QPushButton* reset = control<QPushButton>("Button1");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), "Reset");
    QTest::mouseClick(reset, Qt::LeftButton);
    ASSERT_EQ(port.writes.size(), 1);
    // One click sends exactly one write holding the single character $.
    EXPECT_EQ(port.writes.front(), QByteArray("$"));

    // With the port closed nothing is sent and nothing is shown.
    port.close();
    // Counts the boxes already shown so the check is that the click adds none.
    const qsizetype messages = dialogs.messages.size();
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(port.writes.size(), 1);
    EXPECT_EQ(dialogs.messages.size(), messages);
}
