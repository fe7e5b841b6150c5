// The import: every source row becomes one record of the relay record database, all in one
// transaction. Either every row is appended, or none is and the error names the row that
// stopped it, so an import run again after a failure can never duplicate rows.
//
// Field k of a record (fields.h) takes the source field of the same name, names compared
// without regard to letter case; field 1, `R_LastUpdate`, takes a new stamp (stamp_offset.h)
// made from the date of the source row's `R_LastUpdate`. Fields 1 to 96 must all be in the
// source; the user-entered fields 97 to 102 are copied when the source has them (an older
// "Relay10" table does) and stay empty otherwise.
#pragma once

#include "source_rows.h"

#include "db/relay_database.h"

#include <QString>

#include <stdexcept>

namespace recmigrate {

// Why an import stored nothing. `row` is the 1-based position of the source row in import
// order (0 when no row is to blame), `serialNumber` its `R_SerNo`.
class ImportError : public std::runtime_error {
public:
    ImportError(int row, const QString& serialNumber, const QString& reason);

    int row() const { return row_; }
    const QString& serialNumber() const { return serialNumber_; }
    const QString& reason() const { return reason_; }
    // The message for the user: what was stored (nothing), which row, and why.
    const QString& message() const { return message_; }

private:
    int row_;
    QString serialNumber_;
    QString reason_;
    QString message_;
};

// Where the rows go. The program's is the record database; the stamp search asks it for every
// candidate stamp, so its look-up must stay an indexed one.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // True when a record holds exactly this stamp.
    virtual bool stampExists(const QDateTime& stamp) const = 0;
    // Appends a record of all fields; throws records::RecordError when a value is refused.
    virtual void append(const QVariantList& values) = 0;
};

// Appends every row of `source`, in its order, to the open database `db` in one transaction;
// returns the number of rows appended (0 for an empty source). Throws ImportError, with
// nothing stored.
int importRows(const SourceRows& source, records::RelayDatabase& db);

// The row loop of importRows on any sink: stops at the first row that cannot be appended with
// ImportError, leaving the rows appended before it in the sink (importRows rolls them back).
int appendRows(const SourceRows& source, RecordSink& sink);

} // namespace recmigrate
