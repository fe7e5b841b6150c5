// The 96 values of "Save Current Values": what ZkFront knows about the connected relay at this
// moment, in the order of the record's fields 1 to 96, ready for RelayDatabase::insert.
#pragma once

#include "db/relay_database.h"
#include "link/main_state.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <array>

namespace records {

// What the main window's controls show at the moment of the save.
struct ShownValues {
    QString serialNo;    // ActualRP13: the serial number as displayed
    QString relayType;   // ActualRS6: the model number as displayed, 3 digits
    QString description; // the save dialog's "Drive Name:"
    QString r2Timer;     // "h:nn:ss"
    QString r3Timer;
    std::array<bool, 16> r2Map{}; // cbR2_0 .. cbR2_15
    std::array<bool, 16> r3Map{}; // cbR3_0 .. cbR3_15
    QString controlD;             // Control_D: the selected in-service option
    QString extRelay2;            // Control_D_R2
    QString extRelay3;            // Control_D_R3
    bool ptcAlarm = false;        // cbControl_D_ALF4
    bool unbalAlarm = false;      // cbControl_D_ALF3
    bool minLoadAlarm = false;    // cbControl_D_ALF2
    bool overloadAlarm = false;   // cbControl_D_ALF1
};

// Fields 1 to 96 in order: the stamp `now`, the shown texts and the data objects' values.
// Booleans are handed over as bool, the stamp as QDateTime, everything else as text.
QVariantList saveValues(const zkfront::MainState& state, const ShownValues& shown,
                        const QDateTime& now);

// What the save asks before it stores values while ZkFront is not connected (the window does
// not show "Connected!"): the values are then only the last ones read, at the time it names.
// Empty while connected: the save then asks nothing.
QString notConnectedQuestion(const zkfront::MainState& state);

// Inserts `values` as one new record with its stamp (value 0) moved on by one millisecond
// while a record already holds it, so every record's stamp stays unique. Returns the rowid;
// throws RecordError (nothing stored) when the database refuses a value.
qint64 saveRecord(RelayDatabase& db, QVariantList values);

} // namespace records
