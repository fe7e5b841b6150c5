// LIKE that ignores letter case as Unicode's full default case folding does, not only for A to
// Z as SQLite's own LIKE does: "überlast" and "ÜBERLAST" both find "Überlast", and "strasse"
// finds "Straße" (a letter may fold to several: "ß" to "ss"). The pattern and the text are both
// folded, then matched as SQLite's LIKE matches: "%" matches any run of folded characters (none
// too), "_" exactly one (so "ß" takes two), ESCAPE makes the next character literal (an escape
// at the pattern's end matches nothing), a NULL operand gives NULL, and a pattern longer than
// the connection's LIKE pattern limit is an error. The folding has no language rule: the
// dotted capital "İ" folds to "i" and a combining dot above, so "istanbul" does not find
// "İstanbul" ("%stanbul" does).
#pragma once

struct sqlite3;

namespace records {

// Puts LIKE (with and without ESCAPE) of the connection in place; throws RecordError.
void registerUnicodeLike(sqlite3* db);

} // namespace records
