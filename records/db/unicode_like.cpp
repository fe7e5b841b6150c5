#include "unicode_like.h"

#include "relay_database.h"

#include <sqlite3.h>
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace records {

namespace {

// The next character of UTF-8 text as SQLite reads it (a malformed sequence gives U+FFFD), so
// that "_" counts characters as SQLite's own LIKE does.
char32_t readUtf8(const unsigned char*& z, const unsigned char* end)
{
    char32_t c = *z++;
    if (c < 0xC0)
        return c;
    const unsigned lead = c - 0xC0;
    c = lead < 32   ? lead
        : lead < 48 ? lead - 32
        : lead < 56 ? lead - 48
        : lead < 60 ? lead - 56
        : lead < 62 ? lead - 60
                    : 0;
    while (z < end && (*z & 0xC0) == 0x80)
        c = (c << 6) + (*z++ & 0x3F);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
        c = 0xFFFD;
    return c;
}

// Appends the full case folding of `c`: one character, or up to three ("ß" gives "ss").
void fold(char32_t c, std::vector<char32_t>& out)
{
    if (c < 0x80) {
        out.push_back(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        return;
    }
    UChar one[2];
    int32_t length = 0;
    UBool unfit = false;
    if (c <= 0x10FFFF)
        U16_APPEND(one, length, 2, UChar32(c), unfit);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        length ? u_strFoldCase(folded, 8, one, length, U_FOLD_CASE_DEFAULT, &status) : 0;
    if (!length || unfit || U_FAILURE(status) || n > 8) {
        out.push_back(c); // beyond Unicode: compared as it is
        return;
    }
    for (int32_t i = 0; i < n;) {
        UChar32 f;
        U16_NEXT(folded, i, n, f);
        out.push_back(char32_t(f));
    }
}

// SQLite hands text over up to its first NUL, as its own LIKE reads it.
std::pair<const unsigned char*, const unsigned char*> textOf(sqlite3_value* v)
{
    const unsigned char* z = sqlite3_value_text(v);
    if (!z)
        return {nullptr, nullptr};
    return {z, z + std::strlen(reinterpret_cast<const char*>(z))};
}

// A pattern read once per statement: its characters folded, with the wildcards marked.
struct Pattern {
    enum : char32_t { AnyRun = 0xFFFFFFFF, OneChar = 0xFFFFFFFE };
    // The pattern's text and its escape, to see that the next row's pattern is the same.
    std::string source;
    char32_t escape;
    std::vector<char32_t> tokens;
    bool matchesNothing = false; // an escape at the end

    Pattern(const unsigned char* z, const unsigned char* end, char32_t e)
        : source(reinterpret_cast<const char*>(z), size_t(end - z)), escape(e)
    {
        // An escape that is also a wildcard character is an escape only.
        const char32_t anyRun = escape == U'%' ? 0 : U'%';
        const char32_t oneChar = escape == U'_' ? 0 : U'_';
        while (z < end) {
            char32_t c = readUtf8(z, end);
            if (escape != 0 && c == escape) {
                if (z == end) {
                    matchesNothing = true;
                    return;
                }
                fold(readUtf8(z, end), tokens);
            } else if (c == anyRun) {
                if (tokens.empty() || tokens.back() != AnyRun)
                    tokens.push_back(AnyRun);
            } else if (c == oneChar) {
                tokens.push_back(OneChar);
            } else {
                fold(c, tokens);
            }
        }
    }

    bool sameAs(const unsigned char* z, const unsigned char* end, char32_t e) const
    {
        return e == escape && source.size() == size_t(end - z) &&
               std::memcmp(source.data(), z, source.size()) == 0;
    }

    // The classic match with one point to go back to: the last "%" and where its run ends.
    bool matches(const std::vector<char32_t>& s) const
    {
        if (matchesNothing)
            return false;
        const size_t n = tokens.size();
        size_t p = 0, i = 0;
        size_t starP = SIZE_MAX, starI = 0;
        while (i < s.size()) {
            if (p < n && tokens[p] == AnyRun) {
                starP = p++;
                starI = i;
            } else if (p < n && (tokens[p] == OneChar || tokens[p] == s[i])) {
                ++p;
                ++i;
            } else if (starP != SIZE_MAX) {
                p = starP + 1;
                i = ++starI;
            } else {
                return false;
            }
        }
        while (p < n && tokens[p] == AnyRun)
            ++p;
        return p == n;
    }
};

void like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(context);
    if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const auto [e, eEnd] = textOf(argv[2]);
        if (!e)
            return;
        const unsigned char* z = e;
        if (z < eEnd)
            escape = readUtf8(z, eEnd);
        if (z != eEnd || e == eEnd) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto [p, pEnd] = textOf(argv[0]);
    const auto [t, tEnd] = textOf(argv[1]);
    if (!p || !t)
        return;

    // The pattern is usually the same for every row of a statement: it is read once and kept
    // with the statement while it stays the same.
    auto* pattern = static_cast<const Pattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<Pattern> made;
    if (!pattern || !pattern->sameAs(p, pEnd, escape)) {
        made = std::make_unique<Pattern>(p, pEnd, escape);
        pattern = made.get();
    }
    thread_local std::vector<char32_t> text;
    text.clear();
    for (const unsigned char* z = t; z < tEnd;)
        fold(readUtf8(z, tEnd), text);
    sqlite3_result_int(context, pattern->matches(text) ? 1 : 0);
    // Handed over last: SQLite may delete it at once.
    if (made)
        sqlite3_set_auxdata(context, 0, made.release(),
                            [](void* d) { delete static_cast<Pattern*>(d); });
}

} // namespace

void registerUnicodeLike(sqlite3* db)
{
    for (int args : {2, 3}) {
        if (sqlite3_create_function_v2(db, "like", args,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, like, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw RecordError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace records
