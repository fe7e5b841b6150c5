// ZkFront's writes against the relay simulator on a pseudo-terminal: the real main window on a
// real serial port, driven through its controls, with the dialogs answered by script. The
// simulator logs every message it takes ("rx ..." on its standard error).
#include "clock.h"
#include "logic/relay_commands.h"
#include "qt_serial_link.h"
#include "ui/page_faults.h"
#include "ui/page_iomap.h"
#include "ui/page_rtc.h"
#include "ui/page_settings.h"
#include "window_harness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <functional>
#include <memory>

using namespace zkfront;

namespace {

struct WritesEndToEnd : ::testing::Test, WindowHarness {
    SimulatorProcess sim;
    QByteArray& simLog = sim.log;
    suite::QtSerialLink port;

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(SimulatorProcess::program()))
            << "relay simulator not built: " << SimulatorProcess::program().toStdString();
        ASSERT_TRUE(sim.start({QStringLiteral("--log")}));
        const QByteArray pty = sim.pty;
        ASSERT_TRUE(pty.startsWith("/dev/")) << pty.constData();

        ASSERT_NO_FATAL_FAILURE(writeIni("[ComPort]\r\nPort=" + pty + "\r\n"));
        suite::Clock::set(QDateTime(QDate(2024, 3, 15), QTime(14, 7, 30)));

        start(port);
        ASSERT_TRUE(port.isOpen()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    }

    void TearDown() override
    {
        closeWindow();
        port.close();
        sim.quit();
        suite::Clock::set({});
    }

    // Runs the event loop until `done` holds or `ms` pass; the log is collected meanwhile.
    bool waitFor(const std::function<bool()>& done, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QTest::qWait(20);
            sim.collectLog();
        }
        sim.collectLog();
        return done();
    }
    bool simSaw(const QByteArray& line)
    {
        return waitFor([&] { return simLog.contains("rx " + line + "\n"); });
    }
    bool shown(const QString& message)
    {
        return waitFor([&] { return dialogs.messages.contains(message); });
    }

    void enterPage(int page)
    {
        form->showPage(page);
        form->TabbedNotebook1Click();
    }
};

} // namespace

TEST_F(WritesEndToEnd, SettingIsWrittenAcknowledgedAndShownAtTheNextEntry)
{
    MainState& state = form->state();
    // The simulator's maximum load is 100 % until written.
    ASSERT_TRUE(waitFor([&] { return state.Settings.MaxLoadSetting() == QLatin1String("100"); }));
    enterPage(1);
    auto* maxLoad = control<QLineEdit>("ebSetting1");
    ASSERT_EQ(maxLoad->text(), QStringLiteral("100"));

    // Arrow keys move a list's selection and write nothing.
    auto* voltage = control<QComboBox>("ebSetting2");
    const int item = voltage->currentIndex();
    QTest::keyClick(voltage, Qt::Key_Down);
    EXPECT_NE(voltage->currentIndex(), item);
    // A value out of range is refused before any question.
    maxLoad->setText(QStringLiteral("101"));
    QTest::keyClick(maxLoad, Qt::Key_Return);
    EXPECT_EQ(dialogs.messages.value(0), QString::fromLatin1(OutOfRangeMessage));

    dialogs.answers = {suite::Button::Yes};
    maxLoad->setText(QStringLiteral("80"));
    QTest::keyClick(maxLoad, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs.messages.value(1), QString::fromLatin1(TransmitQuestion));
    ASSERT_TRUE(simSaw("B080")) << simLog.constData();
    EXPECT_EQ(state.LastCommand, QStringLiteral("B080"));
    // With the poll stopped on this page, the ACK shows once the resend is answered.
    EXPECT_TRUE(waitFor([&] { return !comps->Timer8->isActive(); }, 10000));
    EXPECT_TRUE(state.AckReceived);
    EXPECT_FALSE(simLog.contains("rx P")) << "an arrow key wrote the list";

    // Elsewhere the poll reads the settings again; page 1 shows them at its next entry.
    enterPage(0);
    ASSERT_TRUE(waitFor([&] { return state.Settings.MaxLoadSetting() == QLatin1String("80"); }));
    enterPage(1);
    EXPECT_EQ(maxLoad->text(), QStringLiteral("80"));
}

TEST_F(WritesEndToEnd, CounterIsReadBackAndConfirmed)
{
    enterPage(3);
    // Each counter's caption stands in the row of its "Change" button.
    auto* faults = control<PageFaultsWidget>("PageFaults");
    const char* captions[] = {"Running hour counter", "Trip faults counter", "Start up counter"};
    for (int k = 1; k <= 3; ++k) {
        int row = -1, column = -1, span = 0;
        faults->countersGrid->getItemPosition(faults->countersGrid->indexOf(faults->FaultB[k]),
                                              &row, &column, &span, &span);
        auto* caption =
            qobject_cast<QLabel*>(faults->countersGrid->itemAtPosition(row, 0)->widget());
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), QLatin1String(captions[k - 1]));
    }
    answerPrompt(QStringLiteral("572"));
    QTest::mouseClick(control<QPushButton>("FaultB1"), Qt::LeftButton);
    auto* panel = control<QWidget>("RHCntrPanel");
    ASSERT_FALSE(panel->isHidden());
    auto* edit = control<QLineEdit>("tbRHCntr");
    edit->setText(QStringLiteral("300"));
    QTest::mouseClick(control<QPushButton>("FaultBSend1"), Qt::LeftButton);
    EXPECT_TRUE(panel->isHidden());
    // The check compares with the value sent, whatever the edit holds meanwhile.
    edit->setText(QStringLiteral("x"));
    ASSERT_TRUE(simSaw("e001044")) << simLog.constData();
    ASSERT_TRUE(shown(QStringLiteral("Run Hour Counter Updated!")));
    EXPECT_FALSE(comps->Timer6->isActive());
    EXPECT_EQ(form->state().Faults.RunHours(), QStringLiteral("300"));
}

TEST_F(WritesEndToEnd, IOMapIsSentAndConfirmedByTheNextReport)
{
    enterPage(6);
    auto* inService = control<QComboBox>("Control_D");
    // The simulator's map: relay 2 on combination 0, relay 3 on 1, 12 s and 5 s, in service.
    ASSERT_TRUE(waitFor([&] { return inService->currentIndex() == 1; }));
    EXPECT_TRUE(control<QCheckBox>("cbR2_0")->isChecked());
    EXPECT_EQ(control<QSlider>("iSlider1")->value(), 12);

    // Focus on a map box stops the poll, so no report overwrites the edit.
    auto* box = control<QCheckBox>("cbR2_5");
    form->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(comps->Timer1->isActive());
    box->setChecked(true);
    control<QSlider>("iSlider2")->setValue(125);
    inService->setCurrentIndex(3);

    QAction* tx = control<QAction>("tbTx");
    ASSERT_TRUE(tx->isEnabled());
    tx->trigger();
    EXPECT_TRUE(comps->Timer1->isActive());
    const QByteArray frame = ">000240009196000033000002003";
    ASSERT_TRUE(simSaw(frame)) << simLog.constData();
    ASSERT_TRUE(shown(QStringLiteral("I/O Map Downloaded!")));
    EXPECT_EQ(form->state().IOMapSent, QString::fromLatin1(frame));
    // The record keeps the timers as "h:nn:ss".
    EXPECT_TRUE(form->GetR2Timer().startsWith(QLatin1Char('0')))
        << form->GetR2Timer().toStdString();
    EXPECT_TRUE(form->GetR2Timer().endsWith(QStringLiteral("12")));
    EXPECT_TRUE(form->GetR3Timer().endsWith(QStringLiteral("05")));
}

TEST_F(WritesEndToEnd, ClockFaultRecordAndResetReachTheRelay)
{
    answerPrompt(QStringLiteral("572"));
    enterPage(4);
    QTest::mouseClick(control<QPushButton>("TxRTCBtn"), Qt::LeftButton);
    ASSERT_TRUE(simSaw("r036q003p021o020n007")) << simLog.constData();
    EXPECT_TRUE(dialogs.messages.contains(QString::fromLatin1(SystemClockSetMessage)));

    control<QRadioButton>("rbRTCOption2")->setChecked(true);
    const char* fields[5][2] = {
        {"tbRTCy", "25"}, {"tbRTCm", "12"}, {"tbRTCd", "31"}, {"tbRTCh", "0"}, {"tbRTCmin", "5"}};
    for (const auto& f : fields)
        control<QLineEdit>(f[0])->setText(QLatin1StringView(f[1]));
    QTest::mouseClick(control<QPushButton>("TxRTCBtn"), Qt::LeftButton);
    ASSERT_TRUE(simSaw("r037q018p049o000n005")) << simLog.constData();

    enterPage(3);
    answerPrompt(QStringLiteral("quorvak"));
    dialogs.answers = {suite::Button::Yes};
    QTest::mouseClick(control<QPushButton>("FaultB4"), Qt::LeftButton);
    ASSERT_TRUE(simSaw("%")) << simLog.constData();

    resetRelay(*comps);
    EXPECT_TRUE(simSaw("$"));
}

TEST_F(WritesEndToEnd, ExtendedOptionWarningAndTypingLimit)
{
    enterPage(6);
    auto* r2 = control<QComboBox>("Control_D_R2");
    ASSERT_TRUE(waitFor([&] { return r2->currentIndex() == 0; })); // relay 2 has a map
    // "Trip" answered with Cancel: back on "None", boxes unchanged and enabled.
    dialogs.answers = {suite::Button::Cancel};
    r2->setCurrentIndex(2);
    emit r2->activated(2);
    EXPECT_EQ(dialogs.messages.last(),
              QStringLiteral("Relay 2's I/O Map will be cleared with Extended selections!"));
    EXPECT_EQ(r2->currentIndex(), 0);
    EXPECT_TRUE(control<QCheckBox>("cbR2_0")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cbR2_0")->isEnabled());
    // OK: the map and the timer are cleared and disabled.
    comps->Timer1->stop(); // no report may refill the editor meanwhile
    dialogs.answers = {suite::Button::Ok};
    r2->setCurrentIndex(2);
    emit r2->activated(2);
    EXPECT_EQ(r2->currentIndex(), 2);
    EXPECT_FALSE(control<QCheckBox>("cbR2_0")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("cbR2_0")->isEnabled());
    EXPECT_EQ(control<QSlider>("iSlider1")->value(), 0);
    EXPECT_FALSE(control<QSlider>("iSlider1")->isEnabled());

    // Maximum lengths stop typing but not the text the page fills in.
    enterPage(1);
    auto* curve = control<QLineEdit>("ebSetting3");
    curve->setText(QStringLiteral("0000"));
    EXPECT_EQ(curve->text(), QStringLiteral("0000"));
    curve->clear();
    QTest::keyClicks(curve, QStringLiteral("123"));
    EXPECT_EQ(curve->text(), QStringLiteral("12"));
}
