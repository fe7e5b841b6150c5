// Storing the rows of an import file: totals, progress, all-or-nothing, Overwrite, date forms.
#include "import_fixture.h"
#include "logic/import_run.h"
#include "print_texts.h"

#include "clock.h"

#include <gtest/gtest.h>

using namespace records;
using namespace records::testing;

namespace {

// Builds CSV documents from record lines and runs importRecords on a fresh database. The tests
// check totals, progress callbacks, that a refused value or a locked database stores nothing,
// Overwrite matching by stamp, Windows-1252 decoding and the date forms parseImportDateTime
// accepts. documentOf joins lines with a line feed and loads them with the given delimiter.
// recordLines makes comma-joined record lines with consecutive stamps. Options are passed as
// {heading, overwrite}, and the progress callback gets the record number and a percentage.
CsvDocument documentOf(const QStringList& lines, QChar delimiter = u',')
{
    CsvDocument doc;
    doc.load(lines.join(u'\n'), delimiter);
    return doc;
}

// Serials count from S0 whatever firstStamp is, so recordLines(1, 20) gives stamp 20 but serial
// S0.
QStringList recordLines(int n, int firstStamp = 0)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << recordFields(stampOf(firstStamp + i), QStringLiteral("S%1").arg(i)).join(u',');
    return lines;
}

TEST(ImportRun, HeadingLineIsNotARecord)
{
    DatabaseFixture f;
    QStringList lines = recordLines(10);
    // The heading holds only three names and no date, so it passes only because the heading flag
    // skips it rather than checking it.
    lines.prepend(QStringLiteral("R_LastUpdate,R_SerNo,R_Type"));
    const CsvDocument doc = documentOf(lines);
    // Counts the data lines only: the 11 lines less the heading.
    EXPECT_EQ(importTotal(doc, true), 10);

    QList<QPair<int, int>> progress;
    const ImportOutcome out = importRecords(f.db, doc, {true, false}, [&](int rec, int pct) {
        progress.append({rec, pct});
    });
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.added, 10);
    EXPECT_EQ(f.count(), 10);
    // One callback per record: the heading counts as row 0 of 11, so the first record reports 1/10
    // = 10 % and the tenth 10/10 = 100 %.
    ASSERT_EQ(progress.size(), 10);
    EXPECT_EQ(progress.first(), qMakePair(1, 10)); // row 1 of 0..10: above 0 at once
    EXPECT_EQ(progress.last(), qMakePair(10, 100));

    const QList<RelayRecord> stored = f.all();
    EXPECT_EQ(stored.first().text(QStringLiteral("R_SerNo")), "S0");
    EXPECT_EQ(stored.first().stamp(), stampOf(0));
    // Number texts are stored as written, trailing zero included, and an empty field stays an
    // empty text.
    EXPECT_EQ(stored.first().text(QStringLiteral("C_SoftwareRev")), "5.50");
    EXPECT_EQ(stored.first().text(QStringLiteral("R_ModuleSerialNr")), "");
}

TEST(ImportRun, ProgressRounding)
{
    // r counts from 0 and rows is the number of rows. The cases give r/(rows-1)*100, rounded half
    // to even, and 100 when rows is 0 or 1, where there is nothing to divide by.
    struct Case {
        int r, rows, percent;
    } cases[] = {{0, 1, 100}, {0, 0, 100}, {0, 2, 0},   {1, 2, 100}, {1, 3, 50},
                 {1, 9, 12},  {3, 9, 38},  {1, 201, 0}, {3, 201, 2}, {5, 201, 2}};
    // 1/8 = 12.5 -> 12 and 3/8 = 37.5 -> 38 (halves to even); 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
    for (const Case& c : cases)
        EXPECT_EQ(importProgress(c.r, c.rows), c.percent) << c.r << "/" << c.rows;
}

// A single line is the {0, 1} case of the rounding: 100 at once, not a division by zero.
TEST(ImportRun, OneLineShowsFullProgress)
{
    DatabaseFixture f;
    int last = -1;
    const ImportOutcome out =
        importRecords(f.db, documentOf(recordLines(1)), {}, [&](int, int pct) { last = pct; });
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(last, 100);
    EXPECT_EQ(f.count(), 1);
}

TEST(ImportRun, RefusedValueStoresNothingAndNamesLineAndField)
{
    DatabaseFixture f;
    QStringList lines = recordLines(9);
    QStringList bad = recordFields(stampOf(50), QStringLiteral("BAD"));
    bad[indexOf(QStringLiteral("S_MinLoadDisable"))] = QStringLiteral("maybe");
    lines[6] = bad.join(u',');
    const ImportOutcome out = importRecords(f.db, documentOf(lines), {});
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Line 7: "))) << out.error.toStdString();
    EXPECT_TRUE(out.error.contains(QStringLiteral("S_MinLoadDisable")));
    EXPECT_TRUE(out.error.contains(QStringLiteral("maybe")));
    // Six good lines came before the bad one, yet nothing was stored: the import keeps all lines
    // or none.
    EXPECT_EQ(f.count(), 0);

    // A stamp that is no date counts the same way, on the line of the file (blank lines too).
    lines = recordLines(2);
    // The blank line goes in at index 1 and the bad line is appended, so the bad line is the
    // file's fourth.
    lines.insert(1, QString());
    lines << QStringLiteral("not a date,X");
    const ImportOutcome stamp = importRecords(f.db, documentOf(lines), {});
    EXPECT_FALSE(stamp.ok);
    EXPECT_TRUE(stamp.error.startsWith(QStringLiteral("Line 4: R_LastUpdate")))
        << stamp.error.toStdString();
    EXPECT_EQ(f.count(), 0);
}

TEST(ImportRun, RefusalQuotesALongCellInPart)
{
    DatabaseFixture f;
    QStringList fields = recordFields(stampOf(0), QStringLiteral("S1"));
    // Over a million characters long. The error quotes only the first 40 followed by U+2026, which
    // keeps the message under 200 characters.
    const QString cell = QStringLiteral("maybe") + QString(1024 * 1024, u'x');
    fields[indexOf(QStringLiteral("S_MinLoadDisable"))] = cell;
    const ImportOutcome out = importRecords(f.db, documentOf({fields.join(u',')}), {});
    EXPECT_FALSE(out.ok);
    ASSERT_LT(out.error.size(), 200)
        << out.error.left(100).toStdString() << "... (" << out.error.size() << " characters)";
    EXPECT_EQ(out.error, QStringLiteral("Line 1: S_MinLoadDisable: '") + cell.left(40) +
                             QChar(0x2026) +
                             QStringLiteral("' is not a valid Boolean (True or False)"));
    EXPECT_EQ(f.count(), 0);
}

TEST(ImportRun, LockHeldByAnotherProgramIsSaidWithoutALine)
{
    DatabaseFixture f;
    RelayDatabase other(QStringLiteral("import_other"));
    other.open(f.db.filePath(), RelayDatabase::OpenMode::ExistingOnly);
    // A short busy timeout, so the import gives up quickly instead of waiting for the other
    // connection.
    f.db.setBusyTimeout(50);
    {
        // While this transaction on the same file is open, the import must fail with the fixed
        // text and no line number, because no line of the file is at fault.
        RelayDatabase::Transaction holding(other);
        const ImportOutcome out = importRecords(f.db, documentOf(recordLines(3)), {});
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, QString(AnotherProgramWritingText));
    }
    // After the other transaction has ended, still none of the three lines is stored.
    EXPECT_EQ(f.count(), 0);
}

TEST(ImportRun, NumberWithALineBreakInAnEnclosedFieldIsRefused)
{
    DatabaseFixture f;
    QStringList fields = recordFields(stampOf(0), QStringLiteral("S1"));
    const int trip = indexOf(QStringLiteral("S_EL_TripLevel"));
    // An enclosed field may hold a line break. The parser keeps it in the cell, and the number
    // check must refuse "250\n" rather than trim it.
    fields[trip] = QStringLiteral("\"250\n\"");
    const CsvDocument doc = documentOf({fields.join(u',')});
    // Confirms that the break survives parsing, so the refusal below comes from the import's
    // number check.
    ASSERT_EQ(doc.field(0, trip), "250\n");
    const ImportOutcome out = importRecords(f.db, doc, {});
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("Line 1: S_EL_TripLevel")))
        << out.error.toStdString();
    EXPECT_EQ(f.count(), 0);
}

TEST(ImportRun, OverwriteReplacesFieldsOneTo96AndKeepsTheUsersFields)
{
    DatabaseFixture f;
    ASSERT_TRUE(importRecords(f.db, documentOf(recordLines(3)), {}).ok);
    const int module = indexOf(QStringLiteral("R_ModuleSerialNr"));
    const int extra = indexOf(QStringLiteral("R_AdditionalSubNr"));
    const QList<RelayRecord> before = f.all();
    // User-set fields that Overwrite must leave alone.
    f.db.update(before[1].rowid,
                {{module, QStringLiteral("M-17")}, {extra, QStringLiteral("A-9")}});

    // Line 1 matches record 2's stamp; line 2 is new. Its fields 97 to 102 are ignored.
    QStringList changed = recordFields(stampOf(1), QStringLiteral("NEW"));
    changed << QStringLiteral("file module") << "r"
            << "k"
            << "w"
            << "x"
            << "file extra";
    // Stamp 20 matches no stored record, so this line is added.
    const QStringList lines{changed.join(u','), recordLines(1, 20).first()};

    // No heading, Overwrite on.
    const ImportOutcome out = importRecords(f.db, documentOf(lines), {false, true});
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.replaced, 1);
    EXPECT_EQ(out.added, 1);
    // Three records before, plus one added; the matched record is replaced in place under its old
    // rowid.
    EXPECT_EQ(f.count(), 4);
    const RelayRecord r = f.db.record(before[1].rowid);
    EXPECT_EQ(r.text(QStringLiteral("R_SerNo")), "NEW");
    // The file's "file module" and "file extra" cells are not stored; the values set by update
    // stay.
    EXPECT_EQ(r.text(module), "M-17");
    EXPECT_EQ(r.text(extra), "A-9");

    // Without the box the same line is added once more.
    ASSERT_TRUE(importRecords(f.db, documentOf({changed.join(u',')}), {}).ok);
    // Two records now carry stamp 1.
    EXPECT_EQ(f.count(), 5);

    // Of two records with the row's stamp, the newest one is replaced.
    qint64 newest = 0; // the record the import without the box just added
    for (const RelayRecord& r : f.all())
        newest = std::max(newest, r.rowid);
    changed[indexOf(QStringLiteral("R_SerNo"))] = QStringLiteral("NEWER");
    const ImportOutcome again =
        importRecords(f.db, documentOf({changed.join(u',')}), {false, true});
    EXPECT_EQ(again.replaced, 1);
    EXPECT_EQ(f.count(), 5);
    // Only the newest match changes; the older record with the same stamp keeps NEW.
    EXPECT_EQ(f.db.record(newest).text(QStringLiteral("R_SerNo")), "NEWER");
    EXPECT_EQ(f.db.record(before[1].rowid).text(QStringLiteral("R_SerNo")), "NEW");
}

TEST(ImportRun, Windows1252FileStoresUmlaut)
{
    DatabaseFixture f;
    QStringList fields = recordFields(stampOf(0), QStringLiteral("S1"));
    fields[indexOf(QStringLiteral("R_Desc"))] = QStringLiteral("Pumpe M\u00fchle");
    // toLatin1 writes ü as the single byte 0xFC, the same byte as in Windows-1252, and
    // decodeImportText must turn it back into ü.
    const QByteArray bytes = fields.join(u',').toLatin1() + "\r\n";
    ASSERT_TRUE(bytes.contains('\xFC'));
    CsvDocument doc;
    doc.load(decodeImportText(bytes), u',');
    ASSERT_TRUE(importRecords(f.db, doc, {}).ok);
    EXPECT_EQ(f.all().first().text(QStringLiteral("R_Desc")), QStringLiteral("Pumpe M\u00fchle"));
}

TEST(ImportRun, DateTimeForms)
{
    // Slash or dash dates, with or without leading zeros, a T separator, a 12-hour clock with PM
    // and surrounding blanks must all give the same moment.
    const QDateTime want(QDate(2024, 3, 5), QTime(14, 7, 9));
    const char* accepted[] = {"2024/03/05 14:07:09",    "2024/3/5 14:07:09",
                              "2024-03-05 14:07:09",    "2024-03-05T14:07:09",
                              "2024/03/05 02:07:09 PM", " 2024/03/05 14:07:09 "};
    for (const char* text : accepted)
        EXPECT_EQ(parseImportDateTime(QString::fromLatin1(text)), want) << text;
    // Milliseconds after a dot are kept.
    EXPECT_EQ(parseImportDateTime(QStringLiteral("2024-03-05 14:07:09.250")), want.addMSecs(250));
    // A date alone gives the start of that day.
    EXPECT_EQ(parseImportDateTime(QStringLiteral("2024/03/05")), want.date().startOfDay());
    // The system locale's short format is accepted too. Only the date is compared, since a short
    // format may drop seconds.
    const QString local = QLocale::system().toString(want, QLocale::ShortFormat);
    EXPECT_EQ(parseImportDateTime(local).date(), want.date()) << local.toStdString();
    // Empty text, a word, month 13 and 30 February are all invalid.
    for (const char* text : {"", "yesterday", "2024/13/05 10:00:00", "2024/02/30"})
        EXPECT_FALSE(parseImportDateTime(QString::fromLatin1(text)).isValid()) << text;
}

TEST(ImportRun, TwoDigitYearIsWithinFiftyYearsOfToday)
{
    struct Case {
        const char* locale;
        int today; // the year the clock shows
        const char* text;
        QDateTime want;
    };
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi));
    };
    // Two-digit years fall within 50 years of the clock's year. In 2080, 24 gives 2124; in 1990,
    // 60 gives 1960 and 24 gives 2024; in 2026, 75 gives 2075. Four-digit years are taken as
    // written.
    const Case cases[] = {
        {"de_DE", 2026, "05.03.24 14:07", at(2024, 3, 5, 14, 7)},
        {"de_DE", 2026, "05.03.99 14:07", at(1999, 3, 5, 14, 7)},
        {"de_DE", 2026, "05.03.2024 14:07", at(2024, 3, 5, 14, 7)},
        {"de_DE", 2026, "05.03.1924 14:07", at(1924, 3, 5, 14, 7)},
        {"de_DE", 2026, "05.03.24", at(2024, 3, 5)},
        {"de_DE", 2026, "05.03.2024", at(2024, 3, 5)},
        {"de_DE", 2026, "29.02.24 08:00", at(2024, 2, 29, 8)},
        {"de_DE", 2026, "29.02.00 08:00", at(2000, 2, 29, 8)}, // no 29 February in 1900
        {"de_DE", 2026, "01.01.75 00:00", at(2075, 1, 1)},
        {"de_DE", 2026, "01.01.76 00:00", at(1976, 1, 1)}, // 50 years either way: the past
        {"de_DE", 2080, "05.03.24 14:07", at(2124, 3, 5, 14, 7)},
        {"de_DE", 1990, "05.03.24 14:07", at(2024, 3, 5, 14, 7)},
        {"de_DE", 1990, "05.03.60 14:07", at(1960, 3, 5, 14, 7)},
        {"en_US", 2026, "3/5/24 2:07 PM", at(2024, 3, 5, 14, 7)},
        {"en_US", 2026, "3/5/99 2:07 AM", at(1999, 3, 5, 2, 7)},
        {"en_US", 2026, "3/5/2024 2:07 PM", at(2024, 3, 5, 14, 7)},
        {"en_US", 2026, "3/5/24", at(2024, 3, 5)},
    };
    for (const Case& c : cases) {
        // The clock is set to 17 December of each case's year, so the 50-year window moves with
        // it.
        suite::Clock::set(QDateTime(QDate(c.today, 12, 17), QTime(18, 0)));
        EXPECT_EQ(parseImportDateTime(QString::fromLatin1(c.text), QLocale(c.locale)), c.want)
            << c.locale << " " << c.text << " in " << c.today;
    }
    // Clears the set time before the checks that follow.
    suite::Clock::set(std::nullopt);
    // Refused: hour 25, 31 February, a three-digit year, and 29 February in year 01, which is no
    // leap year in 1901, 2001 or 2101.
    for (const char* text :
         {"05.03.2024 25:07", "31.02.24 10:00", "05.03.224 14:07", "29.02.01 08:00"})
        EXPECT_FALSE(parseImportDateTime(QString::fromLatin1(text), QLocale("de_DE")).isValid())
            << text;
}

} // namespace
