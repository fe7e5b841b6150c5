// A digest of a row as SQLite stores it: the kind and the exact bytes of every value. Text that
// is not valid UTF-8 (as some other programs store it) counts as it is stored, not as it reads
// after a conversion, so a post or delete finds the record as it was read by its digest.
#pragma once

struct sqlite3;

namespace records {

// The SQL function relay_row_digest(value, ...): a blob that changes whenever a value does.
inline constexpr const char* RowDigestFunction = "relay_row_digest";

// Puts relay_row_digest in place on the connection; throws RecordError.
void registerRowDigest(sqlite3* db);

} // namespace records
