// The main window's help calls (F1 by the focused control or the highlighted menu item, the
// trip LEDs' double-click) and the clock displays that entering the clock page writes.
#include "fake_serial_link.h"
#include "ui/help.h"
#include "ui/led.h"
#include "ui/page_actual.h"
#include "ui/page_rtc.h"
#include "window_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using namespace zkfront;

namespace {

// Records each help URL's fragment in `opened` in place of opening it, so the tests compare topic
// numbers; the fake link keeps the window off any real port.
struct WindowHelpTest : ::testing::Test, WindowHarness {
    suite::FakeSerialLink port;
    QStringList opened; // fragments of the help pages opened

    WindowHelpTest()
    {
        QDir(dir.path()).mkdir(QStringLiteral("ZK9Help"));
        help::setOpener([this](const QUrl& url) { opened << url.fragment(); });
    }
    ~WindowHelpTest() override
    {
        // The opener captures `this`, so it is cleared before the fixture's members are destroyed.
        help::setOpener(nullptr);
        closeWindow();
    }

    // F1 with `name` focused, on the page that holds it.
    void pressF1On(const char* name, int page)
    {
        // The page holding the control is shown first, because a widget on a hidden page cannot
        // take focus and F1 would reach some other widget.
        form->showPage(page);
        auto* widget = control<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name;
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_F1);
    }
};

} // namespace

TEST_F(WindowHelpTest, F1OpensTheContextOfTheFocusedControl)
{
    start(port);
    // The window must be active for setFocus and the key clicks below to reach the chosen control.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct {
        const char* control;
        int page;
        QStringList expected;
    } cases[] = {
        {"ActualRS1", 0, {"2000"}},     {"ActualRS6", 0, {"2000"}},
        {"ActualRP1", 0, {}}, // no context of its own: nothing opens
        {"ebSetting3", 1, {"2000"}},    {"ebSetting6", 1, {"2000"}},
        {"cbSettingBit0", 1, {"2000"}}, {"cbSettingEBit1", 1, {"2000"}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an empty expected list shows that nothing opened for that
        // control.
        opened.clear();
        pressF1On(c.control, c.page);
        EXPECT_EQ(opened, c.expected) << c.control;
    }
}

TEST_F(WindowHelpTest, F1OnTheHighlightedContentsItem)
{
    start(port);
    auto* menu = control<QMenu>("Help1");
    ASSERT_NE(menu, nullptr);
    menu->popup(form->mapToGlobal(QPoint(10, 10)));
    // F1 on Contents1 should open topic "15"; F1 on About1 should open nothing, so a single entry
    // proves that only the highlighted item counts.
    menu->setActiveAction(control<QAction>("Contents1"));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(menu, &f1);
    menu->setActiveAction(control<QAction>("About1"));
    QApplication::sendEvent(menu, &f1);
    menu->hide();
    EXPECT_EQ(opened, QStringList{"15"});
}

TEST_F(WindowHelpTest, DoubleClickOnEveryTripLedOpensItsTopic)
{
    start(port);
    const QList<Led*> leds = form->pageActual->findChildren<Led*>();
    int tripLeds = 0;
    // Every LED on the actual page is double-clicked: names starting "LedTrip" open "99999" and
    // the rest open nothing; the count of 15 catches LEDs that were renamed or dropped.
    for (Led* led : leds) {
        const bool trip = led->objectName().startsWith(QLatin1StringView("LedTrip"));
        tripLeds += trip;
        opened.clear();
        QTest::mouseDClick(led, Qt::LeftButton);
        EXPECT_EQ(opened, trip ? QStringList{"99999"} : QStringList{})
            << led->objectName().toStdString();
    }
    EXPECT_EQ(tripLeds, 15);
}

TEST_F(WindowHelpTest, ClockPageEntryShowsLeadingZeros)
{
    start(port);
    TzkRTC& rtc = form->state().RTC;
    rtc.Decode('q', '0', '0', '7'); // month 7
    rtc.Decode('p', '0', '0', '3'); // day 3
    // A two-digit year of 7 should show as "2007".
    rtc.Decode('r', '0', '0', '7'); // year 7
    comps->Timer5->stop();          // only the page entry writes the displays here
    // Answers the access-code prompt that entering the clock page raises.
    answerPrompt("572");
    form->RealTimeClock1Click();
    ASSERT_EQ(form->currentPage(), 4);
    const struct {
        const char* name;
        const char* text;
    } shown[] = {{"ssRTCYear", "2007"}, {"ssRTCMonth", "07"}, {"ssRTCDay", "03"}};
    for (const auto& s : shown) {
        auto* lcd = control<QLCDNumber>(s.name);
        // QLCDNumber has no text getter, so the display is grabbed before and after writing the
        // expected text; the images match only if the page entry already showed that text.
        const QImage entered = lcd->grab().toImage();
        lcd->display(QString::fromLatin1(s.text));
        EXPECT_EQ(entered, lcd->grab().toImage()) << s.name;
    }
}
