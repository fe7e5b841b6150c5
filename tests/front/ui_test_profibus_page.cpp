// Page 7 against the relay simulator's fieldbus module over a pseudo-terminal: the answer to
// the module's address request, the labels, the alternating module requests and the serial
// write after the unlock.
#include "fake_serial_link.h"
#include "paths.h"
#include "qt_serial_link.h"
#include "scripted_dialogs.h"
#include "ui/page_profibus.h"
#include "window_harness.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace zkfront;

namespace {

void stopTimers(TComps& comps)
{
    for (QTimer* t : {comps.Timer1, comps.Timer2, comps.Timer3, comps.Timer4, comps.Timer5,
                      comps.Timer6, comps.Timer7, comps.Timer8})
        t->stop();
}

// The main window with its link engine and the fieldbus access prompt, its port on the
// simulator's pty, showing page 7. Every timer is stopped: the test ticks Timer3 itself.
struct ProfibusOnSimulator : ::testing::Test, WindowHarness {
    SimulatorProcess sim;
    QByteArray& simLog = sim.log; // the simulator's "rx ..." lines so far
    suite::QtSerialLink port;
    std::unique_ptr<TProfiPassword> profiPassword;
    PageProfibusWidget* page = nullptr;

    void SetUp() override
    {
        if (!SimulatorProcess::built())
            GTEST_SKIP() << "relay simulator not built: "
                         << SimulatorProcess::program().toStdString();
        ASSERT_TRUE(sim.start({QStringLiteral("--log")}));
        if (sim.pty.isEmpty()) {
            const QByteArray err = sim.collectLog();
            if (err.contains("pty"))
                GTEST_SKIP() << "no pseudo-terminal here: " << err.constData();
            FAIL() << "no device line; stderr: " << err.constData();
        }
        const QByteArray device = sim.pty;

        ASSERT_NO_FATAL_FAILURE(writeIni("[ComPort]\nPort=" + device + "\n"));

        createForm(port);
        createComps();
        profiPassword = std::make_unique<TProfiPassword>(form->fixedCodes());
        form->setProfiPassword(profiPassword.get());
        stopTimers(*comps);
        form->startUp();
        ASSERT_TRUE(port.isOpen()) << dialogs.messages.join(" | ").toStdString();
        form->showPage(7);
        form->TabbedNotebook1Click();
        stopTimers(*comps);
        page = form->pageProfibus;
    }

    void TearDown() override
    {
        comps.reset();
        profiPassword.reset();
        closeWindow();
        sim.quit();
    }

    void command(const char* line) { ASSERT_TRUE(sim.send(line)); }
    // Waits until the simulator has logged `line` `times` times in all.
    bool logged(const QByteArray& line, int times = 1, int ms = 3000)
    {
        return QTest::qWaitFor(
            [&] {
                sim.collectLog();
                return simLog.count(line + "\n") >= times;
            },
            ms);
    }
    QStringList memo() const
    {
        page->LogTimerTimer();
        return page->MemoProcess->toPlainText().split(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(ProfibusOnSimulator, AnswerCarriesBit7OnlyWhileSendingIsEnabled)
{
    page->SpinEdit1->setValue(5);
    command("module-request");
    ASSERT_TRUE(logged("rx @005<EOT>")) << simLog.constData();
    EXPECT_EQ(memo().mid(2), QStringList{"Request for DP Address received!"});

    QTest::mouseClick(page->btSendEn, Qt::LeftButton);
    EXPECT_EQ(page->btSendEn->text(), "Sending Enabled");
    EXPECT_EQ(form->statusPanel(0), "Sending to Tavro module is Enabled!");
    command("module-request");
    ASSERT_TRUE(logged("rx @133<EOT>")) << simLog.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo().size() == 6; }, 2000));
    EXPECT_EQ(memo().mid(3), (QStringList{"Then toggle unit power on/off.",
                                          "Request for DP Address received!", "DP Address send."}));

    // The module now reports the flagged address; the page shows the address alone.
    port.write("^");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lbProfiAdr->text() == "5"; }, 3000));
    EXPECT_EQ(memo().last(), "Current Address updated.");
    EXPECT_TRUE(form->state().DP.IsNew());

    // Switched off again, the highest address goes out unflagged.
    QTest::mouseClick(page->btSendEn, Qt::LeftButton);
    EXPECT_EQ(form->statusPanel(0), "Sending to Tavro module is Disabled!");
    page->SpinEdit1->setValue(126);
    command("module-request");
    ASSERT_TRUE(logged("rx @126<EOT>")) << simLog.constData();
}

TEST_F(ProfibusOnSimulator, RevisionAndSerialRequestsAlternateOnPage7Only)
{
    EXPECT_EQ(page->lbModRev->text(), "None");
    EXPECT_EQ(page->lbModSerial->text(), "None");
    EXPECT_EQ(comps->Timer3->interval(), 1000);
    comps->Timer3Timer();
    ASSERT_TRUE(logged("rx }")) << simLog.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lbModSerial->text() == "000012345"; }, 3000));
    comps->Timer3Timer();
    ASSERT_TRUE(logged("rx {")) << simLog.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lbModRev->text() == "0210"; }, 3000));
    comps->Timer3Timer();
    ASSERT_TRUE(logged("rx }", 2));

    // Away from page 7 the tick asks the module nothing.
    form->showPage(0);
    form->TabbedNotebook1Click();
    stopTimers(*comps);
    comps->Timer3Timer();
    comps->Timer3Timer();
    port.write("*"); // a marker: its reply line comes after anything the ticks sent
    ASSERT_TRUE(logged("rx *"));
    EXPECT_EQ(simLog.count("rx {\n"), 1);
    EXPECT_EQ(simLog.count("rx }\n"), 2);
}

TEST_F(ProfibusOnSimulator, SerialWriteAfterUnlock)
{
    comps->SendRevisionNext = false;
    comps->Timer3Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lbModSerial->text() == "000012345"; }, 3000));

    // A wrong code leaves the edit hidden; the fieldbus code shows it with the number.
    const auto answer = [this](const QString& code) {
        dialogs.dialogs.push_back([code](QDialog& d) {
            auto& prompt = static_cast<TProfiPassword&>(d);
            prompt.EdEntPsw->setText(code);
            prompt.Button1Click();
            if (prompt.result() != QDialog::Accepted)
                prompt.Button2Click();
            return prompt.result();
        });
    };
    answer("wrong");
    QTest::mouseDClick(page->lbProfiMSerial, Qt::LeftButton);
    EXPECT_TRUE(page->edProfiSerial->isHidden());
    answer("hylok");
    QTest::mouseDClick(page->lbProfiMSerial, Qt::LeftButton);
    EXPECT_EQ(dialogs.dialogNames, (QStringList{"ProfiPassword", "ProfiPassword"}));
    ASSERT_FALSE(page->edProfiSerial->isHidden());
    ASSERT_FALSE(page->btProfiSend->isHidden());
    EXPECT_EQ(page->edProfiSerial->text(), "000012345");

    // A command character is refused before anything is sent; the edit stays open.
    page->edProfiSerial->setText("12*45");
    QTest::mouseClick(page->btProfiSend, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(page->edProfiSerial->isHidden());

    page->edProfiSerial->setText("987654321");
    QTest::mouseClick(page->btProfiSend, Qt::LeftButton);
    ASSERT_TRUE(logged("rx ]987654321<EOT>")) << simLog.constData();
    EXPECT_FALSE(simLog.contains("rx ]12")) << simLog.constData();
    EXPECT_TRUE(page->edProfiSerial->isHidden());
    EXPECT_TRUE(page->btProfiSend->isHidden());

    // The label changes only when the module next reports the number.
    EXPECT_EQ(page->lbModSerial->text(), "000012345");
    comps->SendRevisionNext = false;
    comps->Timer3Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->lbModSerial->text() == "987654321"; }, 3000));
}

// Without an open port the request is logged and nothing is answered; replies are shown as
// they come, and the answer is given whatever page is shown.
TEST(ProfibusPage, ClosedPortAndOtherPages)
{
    suite::FakeSerialLink port;
    WindowHarness h;
    h.createForm(port);
    h.createComps();
    stopTimers(*h.comps);
    PageProfibusWidget* page = h.form->pageProfibus;
    const auto memo = [page] {
        page->LogTimerTimer();
        return page->MemoProcess->toPlainText();
    };
    page->SpinEdit1->setValue(5);
    page->btSendEnClick();

    port.inject("^abc");
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_EQ(memo(), "Then toggle unit power on/off.\nRequest for DP Address received!");

    port.open();
    h.form->showPage(0);
    port.inject("^abc{12AB");
    EXPECT_EQ(port.written(), QByteArray("@133\x04"));
    EXPECT_EQ(page->lbModRev->text(), "12AB");
    EXPECT_TRUE(memo().endsWith("DP Address send."));

    // A failed write is told once the delivery has returned, and not logged as sent.
    port.failWrites = true;
    port.inject("^abc");
    EXPECT_TRUE(h.dialogs.messages.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].startsWith("Unable to write to com port"));
    EXPECT_TRUE(memo().endsWith("Request for DP Address received!"));

    // "Send" with the edit emptied writes "]" and EOT alone.
    port.failWrites = false;
    page->edProfiSerial->clear();
    page->btProfiSendClick();
    EXPECT_EQ(port.writes.last(), QByteArray("]\x04"));
}

// A module that repeats its request at line speed: the log takes its lines in batches and
// keeps only its newest lines.
TEST(ProfibusPage, LogTakesItsLinesInBatchesAndKeepsTheLastThousand)
{
    suite::FakeSerialLink port;
    WindowHarness h;
    h.createForm(port);
    h.createComps();
    stopTimers(*h.comps);
    PageProfibusWidget* page = h.form->pageProfibus;
    QPlainTextEdit* memo = page->MemoProcess;

    port.inject("^abc");
    port.inject("^abc");
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(page->LogTimer->isActive());
    EXPECT_EQ(page->LogTimer->interval(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !memo->toPlainText().isEmpty(); }, 2000));
    EXPECT_EQ(memo->toPlainText(),
              "Request for DP Address received!\nRequest for DP Address received!");

    for (int i = 0; i < 700; ++i)
        port.inject("^abc@133");
    page->LogTimerTimer();
    EXPECT_EQ(memo->blockCount(), PageProfibusWidget::MemoLines);
    EXPECT_EQ(PageProfibusWidget::MemoLines, 1000);
    const QStringList lines = memo->toPlainText().split('\n');
    EXPECT_EQ(lines.first(), "Request for DP Address received!");
    EXPECT_EQ(lines.last(), "Current Address updated.");
}

// On a stuck line every answer fails. The box is not opened inside the delivery, so the link
// keeps delivering the module's requests while it is open, and their failures do not stack
// boxes on top of it.
TEST(ProfibusPage, WriteErrorsOnAStuckLineShowOneBoxAtATime)
{
    struct ModalDialogs : suite::Dialogs {
        suite::FakeSerialLink* port = nullptr;
        int shown = 0;
        int depth = 0;
        int deepest = 0;
        suite::Button message(const QString&, suite::Icon, const QList<suite::Button>&,
                              const QString&, std::optional<suite::Button>) override
        {
            ++shown;
            deepest = qMax(deepest, ++depth);
            // The next requests, arriving while the box runs the event loop.
            for (int i = 0; i < 4; ++i) {
                port->inject("^abc");
                QCoreApplication::processEvents();
            }
            --depth;
            return suite::Button::Ok;
        }
        int exec(QDialog&) override { return 0; }
    } dialogs;
    suite::FakeSerialLink port;
    WindowHarness h;
    suite::Dialogs::install(&dialogs);
    dialogs.port = &port;
    h.createForm(port);
    h.createComps();
    stopTimers(*h.comps);
    port.open();
    port.failWrites = true;

    port.inject("^abc");
    EXPECT_EQ(dialogs.shown, 0); // not inside the delivery
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.deepest, 1);
    port.inject("^abc"); // once the box is closed, the next failure is told again
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown, 2);
    suite::Dialogs::install(&h.dialogs);
}
