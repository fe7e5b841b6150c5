// Writes an older relay table, "Relay.DB", with pxlib: the first 96 fields of the relay record
// table (time stamps, alpha texts, logicals and numbers) and generated rows. The try-out of
// RecMigrate and its benchmark migrate such a table.
#pragma once

#include <QDate>
#include <QString>

namespace paradox_writer {

// Writes `rows` rows to `path`, replacing the file. Row i is dated first + i * days / rows at
// 09:00, so that the rows spread evenly over `days` days; R_SerNo is "ZK" + (100000 + i).
// Returns false with `error` set when the table cannot be written.
bool writeRelayTable(const QString& path, int rows, const QDate& first, int days,
                     QString* error = nullptr);

} // namespace paradox_writer
