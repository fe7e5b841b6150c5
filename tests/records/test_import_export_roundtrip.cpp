// What the export writes, the import reads back as the same records: enclosed fields with
// separators, quotes and line breaks, Windows-1252 letters, number texts and stamps to the
// millisecond. Overwrite then finds every record by its stamp.
#include "import_fixture.h"
#include "logic/export_record_source.h"
#include "logic/export_run.h"
#include "logic/import_run.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace records;
using namespace records::testing;

namespace {

// Fills a database with six records whose descriptions hold a comma, quotes, an umlaut, a
// semicolon, a CRLF break, nothing and edge blanks. It exports them oldest first with a comma, a
// semicolon and a tab as the separator, and imports each file into a fresh database. Every field's
// text must come back equal, record by record. Importing the same document again with Overwrite
// must replace each record, add none and leave the count unchanged.
TEST(ImportExportRoundTrip, ExportedFileImportsAsTheSameRecords)
{
    DatabaseFixture source;
    const QStringList descriptions{QStringLiteral("Pump 3, Line 2"),
                                   QStringLiteral("say \"hi\""),
                                   QStringLiteral("M\u00fchle; Ost"),
                                   QStringLiteral("two\r\nlines"),
                                   QString(),
                                   QStringLiteral(" blanks ")};
    for (int i = 0; i < descriptions.size(); ++i) {
        QVariantList values;
        for (const QString& f : recordFields(stampOf(i), QStringLiteral("SN%1").arg(i)))
            values << f;
        // Each stamp gets i*7+1 extra milliseconds (1, 8, 15 … 36), so every stamp differs from
        // its neighbours only if the export keeps milliseconds.
        values[0] = stampOf(i).addMSecs(i * 7 + 1);
        values[indexOf(QStringLiteral("R_Desc"))] = descriptions[i];
        // The comparison below is on text, so this value must come back as "-0.50", with its sign
        // and trailing zero, not as "-0.5".
        values[indexOf(QStringLiteral("C_V_Factor"))] = QStringLiteral("-0.50");
        source.db.insert(values);
    }
    RecordQuery oldestFirst;
    oldestFirst.ascending = true;

    for (const QChar separator : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        SCOPED_TRACE(int(separator.unicode()));
        ExportSettings settings;
        settings.fileName = source.dir.filePath(QStringLiteral("export.txt"));
        settings.separator = separator;
        runExport(RecordSource(source.db, oldestFirst), settings);

        QFile file(settings.fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        CsvDocument doc;
        doc.load(decodeImportText(file.readAll()), separator);
        DatabaseFixture target;
        // The first option is the heading flag, which takes the exported file's first line as a
        // heading; the second, Overwrite, is off.
        const ImportOutcome out = importRecords(target.db, doc, {true, false});
        ASSERT_TRUE(out.ok) << out.error.toStdString();

        const QList<RelayRecord> before = source.all();
        const QList<RelayRecord> after = target.all();
        ASSERT_EQ(after.size(), before.size());
        // Comparing by position relies on target.all() listing records in the same order as
        // source.all().
        for (int r = 0; r < before.size(); ++r)
            for (int k = 0; k < FieldCount; ++k)
                EXPECT_EQ(after[r].text(k), before[r].text(k))
                    << "record " << r << " " << fieldName(k).toStdString();

        // The same file with Overwrite replaces each record instead of adding one.
        const ImportOutcome again = importRecords(target.db, doc, {true, true});
        ASSERT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_EQ(again.replaced, before.size());
        EXPECT_EQ(again.added, 0);
        EXPECT_EQ(target.count(), before.size());
    }
}

} // namespace
