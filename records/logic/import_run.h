// Storing the rows of a loaded import file as relay records. Columns 1 to 96 of a row go to the
// record's fields 1 to 96 in table order; a missing column stores an empty field, columns past
// the 96th are ignored.
//
// All or nothing: every row is stored inside one transaction, so a value that its field cannot
// take (reported with its line, field and value) leaves the table exactly as it was.
#pragma once

#include "csv_reader.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace records {

class RelayDatabase;

struct ImportOptions {
    bool headingLine = false; // the first row is a heading, not a record
    // A row whose R_LastUpdate equals a stored record's replaces that record's fields 1 to 96
    // (the user's fields 97 to 102 are kept); without it every row is added.
    bool overwrite = false;
};

struct ImportOutcome {
    bool ok = true;
    int added = 0;
    int replaced = 0;
    QString error; // "Line 7: S_AutoManualSwitch: 'maybe' is not a valid ..." when !ok
};

// The number of records the file holds (its rows, less the heading).
int importTotal(const CsvDocument& doc, bool headingLine);

// The progress bar after row r (0 at the file's first row) of `rows`: r / (rows - 1) x 100,
// rounded to the nearest integer, a half to the even one; 100 when there are fewer than 2 rows.
int importProgress(int r, int rows);

// A date and time as the export writes it ("2024/03/05 14:07:09"), as ISO 8601 or the stored
// form, or in the short date and time format (or short date format) of `locale`, the system's
// by default; invalid when it is none of them. A two-digit year there is the year within 50
// years of today (suite::Clock) that ends in those digits; the same form with a four-digit year
// is taken too.
QDateTime parseImportDateTime(const QString& text, const QLocale& locale = QLocale::system());
// The same as the date and time of day written, with no time zone applied.
std::optional<std::pair<QDate, QTime>> readWallClock(const QString& text,
                                                     const QLocale& locale = QLocale::system());

// Called after each stored row with the record's number (1 to importTotal) and the progress.
using ImportProgressFn = std::function<void(int record, int percent)>;

// Stores the rows. A database failure or a refused value rolls everything back and is returned
// in the outcome; nothing is thrown.
ImportOutcome importRecords(RelayDatabase& db, const CsvDocument& doc, const ImportOptions& options,
                            const ImportProgressFn& progress = {});

} // namespace records
