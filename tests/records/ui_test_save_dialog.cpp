// "Save Current Values" on the main window: Enter or "Ok" stores the shown values as a new
// record, "Cansel" and Esc store nothing, and a refused save keeps the dialog and its text.
#include "dbform_harness.h"
#include "print_texts.h"

#include "clock.h"
#include "save_db2.h"
#include "ui/page_actual.h"
#include "ui/page_iomap.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace records;

namespace {

// Each test gets a fresh save dialog bound to the harness's main window and database form, with
// the clock pinned so the stored timestamp can be compared exactly.
struct SaveDialog : ::testing::Test, DbFormHarness {
    std::unique_ptr<TSaveDB2> save;

    void SetUp() override
    {
        // The dialog is wired into the main window's Windows slots so that triggering the window's
        // save action reaches this instance and this database form.
        save = std::make_unique<TSaveDB2>(*form, *db);
        form->Windows.SaveDB2 = save.get();
        form->Windows.dbForm2 = db.get();
        // The pinned time carries 5 ms so the stored text must show milliseconds: 09:15:00 plus 5
        // ms reads back as "09:15:00.005".
        suite::Clock::set(QDateTime(QDate(2024, 8, 2), QTime(9, 15, 0, 5)));
    }
    void TearDown() override
    {
        // The dialog is destroyed before the clock is cleared, so anything it does on destruction
        // still sees the pinned time.
        save.reset();
        suite::Clock::set({});
    }
    // Opens the dialog from the main window's "Save to"; `act` works the shown dialog.
    void saveTo(const std::function<void(TSaveDB2&)>& act)
    {
        // The handler is queued before the action fires so it is in place when the dialog opens.
        // It shows the dialog, lets `act` drive it, then reports the dialog's result and hides it.
        // The cast requires that the dialog opened by the save action is the TSaveDB2.
        dialogs.dialogs.push_back([act](QDialog& d) {
            d.show();
            act(static_cast<TSaveDB2&>(d));
            const int result = d.result();
            d.hide();
            return result;
        });
        form->findChild<QAction*>("btSave")->trigger();
    }
    QList<RelayRecord> stored()
    {
        // A second connection with its own name reads the file, so the check sees only what was
        // written to disk and not what the form's own connection holds. The callback returns true
        // to keep going through every record.
        RelayDatabase reader(QStringLiteral("save_dialog_reader"));
        reader.open(db->databaseFile());
        QList<RelayRecord> out;
        reader.forEach(RecordQuery{}, [&](const RelayRecord& r) {
            out << r;
            return true;
        });
        return out;
    }
};

TEST_F(SaveDialog, EnterInTheDescriptionSavesTheShownValuesAndCloses)
{
    EXPECT_EQ(save->windowTitle(), QStringLiteral("Save Current Values"));
    EXPECT_EQ(save->Button2->text(), QStringLiteral("Cansel"));
    // The serial number and one I/O checkbox are set on the main window's pages. The test then
    // checks that they reach the stored record as R_SerNo and the IO_R2 fields.
    form->pageActual->ActualRP13->setText(QStringLiteral("00077001"));
    form->pageIOMap->cbR2[5]->setChecked(true);
    bool visibleAfter = true;
    saveTo([&](TSaveDB2& d) {
        QTest::keyClicks(d.EdR_Desc, QStringLiteral("Pump"));
        QTest::keyClick(d.EdR_Desc, Qt::Key_Return);
        // The dialog is still inside the handler here, so this records whether Enter alone closed
        // it.
        visibleAfter = d.isVisible();
    });
    EXPECT_FALSE(visibleAfter);
    EXPECT_FALSE(db->ZK_DB1.isOpen()); // the save closes what it opened
    const auto records = stored();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text(QStringLiteral("R_Desc")), QStringLiteral("Pump"));
    EXPECT_EQ(records[0].text(QStringLiteral("R_SerNo")), QStringLiteral("00077001"));
    EXPECT_EQ(records[0].text(QStringLiteral("R_LastUpdate")),
              QStringLiteral("2024-08-02 09:15:00.005"));
    // Checkbox index 5 is stored as IO_R2_0101 = "True", while its unchecked neighbour IO_R2_0100
    // stays "False".
    EXPECT_EQ(records[0].text(QStringLiteral("IO_R2_0101")), QStringLiteral("True"));
    EXPECT_EQ(records[0].text(QStringLiteral("IO_R2_0100")), QStringLiteral("False"));

    // "Ok" a second time with the kept description: two records, the newer first in the list.
    saveTo([](TSaveDB2& d) {
        EXPECT_EQ(d.EdR_Desc->text(), QStringLiteral("Pump"));
        d.EdR_Desc->setText(QStringLiteral("Pump 2"));
        QTest::mouseClick(d.OKbtn, Qt::LeftButton);
    });
    // The database form lists the records newest first, so the second save is at index 0.
    db->show();
    ASSERT_EQ(db->Query1->recordCount(), 2);
    EXPECT_EQ(db->Query1->at(0).text(QStringLiteral("R_Desc")), QStringLiteral("Pump 2"));
    EXPECT_EQ(db->Query1->at(1).text(QStringLiteral("R_Desc")), QStringLiteral("Pump"));
    db->reject();
}

TEST_F(SaveDialog, CanselAndEscapeStoreNothing)
{
    // Both ways out are tried in one test. Neither may create the database file or raise any
    // message.
    saveTo([](TSaveDB2& d) {
        d.EdR_Desc->setText(QStringLiteral("not this"));
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    });
    saveTo([](TSaveDB2& d) { QTest::keyClick(d.EdR_Desc, Qt::Key_Escape); });
    EXPECT_FALSE(QFile::exists(db->databaseFile()));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SaveDialog, NoToTheNotConnectedQuestionLeavesNoDatabaseFile)
{
    // The save asks first when the main window is not connected. This test depends on starting
    // disconnected.
    ASSERT_FALSE(form->state().Connected);
    dialogs.answers = {suite::Button::No};
    saveTo([](TSaveDB2& d) { QTest::mouseClick(d.OKbtn, Qt::LeftButton); });
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("ZkFront is not connected")));
    EXPECT_FALSE(QFile::exists(db->databaseFile()));
    // Answering No stops the save before even the DataBase folder is created.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("DataBase"))).exists());
}

TEST_F(SaveDialog, AnotherProgramsWriteLockIsSaidPlainly)
{
    RelayDatabase other(QStringLiteral("other_program"));
    // The other connection's open transaction holds the file's write lock while the dialog tries
    // to save.
    other.open(db->databaseFile());
    RelayDatabase::Transaction holding(other);
    // A short busy timeout makes the save give up after about 100 ms rather than wait on the lock.
    db->ZK_DB1.setBusyTimeout(100);
    bool visibleAfter = false;
    saveTo([&](TSaveDB2& d) {
        QTest::mouseClick(d.OKbtn, Qt::LeftButton);
        visibleAfter = d.isVisible();
    });
    EXPECT_TRUE(visibleAfter);
    // The not-connected question, answered Yes, then the refusal.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1], QString(AnotherProgramWritingText));
    // Once the lock is released, the file shows that the refused save left no record behind.
    holding.commit();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SaveDialog, RefusedSaveShowsWhyAndKeepsTheDialogAndItsText)
{
    // The database folder setting names a file: the database cannot be opened.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The relative Path is resolved inside the test folder, so "blocker" names the plain file
    // created above. The database cannot be placed under it.
    writeIni("[DataBase]\r\nPath=blocker\r\n");
    bool visibleAfter = false;
    saveTo([&](TSaveDB2& d) {
        d.EdR_Desc->setText(QStringLiteral("kept"));
        QTest::mouseClick(d.OKbtn, Qt::LeftButton);
        visibleAfter = d.isVisible();
    });
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(save->EdR_Desc->text(), QStringLiteral("kept"));
    // The not-connected question (answered Yes), then why the database did not open.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("blocker")))
        << dialogs.messages[1].toStdString();
}

TEST_F(SaveDialog, DatabaseFolderSettingAndPlacementKey)
{
    // With no setting, the file is DataBase/Relay10.sqlite inside the test folder. An absolute
    // Path setting is used as given.
    EXPECT_EQ(db->databaseFile(),
              QDir(dir.path()).filePath(QStringLiteral("DataBase/Relay10.sqlite")));
    writeIni("[DataBase]\r\nPath=" + dir.filePath(QStringLiteral("elsewhere")).toUtf8() + "\r\n");
    EXPECT_EQ(db->databaseFile(), dir.filePath(QStringLiteral("elsewhere/Relay10.sqlite")));

    save->show();
    save->move(50, 60);
    save->hide();
    // The placement is read only after the dialog is destroyed, so Left, Top and WindowState must
    // be written by then. WindowState 0 matches the normal, unmaximised window moved to 50,60.
    save.reset();
    auto reg = registry();
    reg->beginGroup(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/SaveDBForm"));
    EXPECT_EQ(reg->value(QStringLiteral("Left")).toInt(), 50);
    EXPECT_EQ(reg->value(QStringLiteral("Top")).toInt(), 60);
    EXPECT_EQ(reg->value(QStringLiteral("WindowState")).toInt(), 0);
}

} // namespace
