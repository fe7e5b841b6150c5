// The database window: list, record pane, navigator, status texts, editing, placement and the
// download preselection, on a real database file in a temporary program folder.
#include "common/size_limit.h"
#include "dbform_harness.h"
#include "print_texts.h"
#include "save_db2.h"

#include "link/comps.h"
#include "ui/password_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace records;

namespace {

// Every stamp falls in one month, so a larger day gives a later record, and the newest-first list
// shows it on an earlier row.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, 0, 250));
}

// Everything used here but not declared here, such as db, form, dialogs and dlOptions, comes from
// DbFormHarness, the only base besides the gtest fixture.
struct DbFormWindow : ::testing::Test, DbFormHarness {
    // Three records; the newest ("Pump C") first in the default list.
    qint64 a = 0, b = 0, c = 0;
    // The rowids returned by insert are kept in a, b and c so that tests can read a record back
    // with ZK_DB1.record after the window has changed it.
    void addThree()
    {
        // Closing at the end leaves the window to open the file itself when shown; the first test
        // checks that ZK_DB1 is open after show().
        a = insert(at(1, 9), QStringLiteral("00001111"), QStringLiteral("Pump A"));
        b = insert(at(2, 9), QStringLiteral("00002222"), QStringLiteral("Fan B"));
        c = insert(at(3, 9), QStringLiteral("00003333"), QStringLiteral("Pump C"));
        db->CloseDB();
    }
    // 600 records a minute apart, more than the list reads at a time.
    void addSixHundred()
    {
        // The stamps run from 00:00 to 09:59 on day 1 and the serial is the index, so row r of the
        // newest-first list holds serial 599 - r; for example, row 299 holds serial "300".
        db->OpenDB();
        {
            // All 600 inserts go in one transaction; the inner block ends the guard after commit
            // and before CloseDB.
            RelayDatabase::Transaction t(db->ZK_DB1);
            for (int i = 0; i < 600; ++i)
                db->ZK_DB1.insert(recordValues(at(1, 0).addSecs(60 * i), QString::number(i), {}));
            t.commit();
        }
        db->CloseDB();
    }
    void show()
    {
        db->show();
        // Lets the events queued by show() run, so the list, pane and status bar are filled before
        // the assertions read them.
        QApplication::processEvents();
    }
    void nav(TdbForm2::NavButton button)
    {
        // A real mouse click goes through the button's clicked signal, so a disabled button does
        // nothing, just as it would for a user.
        QTest::mouseClick(db->navButton[button], Qt::LeftButton);
    }
    QString pane(const char* name) const { return dbControl<QLineEdit>(name)->text(); }
    QString gridText(int row, const char* field) const
    {
        const QAbstractItemModel* m = db->DBGrid1->model();
        // The field's position is turned into the list model's column through
        // RecordList::columnOf, and the cell's display text is read from there.
        return m->index(row, RecordList::columnOf(indexOf(QLatin1String(field)))).data().toString();
    }
};

TEST_F(DbFormWindow, ShowsTheListNewestFirstWithTheRecordPaneAndStatus)
{
    addThree();
    show();
    EXPECT_EQ(db->windowTitle(), QStringLiteral("VO Zedez r10 Database"));
    EXPECT_TRUE(db->ZK_DB1.isOpen());
    ASSERT_EQ(db->Query1->recordCount(), 3);
    EXPECT_EQ(gridText(0, "R_Desc"), QStringLiteral("Pump C"));
    EXPECT_EQ(gridText(2, "R_Desc"), QStringLiteral("Pump A"));
    EXPECT_EQ(pane("EditR_SerNo"), QStringLiteral("00003333"));
    EXPECT_EQ(pane("DBEdit14"), QStringLiteral("Pump C"));
    // On show the status uses the page form; the navigator buttons switch it to "Record n of m".
    EXPECT_EQ(db->statusText(), QStringLiteral("Page 1 of 3"));

    // Three columns with their titles; the rest hidden.
    int shown = 0;
    // Counts the visible grid columns; every other column of the model must be hidden.
    for (int col = 0; col < db->DBGrid1->model()->columnCount(); ++col)
        shown += db->DBGrid1->isColumnHidden(col) ? 0 : 1;
    EXPECT_EQ(shown, 3);
    const int descColumn = RecordList::columnOf(indexOf(QStringLiteral("R_Desc")));
    EXPECT_EQ(db->DBGrid1->model()->headerData(descColumn, Qt::Horizontal).toString(),
              QStringLiteral("Description"));
    EXPECT_EQ(db->DBGrid1->columnWidth(descColumn), 117);

    // Navigator buttons give the record form; a grid click the page form.
    nav(TdbForm2::nbNext);
    // nbNext moves from the newest record, "Pump C", to the next row, "Fan B", so the status reads
    // "Record 2 of 3".
    EXPECT_EQ(pane("DBEdit14"), QStringLiteral("Fan B"));
    EXPECT_EQ(db->statusText(), QStringLiteral("Record 2 of 3"));
    nav(TdbForm2::nbLast);
    EXPECT_EQ(pane("DBEdit14"), QStringLiteral("Pump A"));
    // On the last row the Next button is disabled.
    EXPECT_FALSE(db->navButton[TdbForm2::nbNext]->isEnabled());
    nav(TdbForm2::nbFirst);
    EXPECT_EQ(db->statusText(), QStringLiteral("Record 1 of 3"));
    // Clicks the centre of the description cell on row 1. Selecting in the grid brings back the
    // "Page" form of the status.
    const QRect cell = db->DBGrid1->visualRect(db->DBGrid1->model()->index(1, descColumn));
    QTest::mouseClick(db->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(pane("DBEdit14"), QStringLiteral("Fan B"));
    EXPECT_EQ(db->statusText(), QStringLiteral("Page 2 of 3"));
}

TEST_F(DbFormWindow, RecordPaneHasTheFiveHeadings)
{
    show();
    QStringList headings;
    // Group boxes with no title are skipped, and the list is sorted so that the order of
    // findChildren does not matter.
    for (const QGroupBox* group : db->findChild<QWidget*>("RecordPane")->findChildren<QGroupBox*>())
        if (!group->title().isEmpty())
            headings << group->title();
    headings.sort();
    EXPECT_EQ(headings, QStringList({"Callabration Values", "I/O Map for R2", "I/O Map for R3",
                                     "Last Fault Values", "Settings Values"}));
}

TEST_F(DbFormWindow, ControlsShowTheStoredKinds)
{
    db->OpenDB();
    QVariantList v = recordValues(at(4, 8), QStringLiteral("12345678"), QStringLiteral("x"));
    v[indexOf(QStringLiteral("S_LineVoltage"))] = QStringLiteral("380");
    v[indexOf(QStringLiteral("S_MinLoadResetDelay"))] = QStringLiteral("5min");
    v[indexOf(QStringLiteral("C_I_RedFactor"))] = QStringLiteral("1.04999995231628");
    // recordValues can return fewer than PositionalFieldCount values. The list is padded with null
    // values before the later fields are set, because QList::operator[] needs an index that
    // exists.
    while (v.size() < PositionalFieldCount)
        v << QVariant();
    // A bool true and the text "TRUE" must both show as ticked, as checked below for DBCheckBox33
    // and DBCheckBox6.
    v[indexOf(QStringLiteral("S_AutoManualSwitch"))] = true;
    v[indexOf(QStringLiteral("IO_R2_0101"))] = QStringLiteral("TRUE");
    v[indexOf(QStringLiteral("IO_R3_OL"))] = true;
    db->ZK_DB1.insert(v);
    db->CloseDB();
    show();

    EXPECT_EQ(db->DBlbLineVoltSet->currentItem()->text(), QStringLiteral("380"));
    // The stored text "5min" picks row 2 of the delay list.
    EXPECT_EQ(db->DBlbMinLdRstDly->currentRow(), 2);
    EXPECT_EQ(pane("DBEdI_red"), QStringLiteral("1.04999995231628"));
    EXPECT_TRUE(dbControl<QCheckBox>("DBCheckBox33")->isChecked());
    EXPECT_FALSE(dbControl<QCheckBox>("DBCheckBox34")->isChecked());
    EXPECT_TRUE(dbControl<QCheckBox>("DBCheckBox6")->isChecked()); // IO_R2_0101
    EXPECT_FALSE(dbControl<QCheckBox>("DBCheckBox22")->isChecked());
    EXPECT_TRUE(dbControl<QCheckBox>("R3_A4")->isChecked());
    // Nothing was stored for the module serial, so DBEdit13 stays empty.
    EXPECT_TRUE(pane("DBEdit13").isEmpty());
}

TEST_F(DbFormWindow, TypedUserFieldsArePostedByPostOrByMoving)
{
    addThree();
    show();
    auto* module = dbControl<QLineEdit>("DBEdit13");
    // The module serial is a user field and can be typed in; the record serial shown in
    // EditR_SerNo is read-only.
    EXPECT_FALSE(module->isReadOnly());
    EXPECT_TRUE(dbControl<QLineEdit>("EditR_SerNo")->isReadOnly());
    QTest::keyClicks(module, QStringLiteral("MOD-77"));
    // Typing alone puts the window into edit mode and enables Post.
    EXPECT_TRUE(db->editing());
    EXPECT_TRUE(db->navButton[TdbForm2::nbPost]->isEnabled());
    nav(TdbForm2::nbPost);
    EXPECT_FALSE(db->editing());
    // c is the newest record, the one current after show(), so the typed value lands there.
    EXPECT_EQ(db->ZK_DB1.record(c).text(QStringLiteral("R_ModuleSerialNr")),
              QStringLiteral("MOD-77"));
    EXPECT_EQ(pane("DBEdit13"), QStringLiteral("MOD-77")); // still on the posted record

    // Moving to another record posts the typed description first.
    QTest::keyClick(dbControl<QLineEdit>("DBEdit14"), Qt::Key_End);
    QTest::keyClicks(dbControl<QLineEdit>("DBEdit14"), QStringLiteral(" 2"));
    nav(TdbForm2::nbNext);
    EXPECT_EQ(db->ZK_DB1.record(c).text(QStringLiteral("R_Desc")), QStringLiteral("Pump C 2"));
    EXPECT_EQ(pane("DBEdit14"), QStringLiteral("Fan B"));

    // Cancel drops a change.
    QTest::keyClicks(dbControl<QLineEdit>("DBEdit19"), QStringLiteral("zzz"));
    // After Cancel the pane shows the stored value again, and record b keeps an empty
    // R_AdditionalSubNr.
    nav(TdbForm2::nbCancel);
    EXPECT_TRUE(pane("DBEdit19").isEmpty());
    EXPECT_TRUE(db->ZK_DB1.record(b).text(QStringLiteral("R_AdditionalSubNr")).isEmpty());
}

TEST_F(DbFormWindow, PostStaysOnItsRecordBeyondTheFirstFetchedRows)
{
    addSixHundred();
    show();
    // Row 299 lies past the first block of rows the list reads. After the post re-reads the list,
    // the window must find the same rowid again and not a row inside that first block.
    db->Query1->setCurrentRow(299); // the list reads 256 rows at a time
    const qint64 posted = db->Query1->current().rowid;
    QTest::keyClicks(dbControl<QLineEdit>("DBEdit13"), QStringLiteral("MOD-300"));
    nav(TdbForm2::nbPost);
    EXPECT_EQ(db->ZK_DB1.record(posted).text(QStringLiteral("R_ModuleSerialNr")), "MOD-300");
    EXPECT_EQ(db->Query1->current().rowid, posted);
    // Row 299 shows as "Record 300 of 600" and holds serial 599 - 299 = 300.
    EXPECT_EQ(db->statusText(), QStringLiteral("Record 300 of 600"));
    EXPECT_EQ(pane("EditR_SerNo"), QStringLiteral("300"));
}

TEST_F(DbFormWindow, DeleteAsksFirst)
{
    addThree();
    show();
    // dialogs.answers queues the reply to the next question; with No the record stays.
    dialogs.answers = {suite::Button::No};
    nav(TdbForm2::nbDelete);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(db->Query1->recordCount(), 3);

    dialogs.answers = {suite::Button::Yes};
    nav(TdbForm2::nbDelete);
    EXPECT_EQ(db->Query1->recordCount(), 2);
    // A rowid of -1 is what record() gives for a record that is no longer in the table.
    EXPECT_EQ(db->ZK_DB1.record(c).rowid, -1);
    // Deleting the top record makes "Fan B" row 0, so the status reads "Record 1 of 2".
    EXPECT_EQ(pane("DBEdit14"), QStringLiteral("Fan B"));
    EXPECT_EQ(db->statusText(), QStringLiteral("Record 1 of 2"));
}

// Another program (a second ZkFront on the same file) deletes the record shown, or deletes it
// and saves a new one that SQLite gives the freed rowid: a post or delete in this window then
// stores nothing, says so and shows the list afresh.
TEST_F(DbFormWindow, PostOrDeleteOfARecordAnotherProgramReplacedOrDeletedStoresNothing)
{
    struct Case {
        bool replaced; // else only deleted
        bool post;     // else delete
    };
    // Each combination of replaced or only deleted, with post or delete, is run once on the same
    // file.
    const Case cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    addThree();
    // A second connection on the same database file stands for the other program.
    RelayDatabase other(QStringLiteral("other_program"));
    other.open(db->databaseFile(), RelayDatabase::OpenMode::ExistingOnly);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.replaced ? "replaced" : "deleted") +
                     (k.post ? ", post" : ", delete"));
        show();
        ASSERT_EQ(pane("DBEdit14"), QStringLiteral("Pump C"));
        const qint64 shown = db->Query1->current().rowid;
        if (k.post)
            QTest::keyClicks(dbControl<QLineEdit>("DBEdit13"), QStringLiteral("MOD-77"));

        // The shown record is removed through the other connection while this window still holds
        // it.
        ASSERT_TRUE(other.removeAsRead(other.record(shown)));
        qint64 others = -1;
        if (k.replaced) {
            others = other.insert(recordValues(at(4, 9), QStringLiteral("00004444"),
                                               QStringLiteral("Other program's")));
            // c had the largest rowid, so the other program's new record gets the same rowid. The
            // window must not take that record for its own.
            ASSERT_EQ(others, shown);
        }
        dialogs.messages.clear();
        // Only the delete asks a question; in the post cases the queued Yes is never taken.
        dialogs.answers = {suite::Button::Yes}; // the delete's question
        nav(k.post ? TdbForm2::nbPost : TdbForm2::nbDelete);

        EXPECT_EQ(dialogs.messages,
                  (k.post ? QStringList{TdbForm2::PostRefusedText}
                          : QStringList{"Delete record?", TdbForm2::DeleteRefusedText}));
        EXPECT_FALSE(db->editing());
        // A replaced record leaves three rows in the re-read list, a deleted one two. Either way
        // the first row becomes current.
        EXPECT_EQ(db->Query1->recordCount(), k.replaced ? 3 : 2);
        EXPECT_EQ(db->statusText(), QStringLiteral("Record 1 of %1").arg(k.replaced ? 3 : 2));
        EXPECT_EQ(pane("DBEdit14"),
                  k.replaced ? QStringLiteral("Other program's") : QStringLiteral("Fan B"));
        if (k.replaced) {
            const RelayRecord kept = db->ZK_DB1.record(others);
            EXPECT_EQ(kept.text(QStringLiteral("R_Desc")), QStringLiteral("Other program's"));
            EXPECT_TRUE(kept.text(QStringLiteral("R_ModuleSerialNr")).isEmpty());
        }
        // Every record is checked to have an empty module serial, so the "MOD-77" typed in the
        // post cases was stored nowhere.
        db->ZK_DB1.forEach({}, [](const RelayRecord& r) {
            EXPECT_TRUE(r.text(QStringLiteral("R_ModuleSerialNr")).isEmpty());
            return true;
        });
        // Closing the window also closes its database.
        db->reject();

        // The same three records again for the next case.
        db->OpenDB();
        // Removes the other program's record if there is one, and stores "Pump C" again; c takes
        // its new rowid so the next case starts from three records.
        if (k.replaced)
            db->ZK_DB1.removeAsRead(db->ZK_DB1.record(others));
        c = insert(at(3, 9), QStringLiteral("00003333"), QStringLiteral("Pump C"));
        db->CloseDB();
    }
}

// Another program stored the Latin-1 bytes of "Müller" in the shown record's type, which no
// one changes afterwards: a post and a delete in this window act on it without a word, and the
// post leaves those bytes as they are.
TEST_F(DbFormWindow, PostAndDeleteOfARecordWhoseTextIsNotUtf8)
{
    addThree();
    RelayDatabase other(QStringLiteral("other_program"));
    other.open(db->databaseFile(), RelayDatabase::OpenMode::ExistingOnly);
    QSqlQuery latin1(other.connection());
    // The UPDATE casts a blob literal to TEXT, so the column holds these raw bytes rather than
    // text converted by Qt.
    latin1.prepare("UPDATE Relay10 SET R_Type = CAST(x'4dfc6c6c6572' AS TEXT) WHERE rowid = ?");
    latin1.addBindValue(c);
    ASSERT_TRUE(latin1.exec());
    show();
    ASSERT_EQ(db->Query1->current().rowid, c);

    QTest::keyClicks(dbControl<QLineEdit>("DBEdit13"), QStringLiteral("MOD-77"));
    nav(TdbForm2::nbPost);
    // Any message the window showed is printed if the expectation fails.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << qPrintable(dialogs.messages.join(u'\n'));
    EXPECT_EQ(other.record(c).text(QStringLiteral("R_ModuleSerialNr")), "MOD-77");
    QSqlQuery bytes(other.connection());
    // hex() reads the stored bytes back unchanged, so the comparison does not depend on how Qt
    // decodes the text.
    ASSERT_TRUE(bytes.exec("SELECT hex(R_Type) FROM Relay10 WHERE rowid = " + QString::number(c)) &&
                bytes.next());
    EXPECT_EQ(bytes.value(0).toString(), "4DFC6C6C6572");
    // finish() ends the statement on the other connection before the window deletes the row.
    bytes.finish();

    dialogs.answers = {suite::Button::Yes};
    nav(TdbForm2::nbDelete);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(other.record(c).rowid, -1);
    EXPECT_EQ(db->Query1->recordCount(), 2);
}

TEST_F(DbFormWindow, StatusPanelIsAsWideAsItsText)
{
    addSixHundred();
    QFont large = db->StatusBar1->font();
    // Doubles the status bar's font so the text is wider than the panel would be by default.
    large.setPointSizeF(QFontInfo(large).pointSizeF() * 2);
    db->StatusBar1->setFont(large);
    show();
    // From row 299, Next goes to row 300, which the status shows as "Record 301 of 600".
    db->Query1->setCurrentRow(299);
    nav(TdbForm2::nbNext);
    QApplication::processEvents();
    const auto* panel = dbControl<QLabel>("StatusPanel1");
    ASSERT_EQ(panel->text(), QStringLiteral("Record 301 of 600"));
    // The panel's content area must be at least as wide as the text in the enlarged font.
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
    EXPECT_GE(panel->width(), 100);
}

TEST_F(DbFormWindow, UnpostedChangeIsAskedAboutOnClose)
{
    struct Case {
        suite::Button answer;
        bool closes;
        QString stored;
    };
    // Cancel keeps the window open and editing; No closes it and drops the change; Yes closes it
    // and stores "N1".
    const Case cases[] = {{suite::Button::Cancel, false, QString()},
                          {suite::Button::No, true, QString()},
                          {suite::Button::Yes, true, QStringLiteral("N1")}};
    addThree();
    for (const Case& k : cases) {
        show();
        QTest::keyClicks(dbControl<QLineEdit>("DBEdit15"), QStringLiteral("N1"));
        dialogs.messages.clear();
        dialogs.answers = {k.answer};
        // Closing with an unposted change asks the question first.
        db->reject();
        EXPECT_EQ(dialogs.messages,
                  QStringList{QStringLiteral("Post the changes made to this record?")});
        EXPECT_EQ(db->isVisible(), !k.closes);
        if (!k.closes) {
            EXPECT_TRUE(db->editing());
            // The change is cancelled so that the second reject closes without asking.
            db->cancelEdit();
            db->reject();
        }
        // The database is reopened only to read the stored field, since closing the window closed
        // it.
        db->OpenDB();
        EXPECT_EQ(db->ZK_DB1.record(c).text(QStringLiteral("R_Req_YZTNr")), k.stored);
        db->CloseDB();
    }
}

TEST_F(DbFormWindow, CloseEndsTheDatabaseAndTheDownloadTimerAndStartsThePoll)
{
    createComps();
    show();
    // Timer1 is stopped and TxTimer started so that the checks below show that closing changes
    // both.
    comps->Timer1->stop();
    db->TxTimer->start();
    db->reject();
    EXPECT_FALSE(db->ZK_DB1.isOpen());
    EXPECT_FALSE(db->Query1->isActive());
    EXPECT_FALSE(db->TxTimer->isActive());
    EXPECT_TRUE(comps->Timer1->isActive());
}

TEST_F(DbFormWindow, RefusedValueIsShownAndNothingIsStored)
{
    addThree();
    show();
    // Unlocking calibration makes DBEdI_red editable; "abc" then replaces its text.
    db->unlockCalibration();
    auto* red = dbControl<QLineEdit>("DBEdI_red");
    red->selectAll();
    QTest::keyClicks(red, QStringLiteral("abc"));
    QTest::keyClicks(dbControl<QLineEdit>("DBEdit13"), QStringLiteral("M"));
    nav(TdbForm2::nbPost);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The refusal names both the field and the value it refused.
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("C_I_RedFactor")));
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("abc")));
    EXPECT_TRUE(db->editing());
    // Neither the refused value nor the module serial typed with it is stored; C_I_RedFactor keeps
    // its stored "0".
    EXPECT_EQ(db->ZK_DB1.record(c).text(QStringLiteral("C_I_RedFactor")), QStringLiteral("0"));
    EXPECT_TRUE(db->ZK_DB1.record(c).text(QStringLiteral("R_ModuleSerialNr")).isEmpty());
    // Moving on is refused too, once per attempt: the change is not lost.
    nav(TdbForm2::nbNext);
    // Next stays on row 0 and adds one message; a grid click below does the same.
    EXPECT_EQ(db->Query1->currentRow(), 0);
    EXPECT_EQ(dialogs.messages.size(), 2);
    const QRect row2 = db->DBGrid1->visualRect(
        db->DBGrid1->model()->index(2, RecordList::columnOf(indexOf(QStringLiteral("R_Desc")))));
    QTest::mouseClick(db->DBGrid1->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(db->Query1->currentRow(), 0);
    EXPECT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(red->text(), QStringLiteral("abc"));
    // Cancels the change so the window does not ask about it later.
    db->cancelEdit();
}

TEST_F(DbFormWindow, CalibrationUnlockThroughThePrompt)
{
    // The prompt is built from the form's fixed codes and handed to the window, which shows it on
    // a double-click.
    zkfront::TCalPassword prompt(form->fixedCodes());
    db->setCalibrationPrompt(&prompt);
    show();
    static constexpr const char* Editable[] = {"DBEdRelMod", "DBEdI_red",   "DBEdI_White",
                                               "DBEdI_Blue", "DBEdEL_grad", "DBEdV_Fact",
                                               "DBEdRTD_Ref"};
    for (const char* name : Editable)
        EXPECT_TRUE(dbControl<QLineEdit>(name)->isReadOnly()) << name;
    // The calibration download box stays hidden while calibration is locked.
    EXPECT_FALSE(dlOptions->cbCalDL->isVisibleTo(dlOptions.get()));

    // A double-click on the calibration heading asks for the code.
    dialogs.dialogs.push_back([](QDialog& d) {
        auto& p = static_cast<zkfront::TCalPassword&>(d);
        p.EdEntPsw->setText(QStringLiteral("dmiv"));
        p.Button1Click();
        return p.result();
    });
    QTest::mouseDClick(dbControl<QWidget>("gbCalibration"), Qt::LeftButton);
    // dialogNames records the name of each dialog that was shown; here only the prompt.
    EXPECT_EQ(dialogs.dialogNames, QStringList{QStringLiteral("CalPassword")});
    for (const char* name : Editable)
        EXPECT_FALSE(dbControl<QLineEdit>(name)->isReadOnly()) << name;
    // DBEdSoftRev stays read-only even after unlocking.
    EXPECT_TRUE(dbControl<QLineEdit>("DBEdSoftRev")->isReadOnly());
    for (const char* name : {"LabelCal1", "LabelCal3", "LabelCal8"})
        EXPECT_TRUE(dbControl<QLabel>(name)->styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(dlOptions->cbCalDL->isVisibleTo(dlOptions.get()));
    // Unlocking also shows the calibration download box and ticks it.
    EXPECT_TRUE(dlOptions->cbCalDL->isChecked());
}

TEST_F(DbFormWindow, DownloadPreselectionAndSiteToolMode)
{
    // No key: the boxes stay as they are.
    dlOptions->cbIOmDL->setChecked(true);
    show();
    db->reject();
    // With no DLOptions values stored, showing and closing leave the boxes as they were.
    EXPECT_TRUE(dlOptions->cbIOmDL->isChecked());
    EXPECT_FALSE(dlOptions->cbSetDL->isChecked());

    // The key's values that are present; a missing one leaves its box.
    auto reg = registry();
    // rSet = 1 ticks the settings box and rIOm = 0 unticks the I/O map box. With no value for the
    // fault box, it keeps its unticked state.
    reg->setValue(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/DLOptions/rSet"), 1);
    reg->setValue(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/DLOptions/rIOm"), 0);
    reg->sync();
    // Site Tool Mode shows the serial and calibration boxes when the window is shown.
    form->SiteToolMode1->setChecked(true);
    show();
    EXPECT_TRUE(dlOptions->cbSetDL->isChecked());
    EXPECT_FALSE(dlOptions->cbIOmDL->isChecked());
    EXPECT_FALSE(dlOptions->cbLFCDL->isChecked());
    EXPECT_TRUE(dlOptions->cbSerDL->isVisibleTo(dlOptions.get()));
    EXPECT_TRUE(dlOptions->cbCalDL->isVisibleTo(dlOptions.get()));
    db->reject();
}

TEST_F(DbFormWindow, ToolButtonsCallTheirEntriesAndOptionsShowsTheDialog)
{
    QStringList calls;
    db->tools.exportList = [&] { calls << QStringLiteral("export"); };
    db->tools.downloadTick = [&] { calls << QStringLiteral("tick"); };
    QTest::mouseClick(db->btExpDB, Qt::LeftButton);
    // With a null entry, clicking the preview button calls nothing and adds nothing to calls.
    db->tools.preview = nullptr;
    QTest::mouseClick(db->BtPreview, Qt::LeftButton); // no entry: nothing happens
    // One timer tick calls downloadTick, and the timer runs at 300 ms.
    db->TxTimerTimer();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("export"), QStringLiteral("tick")}));
    EXPECT_EQ(db->TxTimer->interval(), 300);

    // Each button shows its dialog; dialogNames keeps the order in which they were shown.
    QTest::mouseClick(db->btDLOptions, Qt::LeftButton);
    QTest::mouseClick(db->bQuery, Qt::LeftButton);
    EXPECT_EQ(dialogs.dialogNames,
              (QStringList{QStringLiteral("fDLOptions"), QStringLiteral("fQuerySetup")}));
}

// ---- placement --------------------------------------------------------------------------

struct DbFormPlacement : DbFormWindow {
    // The second record window whose placement is stored alongside the database window's.
    std::unique_ptr<TSaveDB2> save;

    QVariant stored(const char* name) const
    {
        // Reads one placement value from the database window's group in the registry.
        return registry()->value(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/dbForm/") +
                                 QLatin1String(name));
    }
    QByteArray registryBytes() const
    {
        // The file's raw bytes, for comparing byte for byte; empty when the file cannot be opened.
        QFile f(registry()->fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A session of the record windows from program start to end; `work` shows what it shows.
    void session(const std::function<void()>& work)
    {
        // The window is created only when it is missing, since the fixture may already hold one.
        if (!db)
            createDatabaseWindow();
        // save is built from *db and destroyed before it, which is also the program-end order that
        // stores the placements.
        save = std::make_unique<TSaveDB2>(*form, *db);
        work();
        save.reset();
        destroyDatabaseWindow();
    }
    void placeBoth()
    {
        // Each window is moved while shown and then closed, so its end-of-session placement is
        // known: 40,30 for db and 50,60 for save.
        show();
        db->move(40, 30);
        db->reject();
        save->show();
        save->move(50, 60);
        save->hide();
    }
};

TEST_F(DbFormPlacement, FirstStartKeepsTheDesignSizeAndProgramEndStoresAllFive)
{
    show();
    // With no stored values, the window keeps its designed 926 by 592.
    EXPECT_EQ(db->size(), QSize(926, 592));
    db->move(40, 30);
    db->reject();
    destroyDatabaseWindow();
    // State 0 together with the moved position and the design size are all written when the window
    // is destroyed.
    EXPECT_EQ(stored("WindowState").toInt(), 0);
    EXPECT_EQ(stored("Left").toInt(), 40);
    EXPECT_EQ(stored("Top").toInt(), 30);
    EXPECT_EQ(stored("Width").toInt(), 926);
    EXPECT_EQ(stored("Height").toInt(), 592);
}

TEST_F(DbFormPlacement, MaximisedAtProgramEndWritesOnlyTheState)
{
    auto reg = registry();
    reg->beginGroup(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/dbForm"));
    for (const auto& [key, value] :
         {std::pair{"Top", 11}, {"Left", 12}, {"Width", 800}, {"Height", 560}, {"WindowState", 0}})
        reg->setValue(QLatin1String(key), value);
    reg->endGroup();
    reg->sync();
    show();
    // Left = 12 and Top = 11 give the position (12, 11); Width and Height give the size.
    EXPECT_EQ(db->size(), QSize(800, 560));
    EXPECT_EQ(db->pos(), QPoint(12, 11));
    db->showMaximized();
    QApplication::processEvents();
    db->reject();
    destroyDatabaseWindow();
    // Maximised stores state 2 and keeps the earlier Width and Top rather than the maximised
    // geometry.
    EXPECT_EQ(stored("WindowState").toInt(), 2);
    EXPECT_EQ(stored("Width").toInt(), 800);
    EXPECT_EQ(stored("Top").toInt(), 11);
}

TEST_F(DbFormPlacement, KeyWithOnlySomeValuesAppliesThoseItHas)
{
    auto reg = registry();
    reg->setValue(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/dbForm/WindowState"), 2);
    reg->sync();
    show();
    // WindowState 2 alone maximises the window; the missing values change nothing.
    EXPECT_TRUE(db->isMaximized());
    db->reject();
}

// A window that a session never shows stores nothing at its end: the next session opens it where
// the user left it.
TEST_F(DbFormPlacement, SessionThatNeverShowsTheWindowsKeepsTheirPlacement)
{
    // The first session places both windows and stores their placement.
    session([this] { placeBoth(); });
    const std::string placed = registryBytes().toStdString();
    // A session that shows neither window must leave the registry file unchanged byte for byte.
    session([] {});
    EXPECT_EQ(registryBytes().toStdString(), placed);
    // A later session reopens both windows where the first one left them.
    session([this] {
        show();
        EXPECT_EQ(db->pos(), QPoint(40, 30));
        db->reject();
        save->show();
        EXPECT_EQ(save->pos(), QPoint(50, 60));
        save->hide();
    });
}

// A full disk or a file-size limit keeps the stored placements byte for byte; the failure is
// told once, in a posted box, though both windows fail to store. The limits: the earlier file
// cannot be copied; the new file, two bytes longer for the database window, is cut.
TEST_F(DbFormPlacement, RegistryUnderSizeLimitIsToldOnceAndKept)
{
    // Threadsafe death tests run the child in a freshly started copy of the test program, not a
    // plain fork of a process that runs Qt.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto reg = registry();
    for (const auto& [key, value] :
         {std::pair{"Top", 1}, {"Left", 2}, {"Width", 800}, {"Height", 560}, {"WindowState", 0}})
        reg->setValue(QStringLiteral("SOFTWARE/Brantis/ZK Dir10 for Windows/dbForm/") +
                          QLatin1String(key),
                      value);
    // Other settings, so that the limit leaves room for what the test prints.
    for (int i = 0; i < 20; ++i)
        reg->setValue(QStringLiteral("Other/Setting%1").arg(i), QStringLiteral("some value"));
    reg->sync();
    // The earlier bytes that must survive, and the store path that endSessionAt turns into a link.
    const QByteArray earlier = registryBytes();
    const QString store = reg->fileName();
    // The file is removed so that QFile::link can put a link at its path.
    ASSERT_TRUE(QFile::remove(store));
    // Placed before the limit, which the database would meet too; program end under it.
    save = std::make_unique<TSaveDB2>(*form, *db);
    placeBoth();
    // Links the store to the given path, ends the session and processes events so the posted box
    // appears. It returns the joined messages, or nothing if none were shown.
    const auto endSessionAt = [&](const QString& path) -> std::optional<QString> {
        QFile::link(path, store);
        save.reset();
        destroyDatabaseWindow();
        QApplication::processEvents();
        if (dialogs.messages.isEmpty())
            return std::nullopt;
        return dialogs.messages.join(u'\n');
    };
    // The limits are one byte below and one byte above the earlier size. Each child must exit with
    // code 0 and print the cut-file reason as the regular expression gives it.
    for (const qsizetype limit : {earlier.size() - 1, earlier.size() + 1})
        EXPECT_EXIT(suite::test::reportedWriteUnderSizeLimit(QStringLiteral("Registry.ini"), limit,
                                                             endSessionAt, earlier),
                    ::testing::ExitedWithCode(0),
                    "reason: Cannot write the file \"[^\"]*/Registry.ini\"\\.\nFile too large\n$")
            << limit;
}

} // namespace
