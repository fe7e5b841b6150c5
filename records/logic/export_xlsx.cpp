// The workbook (.xlsx) through libxlsxwriter, and the check that it was written whole.
//
// libxlsxwriter writes a sheet's rows into temporary files of its own and copies them into the
// workbook when it is closed, without checking those writes: on a full disk or under a size
// limit it reports success over a sheet cut short. So the rows' temporary file (which the
// worksheet keeps in a public member) is checked after every row, and the finished workbook is
// read back: its sheet must hold every row and end as a sheet ends.
#include "checked_file.h"
#include "export_encoding.h"
#include "export_writers.h"
#include "local_file.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace records {

namespace {

quint32 le16(const char* p)
{
    return quint8(p[0]) | quint32(quint8(p[1])) << 8;
}
quint32 le32(const char* p)
{
    return le16(p) | le16(p + 2) << 16;
}
quint64 le64(const char* p)
{
    return le32(p) | quint64(le32(p + 4)) << 32;
}

// Where the data of the zip member `name` starts, or -1 when the archive does not hold it
// (deflated) or is no archive.
qint64 memberData(QFile& zip, const QByteArray& name)
{
    const qint64 size = zip.size();
    const qint64 tailSize = std::min<qint64>(size, 0xFFFF + 22);
    if (!zip.seek(size - tailSize))
        return -1;
    const QByteArray tail = zip.read(tailSize);
    const qsizetype end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || tail.size() - end < 22)
        return -1;
    qint64 directory = le32(tail.constData() + end + 16);
    qint64 directorySize = le32(tail.constData() + end + 12);
    if (directory == 0xFFFFFFFF && end >= 20 &&
        tail.mid(end - 20, 4) == QByteArrayLiteral("PK\x06\x07")) {
        // A zip64 archive: its end record holds the directory's place.
        if (!zip.seek(qint64(le64(tail.constData() + end - 20 + 8))))
            return -1;
        const QByteArray end64 = zip.read(56);
        if (end64.size() < 56 || !end64.startsWith(QByteArrayLiteral("PK\x06\x06")))
            return -1;
        directorySize = qint64(le64(end64.constData() + 40));
        directory = qint64(le64(end64.constData() + 48));
    }
    if (directory < 0 || directorySize < 0 || directory + directorySize > size ||
        !zip.seek(directory))
        return -1;
    const QByteArray entries = zip.read(directorySize);
    for (qsizetype at = 0; at + 46 <= entries.size();) {
        const char* e = entries.constData() + at;
        if (std::memcmp(e, "PK\x01\x02", 4) != 0)
            return -1;
        const quint32 method = le16(e + 10), nameLength = le16(e + 28), extraLength = le16(e + 30),
                      commentLength = le16(e + 32);
        qint64 local = le32(e + 42);
        if (at + 46 + nameLength + extraLength > entries.size())
            return -1;
        if (entries.mid(at + 46, nameLength) == name) {
            if (method != Z_DEFLATED)
                return -1;
            if (local == 0xFFFFFFFF) {
                // zip64 extra field: the sizes that overflowed come first, then the offset.
                const char* x = e + 46 + nameLength;
                for (quint32 k = 0; k + 4 <= extraLength;) {
                    const quint32 id = le16(x + k), length = le16(x + k + 2);
                    if (id == 1) {
                        quint32 skip = (le32(e + 24) == 0xFFFFFFFF ? 8 : 0) +
                                       (le32(e + 20) == 0xFFFFFFFF ? 8 : 0);
                        if (skip + 8 <= length)
                            local = qint64(le64(x + k + 4 + skip));
                    }
                    k += 4 + length;
                }
            }
            char header[30];
            if (!zip.seek(local) || zip.read(header, 30) != 30 ||
                std::memcmp(header, "PK\x03\x04", 4) != 0)
                return -1;
            return local + 30 + le16(header + 26) + le16(header + 28);
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    return -1;
}

// The system's reason why the copy of a sheet (`bytes` at least) did not fit beside the
// workbook, asked for by reserving that much in a new file of the same folder; 0 when it fits.
int reserveFailure(const QString& folder, qint64 bytes)
{
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.space.XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    ::unlink(name.constData());
    const int failure = ::posix_fallocate(fd, 0, off_t(bytes));
    ::close(fd);
    return failure;
}

// The last `n` bytes of `before` followed by `piece`.
QByteArray tail(const QByteArray& before, QByteArrayView piece, qsizetype n)
{
    if (piece.size() >= n)
        return piece.last(n).toByteArray();
    return (before + piece.toByteArray()).right(n);
}

} // namespace

bool workbookSheetComplete(const QString& path, qint64 rows)
{
    QFile zip(path);
    if (!suite::openLocalFile(zip).isEmpty())
        return false;
    const qint64 data = memberData(zip, QByteArrayLiteral("xl/worksheets/sheet1.xml"));
    if (data < 0 || !zip.seek(data))
        return false;

    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    constexpr qsizetype Chunk = 1 << 16;
    const QByteArray RowTag = QByteArrayLiteral("<row ");
    QByteArray in(Chunk, Qt::Uninitialized), out(Chunk, Qt::Uninitialized);
    QByteArray carry; // the last bytes of the previous piece: a tag may straddle two pieces
    QByteArray last;  // the last bytes of the sheet
    qint64 found = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        if (z.avail_in == 0) {
            const qint64 n = zip.read(in.data(), Chunk);
            if (n < 0)
                break;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(n); // none at the archive's end: inflate then says so
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(Chunk);
        result = inflate(&z, Z_NO_FLUSH);
        const QByteArrayView produced(out.constData(), Chunk - qsizetype(z.avail_out));
        // Tags inside this piece, and one that begins in the carried bytes and ends here.
        found += produced.count(RowTag);
        found += (carry + produced.first(qMin(produced.size(), RowTag.size() - 1)).toByteArray())
                     .count(RowTag);
        carry = tail(carry, produced, RowTag.size() - 1);
        last = tail(last, produced, 32);
    }
    inflateEnd(&z);
    return result == Z_STREAM_END && found == rows &&
           last.trimmed().endsWith(QByteArrayLiteral("</worksheet>"));
}

void writeXlsx(const ExportSource& source, const ExportSettings& settings, const QString& path)
{
    // Constant-memory mode writes each row out as the next one starts, so a list of any length
    // needs about the memory of one row. Its texts are kept in the cells (no shared table).
    const QByteArray tmpDir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = 1;
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    options.use_zip64 = 1;
    errno = 0;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        throw ExportError(errno != 0 ? suite::systemReason(errno)
                                     : QStringLiteral("The workbook could not be created."));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Relay10");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy/mm/dd hh:mm:ss.000");

    const QList<ExportColumn>& columns = source.columns();
    for (qsizetype c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             columns[c].kind == Kind::DateTime ? 23 : 14, nullptr);
    lxw_row_t row = 0;
    qint64 rowsWithCells = 0;
    lxw_error failure = LXW_NO_ERROR;
    int writeFailure = 0;
    // The rows go to the temporary file as the next row starts; a failed write there shows
    // in the stream's error flag, with errno from the write that failed.
    auto rowsWritten = [&] {
        FILE* rows = sheet->optimize_tmpfile;
        if (rows && writeFailure == 0 && std::ferror(rows))
            writeFailure = errno != 0 ? errno : EIO;
        return writeFailure == 0;
    };
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = e;
    };
    auto writeText = [&](lxw_col_t c, const QString& v, lxw_format* f) {
        // A cell holds at most 32,767 characters.
        check(worksheet_write_string(sheet, row, c, v.left(32767).toUtf8().constData(), f));
    };
    if (settings.fieldNames) {
        for (qsizetype c = 0; c < columns.size(); ++c)
            writeText(lxw_col_t(c), columns[c].name, bold);
        ++row;
        ++rowsWithCells;
    }
    source.forEachRow([&](const QStringList& values) {
        if (row >= LXW_ROW_MAX) {
            failure = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            return false;
        }
        bool cells = false;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString& v = values.at(c);
            if (v.isEmpty())
                continue;
            cells = true;
            const lxw_col_t col = lxw_col_t(c);
            if (columns[c].kind == Kind::Number) {
                if (const auto n = exportNumber(v)) {
                    check(worksheet_write_number(sheet, row, col, *n, nullptr));
                    continue;
                }
            } else if (columns[c].kind == Kind::DateTime) {
                const QDateTime t = parseExportStamp(v);
                if (t.isValid() && t.date().year() >= 1900) {
                    lxw_datetime dt{
                        t.date().year(),   t.date().month(),
                        t.date().day(),    t.time().hour(),
                        t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
                    check(worksheet_write_datetime(sheet, row, col, &dt, stamp));
                    continue;
                }
            }
            writeText(col, v, nullptr);
        }
        ++row;
        rowsWithCells += cells ? 1 : 0;
        return failure == LXW_NO_ERROR && rowsWritten();
    });
    qint64 rowBytes = 0;
    if (FILE* rows = sheet->optimize_tmpfile; rows && rowsWritten()) {
        if (std::fflush(rows) != 0)
            writeFailure = errno;
        rowBytes = std::ftell(rows);
    }
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int closeErrno = errno;
    if (writeFailure != 0)
        throw ExportError(suite::systemReason(writeFailure));
    if (failure == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw ExportError(QStringLiteral("A worksheet holds at most %1 rows.").arg(LXW_ROW_MAX));
    if (failure != LXW_NO_ERROR)
        throw ExportError(QString::fromUtf8(lxw_strerror(failure)));
    if (closed != LXW_NO_ERROR)
        throw ExportError(closeErrno != 0 ? suite::systemReason(closeErrno)
                                          : QString::fromUtf8(lxw_strerror(closed)));
    if (!workbookSheetComplete(path, rowsWithCells)) {
        // The copy of the rows made while closing was cut; the library has forgotten why.
        const int why = reserveFailure(QFileInfo(path).absolutePath(), rowBytes + (1 << 20));
        throw ExportError(why != 0 ? suite::systemReason(why)
                                   : QStringLiteral("The workbook's sheet was not written whole."));
    }
}

} // namespace records
