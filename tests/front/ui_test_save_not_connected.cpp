// "Save to" while no relay answers: the save asks first, naming when the values were read;
// connected, it stores at once.
#include "clock.h"
#include "db_form.h"
#include "fake_serial_link.h"
#include "query_setup.h"
#include "save_db2.h"
#include "ui/page_actual.h"
#include "ui/port_dialogs.h"
#include "window_harness.h"

#include "reply_fixture.h"

#include <QAction>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// Fixture: the full window on a fake link, with a download options dialog, the record form and the
// "Save to" dialog wired into the window's Windows table.
struct SaveNotConnected : ::testing::Test, WindowHarness {
    QTemporaryDir registryDir;
    suite::FakeSerialLink port;
    std::unique_ptr<TfDLOptions> dlOptions;
    std::unique_ptr<records::TdbForm2> db;
    std::unique_ptr<records::TSaveDB2> save;

    void SetUp() override
    {
        // User-scope QSettings are redirected into a temporary folder for the test's lifetime.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registryDir.path());
        create(port);
        // With these timers stopped, the watchdog only ticks when a test calls Timer2Timer.
        for (QTimer* t : {comps->Timer1, comps->Timer2, comps->Timer3, comps->Timer4, comps->Timer5,
                          comps->Timer6})
            t->stop();
        port.open();
        // The record form needs the options dialog and the save dialog needs the record form, so
        // they are built in this order and destroyed in reverse in TearDown.
        dlOptions = std::make_unique<TfDLOptions>(form->iniFile());
        db = std::make_unique<records::TdbForm2>(form.get(), dlOptions.get());
        save = std::make_unique<records::TSaveDB2>(*form, *db);
        form->Windows.SaveDB2 = save.get();
        form->Windows.dbForm2 = db.get();
    }
    void TearDown() override
    {
        save.reset();
        db.reset();
        dlOptions.reset();
        closeWindow();
        // Clears the fixed time set through suite::Clock.
        suite::Clock::set({});
    }

    // The relay's actual values arrive at `time` (on 2 August 2024).
    void actualValuesAt(QTime time)
    {
        // The fixed clock sets the read time that the not-connected question quotes.
        suite::Clock::set(QDateTime(QDate(2024, 8, 2), time));
        port.inject(fixture::reply(fixture::groupFor('*')));
    }
    // Two watchdog ticks without a reply: "Not Connected!".
    void relayFallsSilent()
    {
        comps->Timer2Timer();
        comps->Timer2Timer();
        ASSERT_EQ(form->pageActual->lComStatus->text(), "Not Connected!");
    }
    // "Save to" with "Ok" in the dialog; true when the dialog closed.
    bool saveTo()
    {
        bool closed = false;
        dialogs.dialogs.push_back([&closed](QDialog& d) {
            // Shown first, so that after the OK click visibility tells whether the save closed the
            // dialog. It is hidden afterwards so each call starts from the same state.
            d.show();
            QTest::mouseClick(static_cast<records::TSaveDB2&>(d).OKbtn, Qt::LeftButton);
            closed = !d.isVisible();
            d.hide();
            return d.result();
        });
        form->findChild<QAction*>("Saveto1")->trigger();
        return closed;
    }
    qint64 stored()
    {
        db->OpenDB();
        // An empty RecordQuery counts every stored record.
        const qint64 n = db->ZK_DB1.count(records::RecordQuery{});
        db->CloseDB();
        return n;
    }
};

} // namespace

TEST_F(SaveNotConnected, ConnectedSavesWithoutAsking)
{
    actualValuesAt(QTime(14, 7, 58));
    ASSERT_EQ(form->pageActual->lComStatus->text(), "Connected!");
    EXPECT_TRUE(saveTo());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(stored(), 1);
}

TEST_F(SaveNotConnected, AsksNamingWhenTheValuesWereRead)
{
    actualValuesAt(QTime(14, 7, 58));
    // The clock moves on, yet the question still quotes 14:07:58, the time the values arrived.
    suite::Clock::set(QDateTime(QDate(2024, 8, 2), QTime(14, 9, 30)));
    ASSERT_NO_FATAL_FAILURE(relayFallsSilent());
    const QString question = "ZkFront is not connected: these values were read at 14:07:58. "
                             "Save them anyway?";

    // No: nothing stored, the dialog stays open.
    dialogs.answers.push_back(suite::Button::No);
    EXPECT_FALSE(saveTo());
    EXPECT_EQ(dialogs.messages, QStringList{question});
    EXPECT_EQ(stored(), 0);

    // Yes: stored as a connected save would.
    dialogs.answers.push_back(suite::Button::Yes);
    EXPECT_TRUE(saveTo());
    EXPECT_EQ(dialogs.messages, (QStringList{question, question}));
    EXPECT_EQ(stored(), 1);

    // The relay answers again: no question.
    actualValuesAt(QTime(14, 10, 0));
    EXPECT_TRUE(saveTo());
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(stored(), 2);
}

TEST_F(SaveNotConnected, NothingReadYetIsSaidSo)
{
    ASSERT_NO_FATAL_FAILURE(relayFallsSilent());
    dialogs.answers.push_back(suite::Button::No);
    EXPECT_FALSE(saveTo());
    EXPECT_EQ(dialogs.messages, QStringList{"ZkFront is not connected: no values have been read "
                                            "from the relay. Save them anyway?"});
    EXPECT_EQ(stored(), 0);
}
