// The import wizard driven as a user would: pages and buttons, the preview, the import and its
// refusals, and the choices kept between openings.
#include "common/pipe_release.h"
#include "db/record_list.h"
#include "import_fixture.h"
#include "import_wizard.h"
#include "logic/import_preview_model.h"
#include "print_texts.h"
#include "scripted_dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace records;
using namespace records::testing;

namespace {

// Builds the wizard over a list that has already run on the fixture's database. Imports can then
// be checked both by count() and by what the list shows.
struct WizardFixture : DatabaseFixture {
    // Declared before the list and the wizard, so it is constructed before either of them and is
    // in place for any box they open.
    suite::ScriptedDialogs dialogs;
    RecordList list{db};
    TfImportCSV wizard{db, &list};

    WizardFixture()
    {
        list.reRun();
        wizard.show();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, so the path is still returned and the test goes on if the
        // open fails.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void next() { QTest::mouseClick(wizard.bNext, Qt::LeftButton); }
    void back() { QTest::mouseClick(wizard.bBack, Qt::LeftButton); }
    // Back enabled, Next enabled, and which page shows.
    void expectPage(int page, bool backOn, bool nextOn)
    {
        // ImportPage 0 is the file choice, 1 the preview and 2 the import.
        EXPECT_EQ(wizard.ImportPage, page);
        EXPECT_EQ(wizard.bBack->isEnabled(), backOn) << "page " << page;
        EXPECT_EQ(wizard.bNext->isEnabled(), nextOn) << "page " << page;
        // Each page shows exactly one of the three panels.
        EXPECT_EQ(wizard.pDefault->isVisible(), page == 0);
        EXPECT_EQ(wizard.StringAlignGrid1->isVisible(), page == 1);
        EXPECT_EQ(wizard.pImportRec->isVisible(), page == 2);
    }
};

QByteArray fileOf(int records, bool heading)
{
    QStringList lines;
    // The heading names only two columns, while each record line carries every field.
    if (heading)
        lines << QStringLiteral("R_LastUpdate,R_SerNo");
    for (int i = 0; i < records; ++i)
        lines << recordFields(stampOf(i), QStringLiteral("S%1").arg(i)).join(u',');
    // A trailing CRLF ends the last line like the others. fileOf(10, true) gives 11 lines.
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

TEST(ImportWizard, PagesButtonsAndImport)
{
    WizardFixture f;
    f.expectPage(0, false, true);
    f.wizard.eFileName->setText(f.writeFile(QStringLiteral("in.csv"), fileOf(10, true)));
    f.wizard.cbHead1line->setChecked(true);

    f.next();
    f.expectPage(1, true, true);
    // The preview shows the heading line too: eleven rows. The column count follows the records'
    // fields, not the two-name heading.
    EXPECT_EQ(f.wizard.previewModel()->rowCount(), 11);
    EXPECT_EQ(f.wizard.previewModel()->columnCount(), 96);
    EXPECT_EQ(f.wizard.previewModel()->index(1, 1).data().toString(), "S0");

    f.next();
    // Reaching page 2 runs the import, and Next is off there.
    f.expectPage(2, true, false);
    EXPECT_EQ(f.wizard.lRecImpTot->text(), "10");
    EXPECT_EQ(f.wizard.lRecImpNum->text(), "10");
    EXPECT_EQ(f.wizard.Gauge1->value(), 100);
    EXPECT_EQ(f.count(), 10);
    EXPECT_EQ(f.list.recordCount(), 10); // the list followed the import
    EXPECT_TRUE(f.dialogs.messages.isEmpty());

    // Back to the preview keeps Next off; a second import needs the first page.
    f.back();
    // Back to the preview after an import keeps Next off, so the same file cannot be imported
    // twice without returning to page 0.
    f.expectPage(1, true, false);
    f.back();
    f.expectPage(0, false, true);
}

// Link timers post their boxes; one that opened while the import's progress runs the event
// loop would hold the write lock for as long as it stands.
TEST(ImportWizard, PostedBoxesWaitUntilTheImportHasCommitted)
{
    WizardFixture f;
    f.wizard.eFileName->setText(f.writeFile(QStringLiteral("in.csv"), fileOf(3, false)));
    f.next();
    suite::Dialogs::post(QStringLiteral("posted before"), suite::Icon::Information);
    // A second connection, opened as another program on the same database file, sees only what the
    // import has committed.
    RelayDatabase other(QStringLiteral("other_program"));
    other.open(f.db.filePath(), RelayDatabase::OpenMode::ExistingOnly);
    int countWhenPosted = -1;
    // A zero-delay timer fires when the import's progress runs the event loop. It posts two boxes
    // with the same text.
    QTimer::singleShot(0, [&] {
        countWhenPosted = other.count({}); // what another program sees
        suite::Dialogs::post(QStringLiteral("posted during"), suite::Icon::Information);
        suite::Dialogs::post(QStringLiteral("posted during"), suite::Icon::Information);
    });
    f.next();
    // The timer saw 0 records, so it ran before the import's commit.
    EXPECT_EQ(countWhenPosted, 0); // the import's progress ran the timer, before its commit
    EXPECT_EQ(f.count(), 3);
    // Neither the box posted before the import nor those posted during it showed while the import
    // ran.
    EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(" | ").toStdString();
    QCoreApplication::processEvents();
    // Once the event loop runs, the boxes show in posting order. The two identical "posted during"
    // boxes appear only once.
    EXPECT_EQ(f.dialogs.messages, (QStringList{"posted before", "posted during"}));
}

TEST(ImportWizard, OneLineWithoutHeading)
{
    WizardFixture f;
    f.wizard.eFileName->setText(f.writeFile(QStringLiteral("one.csv"), fileOf(1, false)));
    f.next();
    f.next();
    EXPECT_EQ(f.wizard.lRecImpTot->text(), "1");
    EXPECT_EQ(f.wizard.Gauge1->value(), 100);
    EXPECT_EQ(f.count(), 1);
}

// A file that cannot be read is said with its reason and leaves an empty preview; a named pipe,
// which would hold the read until another program writes to it, is refused before it is opened.
TEST(ImportWizard, UnreadableFileShowsTheReasonAndAnEmptyPreview)
{
    const struct {
        const char* name;
        bool pipe;
        const char* reason;
    } cases[] = {
        {"missing.csv", false, "No such file or directory"},
        {"pipe.csv", true, "It is a named pipe, not a file that can be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WizardFixture f;
        // A readable file first fills the preview with three rows, so the later zero shows the
        // failed read emptied it.
        f.wizard.eFileName->setText(f.writeFile(QStringLiteral("a.csv"), fileOf(3, false)));
        f.next();
        EXPECT_EQ(f.wizard.previewModel()->rowCount(), 3);
        f.back();
        const QString path = f.dir.filePath(QString::fromLatin1(c.name));
        if (c.pipe) {
            ASSERT_TRUE(suite::test::makePipe(path));
        }
        suite::test::PipeRelease release(path, 3);
        f.wizard.eFileName->setText(path);
        f.next();
        // A true value would mean the wizard's open had to be released, that is, it waited for a
        // writer on the pipe.
        EXPECT_FALSE(release.released()) << "the open waited for a writer";
        // After a failed read the wizard still moves to the preview page, with Next on.
        f.expectPage(1, true, true);
        EXPECT_EQ(f.wizard.previewModel()->rowCount(), 0);
        // The whole text is compared: one message, with the quoted path and the reason.
        EXPECT_EQ(f.dialogs.messages.join(u'\n').toStdString(),
                  QStringLiteral("Cannot open file \"%1\". %2")
                      .arg(path, QString::fromLatin1(c.reason))
                      .toStdString());
    }
}

TEST(ImportWizard, RefusedValueStoresNothing)
{
    WizardFixture f;
    QStringList lines;
    for (int i = 0; i < 9; ++i) {
        QStringList fields = recordFields(stampOf(i), QStringLiteral("S%1").arg(i));
        if (i == 6)
            fields[indexOf(QStringLiteral("S_AutoManualSwitch"))] = QStringLiteral("yes");
        lines << fields.join(u';');
    }
    // Semicolon matches the fields joined with ';'. The lines are joined by '\n' alone, without
    // CR.
    f.wizard.rbSemicolon->setChecked(true);
    f.wizard.eFileName->setText(f.writeFile(QStringLiteral("bad.csv"), lines.join(u'\n').toUtf8()));
    f.next();
    f.next();
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages[0].startsWith(QStringLiteral("Line 7: S_AutoManualSwitch")))
        << f.dialogs.messages[0].toStdString();
    // The six good lines before the refused one are not stored either. One refused value stores
    // nothing.
    EXPECT_EQ(f.count(), 0);
    EXPECT_EQ(f.wizard.lRecImpNum->text(), "0");
    // All nine lines are counted, but none is imported.
    EXPECT_EQ(f.wizard.lRecImpTot->text(), "9");
}

TEST(ImportWizard, FileDialogAndChoicesKeptBetweenOpenings)
{
    WizardFixture f;
    const QString path = f.writeFile(QStringLiteral("tab.txt"), "a\tb\n");
    f.dialogs.dialogs.push_back([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        fd.selectFile(path);
        return int(QDialog::Accepted);
    });
    // SpeedButton1 opens the file dialog, which the queued script answers with the path.
    QTest::mouseClick(f.wizard.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(f.wizard.eFileName->text(), path);
    EXPECT_EQ(f.dialogs.dialogNames, QStringList{"OpenDialog1"});

    // A TAB file read with the comma choice is one field per line.
    f.next();
    EXPECT_EQ(f.wizard.previewModel()->columnCount(), 1);

    f.wizard.rbTab->setChecked(true);
    f.wizard.cbHead1line->setChecked(true);
    f.wizard.cbOverwrite->setChecked(true);
    // Hiding and showing the wizard returns it to page 0 and empties the preview. The file name
    // and the three choices are kept.
    f.wizard.hide();
    f.wizard.show();
    f.expectPage(0, false, true);
    EXPECT_EQ(f.wizard.previewModel()->rowCount(), 0);
    EXPECT_EQ(f.wizard.eFileName->text(), path);
    EXPECT_TRUE(f.wizard.rbTab->isChecked());
    EXPECT_TRUE(f.wizard.cbHead1line->isChecked());
    EXPECT_TRUE(f.wizard.cbOverwrite->isChecked());
    f.next();
    // Read with the TAB choice, the same "a\tb" line splits into two columns.
    EXPECT_EQ(f.wizard.previewModel()->columnCount(), 2);

    // A cancelled file dialog changes nothing.
    QTest::mouseClick(f.wizard.SpeedButton1, Qt::LeftButton);
    // The name field still holds the earlier path.
    EXPECT_EQ(f.wizard.eFileName->text(), path);
}

} // namespace
