/*
 * Registers an SQL function that hashes all its arguments with SHA-256 into a 32-byte blob. It
 * feeds each value's SQLite storage kind and then its raw bytes, so the result depends on the
 * bytes as stored rather than on any text conversion.
 */
#include "row_digest.h"

#include "relay_database.h"

#include <QCryptographicHash>

#include <sqlite3.h>

namespace records {

namespace {

// Feeds the value's in-memory bytes, so integers, doubles and lengths hash in the machine's byte
// order.
template <typename T> void add(QCryptographicHash& hash, T value)
{
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

void rowDigest(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < argc; ++i) {
        // The kind, and a text's length, first: no two rows give the same run of bytes.
        const int kind = sqlite3_value_type(argv[i]);
        add(hash, char(kind));
        switch (kind) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            add(hash, sqlite3_value_int64(argv[i]));
            break;
        case SQLITE_FLOAT:
            add(hash, sqlite3_value_double(argv[i]));
            break;
        default: {
            // A text's bytes as stored: sqlite3_value_blob converts nothing.
            const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[i]));
            const qint32 size = sqlite3_value_bytes(argv[i]);
            add(hash, size);
            hash.addData(QByteArrayView(bytes, size));
            break;
        }
        }
    }
    const QByteArray digest = hash.result();
    // SQLITE_TRANSIENT makes SQLite copy the 32 bytes before `digest` is destroyed on return.
    sqlite3_result_blob(context, digest.constData(), int(digest.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerRowDigest(sqlite3* db)
{
    // An argument count of -1 accepts any number of values, and SQLITE_DETERMINISTIC lets SQLite
    // use the function in indexes and generated columns.
    if (sqlite3_create_function_v2(db, RowDigestFunction, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   rowDigest, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw RecordError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace records
