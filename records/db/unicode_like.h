// LIKE that ignores letter case for every letter, not only A to Z as SQLite's own LIKE does:
// "überlast" and "ÜBERLAST" both find "Überlast". Letters are compared by their Unicode case
// folding, one character for one, so the rest is SQLite's LIKE unchanged: "%" matches any run
// of characters (none too), "_" exactly one, ESCAPE makes the next character literal (an escape
// at the pattern's end matches nothing), a NULL operand gives NULL, and a pattern longer than
// the connection's LIKE pattern limit is an error.
#pragma once

struct sqlite3;

namespace records {

// Puts LIKE (with and without ESCAPE) of the connection in place; throws RecordError.
void registerUnicodeLike(sqlite3* db);

} // namespace records
