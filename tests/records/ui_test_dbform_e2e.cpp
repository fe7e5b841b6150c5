// End to end: ZkFront's main window on the relay simulator, "Save to" stores what the pages
// show, and "View Database" lists that record first with the same values in the record pane.
#include "db_form.h"
#include "qt_serial_link.h"
#include "query_setup.h"
#include "save_db2.h"
#include "ui/page_actual.h"
#include "ui/page_iomap.h"
#include "ui/port_dialogs.h"
#include "window_harness.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace records;

namespace {

// Combines a gtest fixture with WindowHarness, which provides form, comps, dialogs and the window
// set-up calls. The unique_ptr members are reset explicitly in TearDown so their order is
// controlled.
struct DatabaseEndToEnd : ::testing::Test, zkfront::WindowHarness {
    zkfront::SimulatorProcess sim;
    suite::QtSerialLink port;
    QTemporaryDir registryDir;
    std::unique_ptr<zkfront::TfDLOptions> dlOptions;
    std::unique_ptr<TfQuerySetup> querySetup;
    std::unique_ptr<TdbForm2> db;
    std::unique_ptr<TSaveDB2> save;

    void SetUp() override
    {
        ASSERT_TRUE(zkfront::SimulatorProcess::built()) << "relay simulator not built";
        ASSERT_TRUE(sim.start({}));
        // The simulator's pseudo-terminal path is written into the ini as the ComPort, so the
        // form's start-up opens the simulator instead of real hardware.
        ASSERT_TRUE(sim.pty.startsWith("/dev/")) << sim.pty.constData();
        ASSERT_NO_FATAL_FAILURE(writeIni("[ComPort]\r\nPort=" + sim.pty + "\r\n"));
        // User-scope QSettings are redirected into a temporary directory, so the test neither
        // reads nor changes the user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registryDir.path());

        // The windows in start-up order, wired as start-up wires them.
        createForm(port);
        dlOptions = std::make_unique<zkfront::TfDLOptions>(form->iniFile());
        querySetup = std::make_unique<TfQuerySetup>();
        // db needs the form and dlOptions, and save needs both form and db, so they are created in
        // this order. Each is registered in form->Windows before startUp so the menu actions can
        // reach it.
        db = std::make_unique<TdbForm2>(form.get(), dlOptions.get());
        db->setQuerySetup(querySetup.get());
        form->Windows.dbForm2 = db.get();
        save = std::make_unique<TSaveDB2>(*form, *db);
        form->Windows.SaveDB2 = save.get();
        createComps();
        form->startUp();
        // If the port failed to open, the dialog messages collected by the harness are printed to
        // explain why.
        ASSERT_TRUE(port.isOpen()) << dialogs.messages.join(u'\n').toStdString();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse of creation: save refers to db, and db refers to dlOptions,
        // so these go first. The window, the port and the simulator are closed after them.
        save.reset();
        db.reset();
        querySetup.reset();
        dlOptions.reset();
        closeWindow();
        port.close();
        sim.quit();
    }
    // Polls done() every 20 ms and lets events run through qWait, up to ms. done() is checked once
    // more at the end, so a condition met exactly at the deadline still counts.
    bool waitFor(const std::function<bool()>& done, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }
};

TEST_F(DatabaseEndToEnd, SavedRelayIsListedFirstWithTheSameValues)
{
    auto& state = form->state();
    auto* serial = form->pageActual->ActualRP13;
    // Waits until the simulator has delivered the serial, a maximum load of 100 and a first fault
    // text, so the save below stores reported values and not blanks.
    ASSERT_TRUE(waitFor([&] {
        return serial->text() == QLatin1String("00012345") &&
               state.Settings.MaxLoadSetting() == QLatin1String("100") &&
               !state.Faults.FaultText(1).isEmpty();
    })) << serial->text().toStdString();
    // The I/O-map page shows the relay's map once it has reported it.
    form->showPage(6);
    // Calls the same tab-change handler a user's click would trigger after switching the page.
    form->TabbedNotebook1Click();
    ASSERT_TRUE(waitFor([&] { return form->pageIOMap->Control_D->currentIndex() == 1; }));
    form->showPage(0);
    form->TabbedNotebook1Click();

    // "Save to": the values as the window shows them at the moment of the save.
    QString shownSerial, shownMaxLoad, shownFault1, shownR2Timer, shownControl;
    bool shownR2Map0 = false;
    // The harness runs the queued callback in place of the modal dialog. It records what the
    // window shows at that moment, types a description, and lets Return accept the dialog, whose
    // result it returns.
    dialogs.dialogs.push_back([&](QDialog& d) {
        auto& dialog = static_cast<TSaveDB2&>(d);
        d.show();
        shownSerial = serial->text();
        shownMaxLoad = state.Settings.MaxLoadSetting();
        shownFault1 = state.Faults.FaultText(1);
        shownR2Timer = form->GetR2Timer();
        shownControl = form->pageIOMap->Control_D->currentText();
        shownR2Map0 = form->pageIOMap->cbR2[0]->isChecked();
        QTest::keyClicks(dialog.EdR_Desc, QStringLiteral("E2E Pump"));
        QTest::keyClick(dialog.EdR_Desc, Qt::Key_Return);
        return d.result();
    });
    form->findChild<QAction*>("Saveto1")->trigger();
    // An empty message list means the save raised no error box.
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();

    // "View Database": that record first, its values in the pane.
    QStringList pane;
    int count = -1;
    // processEvents lets the list load and fill the pane before the fields are read. The dialog is
    // then rejected so the menu action returns.
    dialogs.dialogs.push_back([&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        count = db->Query1->recordCount();
        for (const char* name :
             {"DBEdit14", "EditR_SerNo", "DBEdit1", "DBEdit25", "DBEdit37", "Cntrl_D"})
            pane << db->findChild<QLineEdit*>(name)->text();
        pane << (db->findChild<QCheckBox*>("DBCheckBox1")->isChecked() ? QStringLiteral("ticked")
                                                                       : QStringLiteral("clear"));
        d.reject();
        return int(QDialog::Rejected);
    });
    form->findChild<QAction*>("ViewDatabase1")->trigger();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pane,
              (QStringList{QStringLiteral("E2E Pump"), shownSerial, shownMaxLoad, shownFault1,
                           shownR2Timer, shownControl,
                           shownR2Map0 ? QStringLiteral("ticked") : QStringLiteral("clear")}));
    // Checking the serial against a literal ensures the pane comparison cannot pass on two empty
    // strings.
    EXPECT_EQ(shownSerial, QStringLiteral("00012345"));
    // Closing the window starts the poll again.
    EXPECT_TRUE(comps->Timer1->isActive());
    // Rejecting the database window is expected to close its connection.
    EXPECT_FALSE(db->ZK_DB1.isOpen());
}

} // namespace
