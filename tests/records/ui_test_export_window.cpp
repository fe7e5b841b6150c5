// "Export" on the database window as a user drives it: the chooser, the quick export after a
// query, the set-up dialog whose settings govern later quick exports, the wizard, the question
// about letters Windows-1252 lacks, and the failure message.
#include "clock.h"
#include "dbform_harness.h"
#include "export_chooser.h"
#include "export_setup_dialog.h"
#include "export_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace records;

namespace {

const QDate Today(2026, 12, 17);

// Each test gets a fresh database window from DbFormHarness holding five records stamped 08:00 to
// 12:00 on one day: three serial numbers start with "ZK" and two with "AB".
struct ExportWindow : ::testing::Test, DbFormHarness {
    void SetUp() override
    {
        // The pinned clock fixes the quick export's daily file name, so quickFile() can be
        // predicted. TearDown clears the clock again so later tests are not left on this day.
        suite::Clock::set(QDateTime(Today, QTime(9, 30)));
        const QDate d(2024, 5, 10);
        insert(QDateTime(d, QTime(8, 0)), QStringLiteral("ZK100001"), QStringLiteral("Fan"));
        // The description holds a comma, double quotes and a letter outside ASCII, so the quoting
        // and the character set both show in the written file.
        insert(QDateTime(d, QTime(9, 0)), QStringLiteral("ZK100002"),
               QStringLiteral("Pump 3, \"Line\" 2 \u00d8st"));
        insert(QDateTime(d, QTime(10, 0)), QStringLiteral("AB200001"), QStringLiteral("Mill"));
        insert(QDateTime(d, QTime(11, 0)), QStringLiteral("ZK100003"), QStringLiteral("Belt"));
        insert(QDateTime(d, QTime(12, 0)), QStringLiteral("AB200002"), QStringLiteral("Crusher"));
        db->show();
        // Lets the freshly shown window finish its pending work, such as running its list, before
        // the first simulated click.
        QApplication::processEvents();
    }
    void TearDown() override { suite::Clock::set({}); }

    // The chooser's answer: the radio button to pick and then "Go", or "Cancel".
    void choose(QRadioButton* TExportDB::*button)
    {
        // Queues a script for the next dialog the harness opens. The tests push the set-up or
        // wizard script after choose() and rely on them being answered in that order, so choose()
        // has to come before each clickExport().
        dialogs.dialogs.push_back([button](QDialog& d) {
            auto& chooser = dynamic_cast<TExportDB&>(d);
            // The chooser is expected to open with ExportChoice at 0 every time, even when an
            // earlier export in the same test picked another choice.
            EXPECT_EQ(chooser.ExportChoice, 0);
            if (button) {
                (chooser.*button)->setChecked(true);
                QTest::mouseClick(chooser.btGo, Qt::LeftButton);
            } else {
                // A null member pointer stands for Cancel, which is Button1 here. The chooser's
                // current radio button is left as it was.
                QTest::mouseClick(chooser.Button1, Qt::LeftButton);
            }
            // Returns the result the click left on the dialog, so the caller sees the same outcome
            // a real user's click would give.
            return d.result();
        });
    }
    void clickExport() { QTest::mouseClick(db->btExpDB, Qt::LeftButton); }
    void listSerialNumbers(const QString& pattern)
    {
        // "%" acts as the wildcard in these patterns. For example, "ZK%" keeps three of the five
        // records and "AB%" keeps two.
        RecordQuery q;
        q.kind = RecordQuery::Kind::SerialNumber;
        q.pattern = pattern;
        db->Query1->setRecordQuery(q);
    }
    // The quick export names its file from today's date. With the clock pinned to 2026-12-17 that
    // gives Export20261217.txt in the harness directory.
    QString quickFile() const { return dir.filePath(QStringLiteral("Export20261217.txt")); }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // An unopenable file reads as an empty array, so a missing file shows up as failed content
        // checks rather than a crash.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ExportWindow, QuickExportWritesTheQueriedRecordsToTodaysFile)
{
    listSerialNumbers(QStringLiteral("ZK%"));
    ASSERT_EQ(db->Query1->recordCount(), 3);
    choose(&TExportDB::rbQExport);
    clickExport();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    // Lines end in CRLF, so splitting on '\n' leaves a '\r' on each line and an empty last piece.
    // The header, three records and that empty piece make five.
    const QList<QByteArray> lines = read(quickFile()).split('\n');
    ASSERT_EQ(lines.size(), 5) << read(quickFile()).toStdString();
    EXPECT_TRUE(lines[0].startsWith("R_LastUpdate,R_SerNo,R_Type,R_Desc,"));
    EXPECT_TRUE(lines[0].endsWith(",R_AdditionalSubNr\r"));
    // Newest first, as the list shows them; Windows-1252 text; quotes doubled.
    EXPECT_TRUE(lines[1].startsWith("2024/05/10 11:00:00.000,ZK100003,012,Belt,"));
    EXPECT_TRUE(lines[2].startsWith(
        "2024/05/10 09:00:00.000,ZK100002,012,\"Pump 3, \"\"Line\"\" 2 \xd8st\","));
    EXPECT_TRUE(lines[3].startsWith("2024/05/10 08:00:00.000,ZK100001,"));
    // The empty piece after the last '\n' shows the file ends with CRLF.
    EXPECT_EQ(lines[4], QByteArray());

    // A second quick export the same day writes the same file anew.
    listSerialNumbers(QStringLiteral("AB%"));
    // "AB%" gives two records. The header plus two records is three CRLFs, so the earlier
    // five-line contents were replaced, not appended to.
    choose(&TExportDB::rbQExport);
    clickExport();
    EXPECT_EQ(read(quickFile()).count("\r\n"), 3);
    // Only one Export* file exists, so the second export reused the same name rather than making a
    // new one.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Export*")}, QDir::Files).size(), 1);
}

TEST_F(ExportWindow, CancelInTheChooserExportsNothing)
{
    choose(nullptr);
    clickExport();
    // Only the chooser opened: no set-up dialog, wizard or message box followed Cancel.
    EXPECT_EQ(dialogs.dialogNames, QStringList{QStringLiteral("ExportDB")});
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Without QDir::Files the "Export*" filter also matches folders, so not even an Export folder
    // was made.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Export*")}).size(), 0);
    // The chooser survives as a child of the window under the name "ExportDB". Checking it after
    // Cancel shows the quick export is its default choice.
    auto* chooser = db->findChild<TExportDB*>(QStringLiteral("ExportDB"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->ExportChoice, 0);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Export Data Base"));
    EXPECT_TRUE(chooser->rbQExport->isChecked());
}

TEST_F(ExportWindow, AdvancedSettingsGovernLaterQuickExports)
{
    const QString target = dir.filePath(QStringLiteral("list.csv"));
    // Both the set-up dialog and the wizard propose this file, in an Export folder under the
    // harness directory.
    const QString startFile = dir.filePath(QStringLiteral("Export/SMExport.TXT"));
    // Cancelled set-up: nothing written, nothing changed.
    choose(&TExportDB::rbAExport);
    // Changes the separator, then cancels. The next opening still shows ",", so the cancelled
    // change was not kept.
    dialogs.dialogs.push_back([](QDialog& d) {
        auto& setup = dynamic_cast<ExportSetupDialog&>(d);
        setup.options->cbSeparator->setCurrentText(QStringLiteral("|"));
        QTest::mouseClick(setup.btCancel, Qt::LeftButton);
        return d.result();
    });
    clickExport();
    // The "Export*" filter also matches folders, so no Export folder exists either: the cancelled
    // set-up wrote nothing at all.
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral("*.csv"), QStringLiteral("Export*")}).size(), 0);

    choose(&TExportDB::rbAExport);
    dialogs.dialogs.push_back([target, startFile](QDialog& d) {
        auto& setup = dynamic_cast<ExportSetupDialog&>(d);
        EXPECT_EQ(setup.cbFormat->currentText(), QStringLiteral("Text (delimited or fixed width)"));
        EXPECT_EQ(setup.edFileName->text().toStdString(), startFile.toStdString());
        EXPECT_EQ(setup.options->cbSeparator->currentText(), QStringLiteral(","));
        EXPECT_TRUE(setup.options->cbFieldNames->isChecked());
        setup.edFileName->setText(target);
        setup.options->cbSeparator->setCurrentText(QStringLiteral(";"));
        setup.options->cbFieldNames->setChecked(false);
        // Index 1 of the character-set box gives UTF-8, as the check on the written file below
        // shows.
        setup.options->cbCharset->setCurrentIndex(1);
        QTest::mouseClick(setup.btOK, Qt::LeftButton);
        return d.result();
    });
    clickExport();
    const QByteArray advanced = read(target);
    // Five records with the field-name line switched off make five CRLFs. No query was set, so all
    // records are listed, newest (12:00, AB200002) first.
    EXPECT_EQ(advanced.count("\r\n"), 5);
    EXPECT_TRUE(advanced.startsWith("2024/05/10 12:00:00.000;AB200002;012;Crusher;"));
    EXPECT_TRUE(advanced.contains(";\"Pump 3, \"\"Line\"\" 2 \xc3\x98st\";")); // UTF-8

    choose(&TExportDB::rbQExport);
    clickExport();
    // The quick export reuses the accepted set-up's separator, field-name choice and character
    // set. That makes its file byte for byte the same as the set-up's.
    EXPECT_EQ(read(quickFile()), advanced);
}

TEST_F(ExportWindow, WizardExportsWithItsOwnSettings)
{
    const QString target = dir.filePath(QStringLiteral("wizard.xml"));
    choose(&TExportDB::rbSExport);
    dialogs.dialogs.push_back([this, target](QDialog& d) {
        auto& wizard = dynamic_cast<ExportWizard&>(d);
        // The wizard proposes the same starting file as the set-up dialog.
        EXPECT_EQ(wizard.settings.fileName.toStdString(),
                  dir.filePath(QStringLiteral("Export/SMExport.TXT")).toStdString());
        // 102 fields are offered, ending with R_AdditionalSubNr, which is also the last column of
        // the quick export's header.
        EXPECT_EQ(wizard.lwFields->count(), 102);
        EXPECT_EQ(wizard.lwFields->item(101)->text(), QStringLiteral("R_AdditionalSubNr"));
        // Unlike the set-up dialog, the wizard starts with the field-name line off.
        EXPECT_FALSE(wizard.options->cbFieldNames->isChecked());
        wizard.lwFormats->setCurrentRow(3); // XML
        wizard.next();
        // Choosing XML and moving on rewrites the proposed name's extension: SMExport.TXT becomes
        // SMExport.xml.
        EXPECT_EQ(wizard.currentId(), ExportWizard::FilePage);
        EXPECT_EQ(wizard.edFileName->text().toStdString(),
                  dir.filePath(QStringLiteral("Export/SMExport.xml")).toStdString());
        wizard.edFileName->setText(target);
        wizard.next();
        // Three further pages lie between the file page and the summary.
        wizard.next();
        wizard.next();
        EXPECT_EQ(wizard.currentId(), ExportWizard::SummaryPage);
        EXPECT_TRUE(wizard.lSummary->text().contains(QStringLiteral("Format: XML document")));
        // The script accepts the wizard directly, and the export runs on that accepted result.
        return int(QDialog::Accepted);
    });
    clickExport();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    const QByteArray xml = read(target);
    // One <Record> element per record makes five.
    EXPECT_EQ(xml.count("<Record>"), 5);
    EXPECT_TRUE(xml.contains("<R_Desc>Pump 3, \"Line\" 2 \xd8st</R_Desc>"));
}

// Left as they open, the set-up dialog and the wizard write the same file (file names on Linux
// tell case apart): the second export replaces the first.
TEST_F(ExportWindow, SetupDialogAndWizardStartWithTheSameFile)
{
    const QString startFile = dir.filePath(QStringLiteral("Export/SMExport.TXT"));
    QString setupFile, wizardFile;
    choose(&TExportDB::rbAExport);
    // Accepted unchanged, so the set-up exports with its opening settings, field-name line
    // included, into startFile.
    dialogs.dialogs.push_back([&](QDialog& d) {
        auto& setup = dynamic_cast<ExportSetupDialog&>(d);
        setupFile = setup.edFileName->text();
        QTest::mouseClick(setup.btOK, Qt::LeftButton);
        return d.result();
    });
    clickExport();
    choose(&TExportDB::rbSExport);
    dialogs.dialogs.push_back([&](QDialog& d) {
        auto& wizard = dynamic_cast<ExportWizard&>(d);
        // A single Next from the first page reaches the file page.
        wizard.next();
        EXPECT_EQ(wizard.currentId(), ExportWizard::FilePage);
        wizardFile = wizard.edFileName->text();
        // Steps to the summary without depending on how many pages lie between.
        while (wizard.currentId() != ExportWizard::SummaryPage)
            wizard.next();
        return int(QDialog::Accepted);
    });
    clickExport();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(setupFile.toStdString(), startFile.toStdString());
    EXPECT_EQ(wizardFile.toStdString(), startFile.toStdString());
    // A single entry, with hidden files listed too, shows both exports wrote one name and left no
    // other file in the folder.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Export")))
                  .entryList(QDir::Files | QDir::Hidden)
                  .join(u' ')
                  .toStdString(),
              "SMExport.TXT");
    // The wizard's export, without the field-name line, is the one that stands.
    EXPECT_TRUE(read(startFile).startsWith("2024/05/10 12:00:00.000,AB200002,"));
    // Five CRLFs means five records and no field-name line. The set-up's file, with its field-name
    // line, would have six.
    EXPECT_EQ(read(startFile).count("\r\n"), 5);
}

TEST_F(ExportWindow, LettersWindowsLacksAreAskedAbout)
{
    insert(QDateTime(Today, QTime(7, 0)), QStringLiteral("ZK777777"),
           QStringLiteral("Motor \u03a9"));
    // Reruns the list's query so it includes the record just inserted.
    db->Query1->reRun();
    struct Case {
        suite::Button answer;
        QByteArray expected; // in the file; empty: no file
    };
    const Case cases[] = {
        {suite::Button::Cancel, {}},
        {suite::Button::No, "Motor ?"},
        {suite::Button::Yes, "Motor \xce\xa9"},
    };
    for (const Case& c : cases) {
        // Each round starts with no file and no messages, so its checks see only its own outcome.
        QFile::remove(quickFile());
        dialogs.messages.clear();
        // Queued before the click as the answer to the question box the export raises.
        dialogs.answers.push_back(c.answer);
        choose(&TExportDB::rbQExport);
        clickExport();
        // The one message is the question itself, naming the first offending record and offering
        // UTF-8.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(
            dialogs.messages[0].contains(QStringLiteral("record 1 (serial number ZK777777")))
            << dialogs.messages[0].toStdString();
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("UTF-8")));
        if (c.expected.isEmpty())
            EXPECT_FALSE(QFile::exists(quickFile()));
        else
            EXPECT_TRUE(read(quickFile()).contains(c.expected));
    }
}

TEST_F(ExportWindow, FailureShowsTheErrorWithItsReason)
{
    // This folder does not exist, so the writer cannot create the file in it.
    const QString target = dir.filePath(QStringLiteral("no such folder/list.html"));
    choose(&TExportDB::rbAExport);
    dialogs.dialogs.push_back([target](QDialog& d) {
        auto& setup = dynamic_cast<ExportSetupDialog&>(d);
        setup.cbFormat->setCurrentIndex(2); // HTML
        setup.edFileName->setText(target);
        QTest::mouseClick(setup.btOK, Qt::LeftButton);
        return d.result();
    });
    clickExport();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message starts with a space-padded heading and a line break, followed by the file name
    // and the writer's reason.
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral(" Error exporting database! \n")));
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("list.html")));
    // The writer's reason: the folder it could not make the new file in, and why.
    EXPECT_TRUE(
        dialogs.messages[0].endsWith(QStringLiteral("no such folder\": No such file or directory")))
        << dialogs.messages[0].toStdString();
    // The failed export leaves no file behind.
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
