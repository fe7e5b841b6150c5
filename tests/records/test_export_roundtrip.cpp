// Export then import: the delimited text the quick export writes, read by the CSV import into an
// empty table, gives the same records (fields 1 to 96, which the import takes; 97 to 102 are
// typed in by hand and stay empty in imported records).
#include "logic/export_record_source.h"
#include "logic/export_run.h"
#include "logic/import_run.h"
#include "test_export_fixture.h"

#include <QTemporaryDir>

using namespace records;

namespace {

// Gathers the records that forEach hands over under an ascending query, so that source and target
// come back in the same order and can be compared index by index.
QList<RelayRecord> allRecords(const RelayDatabase& db)
{
    QList<RelayRecord> out;
    RecordQuery q;
    q.ascending = true;
    db.forEach(q, [&](const RelayRecord& r) {
        out << r;
        return true;
    });
    return out;
}

// Only the positional fields are filled and compared; the import under test takes those fields,
// and fields typed in by hand are left out.
TEST(ExportImport, QuickExportTextImportsBackUnchanged)
{
    QTemporaryDir dir;
    RelayDatabase source(QStringLiteral("export_roundtrip_source"));
    source.open(dir.filePath(QStringLiteral("source.sqlite")));
    const QStringList descriptions = {QStringLiteral("Fan"), test::HardText,
                                      QStringLiteral("  blanks kept  ")};
    for (int n = 0; n < 3; ++n) {
        QVariantList values;
        for (int f = 0; f < PositionalFieldCount; ++f) {
            switch (fieldKind(f)) {
            case Kind::DateTime:
                // The seconds and milliseconds differ for each record. For n = 2, 08:00:00.014
                // plus 122 seconds gives 2024-03-05 08:02:02.014.
                values << QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0, 7 * n)).addSecs(61 * n);
                break;
            case Kind::Number:
                // Odd fields hold the text "0.50", whose trailing zero must survive the round
                // trip. Even fields hold f·n, so field 4 of record 2 is "8".
                values << (f % 2 ? QStringLiteral("0.50") : QString::number(f * n));
                break;
            case Kind::Boolean:
                values << ((f + n) % 2 == 0);
                break;
            case Kind::Text:
                values << QStringLiteral("t%1 %2").arg(f).arg(n);
                break;
            }
        }
        // Record 1 gets HardText, with its separator, quote and line break. Record 2 keeps leading
        // and trailing blanks, which a careless import would trim.
        values[indexOf(QStringLiteral("R_Desc"))] = descriptions[n];
        // An empty field has to come back as an empty text.
        values[indexOf(QStringLiteral("L_LastFault2"))] = QString(); // an empty field
        source.insert(values);
    }

    // Each pass writes the same file name again, so each pass reads only its own separator's
    // export.
    for (QChar separator : {u',', u';', u'\t'}) {
        ExportSettings s;
        s.separator = separator;
        s.fileName = dir.filePath(QStringLiteral("Export.txt"));
        runExport(RecordSource(source, RecordQuery{}), s);

        QFile f(s.fileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        CsvDocument doc;
        // The same separator the export was given is passed to the loader. A different one would
        // split fields in the wrong places.
        doc.load(decodeImportText(f.readAll()), separator);
        RelayDatabase target(QStringLiteral("export_roundtrip_target"));
        const QString targetFile = dir.filePath(QStringLiteral("target.sqlite"));
        // Removing the file gives each pass an empty target, so added is 3 on every pass and the
        // comparison below sees only this pass's records.
        QFile::remove(targetFile);
        target.open(targetFile);
        ImportOptions options;
        // The export writes the field-name line first, so the import is told to skip it as a
        // heading.
        options.headingLine = true;
        const ImportOutcome outcome = importRecords(target, doc, options);
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        EXPECT_EQ(outcome.added, 3);

        const QList<RelayRecord> before = allRecords(source), after = allRecords(target);
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype r = 0; r < before.size(); ++r)
            for (int field = 0; field < PositionalFieldCount; ++field)
                EXPECT_EQ(after[r].text(field), before[r].text(field))
                    << "separator '" << QString(separator).toStdString() << "' record " << r
                    << " field " << fieldName(field).toStdString();
        // Closing the target before the next pass deletes and reopens its file.
        target.close();
    }
}

} // namespace
