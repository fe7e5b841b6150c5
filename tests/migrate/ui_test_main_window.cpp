// RecMigrate's window, offscreen, in a program folder of its own with the dialogs answered by
// script: the settings file, the two open messages, the file dialogs, the counts and the import.
#include "common/pipe_release.h"
#include "ini_file.h"
#include "paradox_fixture.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "ui/main_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace recmigrate;
using namespace recmigrate::test;
using suite::test::PipeRelease;

namespace {

// Drives the main window offscreen in a temporary program folder and checks its combo boxes,
// status panels, grids and settings file after showing, opening, importing and closing. The
// scripted dialogs object answers each file dialog from a queue and records the text of each
// message box, so a test can check exactly what the user would have been told. The fixture points
// the program folder at its temporary directory before any window exists and resets it only after
// the window is destroyed, so every settings file a test writes or reads lives there. Tests that
// need data call writeFiles and write the settings before show, because stored paths are opened
// when the window is shown. NotFound is the text a side's box shows and saves when no path could
// be opened.
const QString NotFound = QStringLiteral("Path not found!");

struct RecMigrateWindow : ::testing::Test {
    QTemporaryDir dir;
    suite::ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

    // Set before the form is built, so RecMigrate.ini is read from and written to the temporary
    // directory.
    RecMigrateWindow() { suite::Paths::setProgramDir(dir.path()); }
    ~RecMigrateWindow() override
    {
        // The form goes first, while the program folder still points at the temporary directory;
        // only then is the folder reset to empty.
        form.reset();
        suite::Paths::setProgramDir({});
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Built anew on each call, from the settings file in the program folder.
    suite::IniFile ini() const { return suite::IniFile(path("RecMigrate.ini")); }

    void show()
    {
        form = std::make_unique<TForm1>();
        form->show();
    }
    // Panels are numbered from 1 as the tests name them, so panel(1) is statusPanels[0]; panel 1
    // holds the source count and panel 3 the destination count.
    QString panel(int i) const { return form->statusPanels[size_t(i - 1)]->text(); }

    // The next file dialog picks `file`.
    void pick(const QString& file)
    {
        // The answer is queued, not run, so each pick comes before the click that opens its
        // dialog; returning Accepted makes the dialog act as confirmed with the selected file.
        dialogs.dialogs.push_back([file](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(file);
            return int(QDialog::Accepted);
        });
    }

    // A source table of `n` rows and an empty record database.
    void writeFiles(int n)
    {
        std::vector<PxRow> rows;
        // Three rows to a date from 2004-05-06 at 09:00 UTC, so row i = 7 falls on 2004-05-08;
        // serial numbers run ZK0, ZK1 and so on.
        for (int i = 0; i < n; ++i)
            rows.push_back({{"R_LastUpdate", QDateTime(QDate(2004, 5, 6).addDays(i / 3),
                                                       QTime(9, 0), QTimeZone::utc())},
                            {"R_SerNo", Alpha{"ZK" + QByteArray::number(i)}}});
        writeParadoxTable(path("Relay.DB"), relayTableFields(), rows);
        // Opening the database at this path makes the empty destination file; the object goes out
        // of scope at the end of the call, before the window opens the file.
        records::RelayDatabase db(QStringLiteral("window-test-create"));
        db.open(path("Relay10.sqlite"));
    }
};

TEST_F(RecMigrateWindow, WithoutASettingsFileBothSidesFailToOpen)
{
    show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("RecMigrate v1.0"));
    EXPECT_EQ(form->cbSourceDir->currentText(), NotFound);
    EXPECT_EQ(form->cbDestDB->currentText(), NotFound);
    // One message for each side, the source's first.
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The source's message gives the reason on its second line.
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Source Table failed to open\n")))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(dialogs.messages[1], QStringLiteral("Destination Table failed to open"));
    // A side that failed to open shows an empty count panel.
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(3), QString());
    EXPECT_EQ(form->bImportDB->toolTip(), QStringLiteral("Import to destination DB"));

    // Closing stores what the boxes show.
    form->close();
    // Closing wrote the boxes' texts, here NotFound on both sides, under SRC_Path0 and DEST_Path0.
    EXPECT_EQ(ini().readString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0")), NotFound);
    EXPECT_EQ(ini().readString(QStringLiteral("DEST_DB"), QStringLiteral("DEST_Path0")), NotFound);
}

TEST_F(RecMigrateWindow, PathsChosenInTheDialogsAreImportedAndSavedAtClose)
{
    writeFiles(3);
    show();
    // Drops the two failure messages from show, where no paths were stored yet.
    dialogs.messages.clear();

    pick(path("Relay.DB"));
    QTest::mouseClick(form->bOpenSource, Qt::LeftButton);
    pick(path("Relay10.sqlite"));
    QTest::mouseClick(form->bOpenDest, Qt::LeftButton);
    // The dialogs are told apart by their object names, in the order they were opened.
    EXPECT_EQ(dialogs.dialogNames, (QStringList{"OpenDialog1", "OpenDialog2"}));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    // Two entries: the one shown at start and the path chosen in the dialog.
    EXPECT_EQ(form->cbSourceDir->count(), 2);
    EXPECT_EQ(form->cbSourceDir->currentText(), path("Relay.DB"));
    EXPECT_EQ(form->cbDestDB->currentText(), path("Relay10.sqlite"));
    EXPECT_EQ(panel(1), QStringLiteral("Total Records 3"));
    EXPECT_EQ(panel(3), QStringLiteral("Total Records 0"));
    EXPECT_EQ(form->gridSource->model()->rowCount(), 3);

    // The import copies the three source rows, and the destination panel and grid are updated
    // without any message.
    QTest::mouseClick(form->bImportDB, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(panel(3), QStringLiteral("Total Records 3"));
    EXPECT_EQ(form->gridDest->model()->rowCount(), 3);

    form->close();
    EXPECT_EQ(ini().readString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0")),
              path("Relay.DB"));
    EXPECT_EQ(ini().readString(QStringLiteral("DEST_DB"), QStringLiteral("DEST_Path0")),
              path("Relay10.sqlite"));
}

TEST_F(RecMigrateWindow, StoredPathsOpenAtShowAndTheSourceGridFetchesLazily)
{
    writeFiles(300);
    ini().writeString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0"), path("Relay.DB"));
    ini().writeString(QStringLiteral("DEST_DB"), QStringLiteral("DEST_Path0"),
                      path("Relay10.sqlite"));
    show();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(panel(1), QStringLiteral("Total Records 300"));
    EXPECT_EQ(panel(3), QStringLiteral("Total Records 0"));
    QAbstractItemModel* source = form->gridSource->model();
    // The model loads source rows in batches, so right after show fewer than 300 are loaded;
    // fetchMore is then called until canFetchMore reports nothing left.
    EXPECT_LT(source->rowCount(), 300);
    while (source->canFetchMore({}))
        source->fetchMore({});
    EXPECT_EQ(source->rowCount(), 300);
    // Column 1 is R_SerNo, so row 299 holds the serial written for i = 299.
    EXPECT_EQ(source->headerData(1, Qt::Horizontal).toString(), QStringLiteral("R_SerNo"));
    EXPECT_EQ(source->index(299, 1).data().toString(), QStringLiteral("ZK299"));
}

TEST_F(RecMigrateWindow, TheCountsShowWhole)
{
    writeFiles(1000);
    ini().writeString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0"), path("Relay.DB"));
    ini().writeString(QStringLiteral("DEST_DB"), QStringLiteral("DEST_Path0"),
                      path("Relay10.sqlite"));
    show();
    QTest::mouseClick(form->bImportDB, Qt::LeftButton);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    // Lets pending events run so the panel widths are settled before they are measured.
    QCoreApplication::processEvents();
    for (int i : {1, 3}) {
        QLabel* p = form->statusPanels[size_t(i - 1)];
        EXPECT_EQ(p->text(), QStringLiteral("Total Records 1000"));
        // The width the text needs: its advance, margin and frame on both sides, and the left and
        // right contents margins; a narrower panel would clip the count.
        const int needed = p->fontMetrics().horizontalAdvance(p->text()) +
                           2 * (p->margin() + p->frameWidth()) + p->contentsMargins().left() +
                           p->contentsMargins().right();
        EXPECT_GE(p->width(), needed) << "panel " << i;
        EXPECT_GE(p->width(), 100) << "panel " << i;
    }
}

TEST_F(RecMigrateWindow, ADamagedSourceSaysWhy)
{
    writeFiles(3);
    QFile f(path("Relay.DB"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Overwrites the header byte at offset 5 with 5, a value the reader turns down with a message
    // that names the block size.
    f.seek(0x05); // the block size
    f.write("\x05", 1);
    f.close();
    ini().writeString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0"), path("Relay.DB"));
    show();
    ASSERT_GE(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].section(u'\n', 0, 0),
              QStringLiteral("Source Table failed to open"));
    EXPECT_TRUE(dialogs.messages[0].contains(QLatin1String("block size")))
        << dialogs.messages[0].toStdString();
    EXPECT_EQ(panel(1), QString());
}

// Opening a named pipe for reading waits for a writer, and the window would freeze with it: a
// pipe on either side is refused before it is opened, with the reason on the second line.
TEST_F(RecMigrateWindow, NamedPipesAsSourceAndDestinationAreRefusedAtOnce)
{
    const QString source = path("Relay.DB");
    const QString dest = path("Relay10.sqlite");
    ASSERT_TRUE(suite::test::makePipe(source)) << strerror(errno);
    ASSERT_TRUE(suite::test::makePipe(dest)) << strerror(errno);
    ini().writeString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0"), source);
    ini().writeString(QStringLiteral("DEST_DB"), QStringLiteral("DEST_Path0"), dest);
    // If an open blocks on its pipe, these end the wait and then report released(); the checks
    // after show expect that neither was needed.
    PipeRelease releaseSource(source, 3);
    PipeRelease releaseDest(dest, 3);
    show();
    EXPECT_FALSE(releaseSource.released()) << "the open waited for a writer";
    EXPECT_FALSE(releaseDest.released()) << "the open waited for a writer";
    const QString reason = QStringLiteral("It is a named pipe, not a file that can be read.");
    // Both messages are joined with '|' so one comparison checks their order and full text: the
    // failure on the first line, then the path and the reason.
    EXPECT_EQ(dialogs.messages.join(u'|').toStdString(),
              QStringLiteral("Source Table failed to open\n%1: %2|"
                             "Destination Table failed to open\n%3: %2")
                  .arg(source, reason, dest)
                  .toStdString());
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(3), QString());
    // No source table is kept for a refused source.
    EXPECT_EQ(form->sourceTable(), nullptr);
    // The paths are still pipes afterwards, so nothing replaced them with files.
    EXPECT_TRUE(suite::test::isPipe(source) && suite::test::isPipe(dest));
}

TEST_F(RecMigrateWindow, AFailedImportSaysWhyAndLeavesTheCount)
{
    // Only the destination database is used here; the settings point the source at Short.DB.
    writeFiles(3);
    // A source that is not a relay table of the full layout.
    writeParadoxTable(path("Short.DB"),
                      {{"R_LastUpdate", pxfTimestamp, 8}, {"R_SerNo", pxfAlpha, 8}},
                      {{{"R_LastUpdate", QDateTime(QDate(2004, 5, 6), QTime(), QTimeZone::utc())},
                        {"R_SerNo", Alpha{"ZK9"}}}});
    ini().writeString(QStringLiteral("SOURCE_DB"), QStringLiteral("SRC_Path0"), path("Short.DB"));
    ini().writeString(QStringLiteral("DEST_DB"), QStringLiteral("DEST_Path0"),
                      path("Relay10.sqlite"));
    show();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'\n').toStdString();
    QTest::mouseClick(form->bImportDB, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message counts source rows from 1 and names the row's serial number.
    EXPECT_TRUE(dialogs.messages[0].startsWith(
        QStringLiteral("Nothing was imported. Source row 1 (R_SerNo \"ZK9\")")))
        << dialogs.messages[0].toStdString();
    // A failed import leaves the destination count at 0, in line with "Nothing was imported".
    EXPECT_EQ(panel(3), QStringLiteral("Total Records 0"));
}

} // namespace
