// The dBase table and the Paradox table, written by their libraries through checked streams.
#include "checked_file.h"
#include "export_encoding.h"
#include "export_writers.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace records {

namespace {

// Digits before and after the decimal point of a number text, and its length.
struct NumberShape {
    int length = 1;
    int decimals = 0;
};

NumberShape shapeOf(const QString& v)
{
    NumberShape s;
    s.length = int(v.size());
    const qsizetype dot = v.indexOf(u'.');
    if (dot >= 0)
        s.decimals = int(v.size() - dot - 1);
    return s;
}

} // namespace

// ---- dBase table ------------------------------------------------------------------------------

namespace {

// dBase field names have at most 10 letters; a name cut to the same 10 as an earlier one ends
// in a number instead ("L_LastFaul", "L_LastFau2", ...).
QStringList dbfNames(const QStringList& names)
{
    QStringList out;
    std::set<QString> taken;
    for (const QString& name : names) {
        QString n = name.left(10);
        for (int k = 2; taken.count(n.toUpper()); ++k) {
            const QString suffix = QString::number(k);
            n = name.left(10 - suffix.size()) + suffix;
        }
        taken.insert(n.toUpper());
        out << n;
    }
    return out;
}

struct DbfCloser {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};

// shapelib's file hooks carry no context of their own: the table being written keeps its
// failure slot here while it is written (one table at a time per thread).
thread_local int* dbfFailure = nullptr;

SAHooks checkedDbfHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = [](const char* name, const char* access) {
        return reinterpret_cast<SAFile>(suite::openCheckedStream(name, access, dbfFailure));
    };
    hooks.Error = [](const char*) {}; // the failure is told with the system's reason
    return hooks;
}

} // namespace

void writeDbf(const ExportSource& source, const ExportSettings& settings, const QString& path)
{
    const QList<ExportColumn>& columns = source.columns();
    // Field sizes come from the data: a first pass finds the longest text and the widest
    // number of each column.
    std::vector<int> width(columns.size(), 1), decimals(columns.size(), 0),
        whole(columns.size(), 1);
    source.forEachRow([&](const QStringList& values) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString& v = values.at(c);
            if (columns[c].kind == Kind::Number && exportNumber(v)) {
                const NumberShape s = shapeOf(v);
                decimals[c] = std::max(decimals[c], s.decimals);
                whole[c] = std::max(whole[c], s.length - (s.decimals ? s.decimals + 1 : 0));
            } else {
                width[c] = std::max(width[c], int(encoded(v, settings.charset).size()));
            }
        }
        return true;
    });

    // Windows-1252 is language driver 0x57; UTF-8 has none and goes into the ".cpg" note.
    const char* codePage = settings.charset == Charset::Ansi ? "LDID/87" : "UTF-8";
    int failure = 0;
    dbfFailure = &failure;
    struct Release {
        ~Release() { dbfFailure = nullptr; }
    } release;
    SAHooks hooks = checkedDbfHooks();
    std::unique_ptr<DBFInfo, DbfCloser> dbf(
        DBFCreateLL(QFile::encodeName(path).constData(), codePage, &hooks));
    if (!dbf)
        throw ExportError(failure ? suite::systemReason(failure)
                                  : QStringLiteral("The dBase table cannot be created."));
    const QStringList names = dbfNames(source.columnNames());
    std::vector<DBFFieldType> types(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QByteArray name = names[c].toLatin1();
        int added = -1;
        switch (columns[c].kind) {
        case Kind::Boolean:
            types[c] = FTLogical;
            added = DBFAddNativeFieldType(dbf.get(), name.constData(), 'L', 1, 0);
            break;
        case Kind::Number: {
            // Numbers keep the text they were stored with, right-aligned in the field.
            const int w = whole[c] + (decimals[c] ? decimals[c] + 1 : 0);
            width[c] = std::max({width[c], w, 1});
            types[c] = FTDouble;
            added = DBFAddNativeFieldType(dbf.get(), name.constData(), 'N', std::min(width[c], 255),
                                          std::min(decimals[c], 15));
            break;
        }
        case Kind::DateTime:
        case Kind::Text:
            types[c] = FTString;
            width[c] = std::min(width[c], 254);
            added = DBFAddNativeFieldType(dbf.get(), name.constData(), 'C', width[c], 0);
            break;
        }
        if (added < 0)
            throw ExportError(QStringLiteral("Field %1 cannot be added to the dBase table.")
                                  .arg(columns[c].name));
    }

    int record = 0;
    bool ok = true;
    source.forEachRow([&](const QStringList& values) {
        for (qsizetype c = 0; c < columns.size() && ok; ++c) {
            const int field = int(c);
            const QString& v = values.at(c);
            if (v.isEmpty()) {
                ok = DBFWriteNULLAttribute(dbf.get(), record, field);
                continue;
            }
            switch (types[c]) {
            case FTLogical: {
                const char t =
                    v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 'T' : 'F';
                ok = DBFWriteLogicalAttribute(dbf.get(), record, field, t);
                break;
            }
            case FTDouble: {
                if (!exportNumber(v)) {
                    ok = DBFWriteNULLAttribute(dbf.get(), record, field);
                    break;
                }
                QByteArray text = v.toLatin1().rightJustified(width[c], ' ', true);
                ok = DBFWriteAttributeDirectly(dbf.get(), record, field, text.data());
                break;
            }
            default: {
                // The library copies at most the field's width; a longer text is cut.
                QByteArray text = encoded(v, settings.charset);
                text.truncate(width[c]);
                ok = DBFWriteAttributeDirectly(dbf.get(), record, field, text.data());
                break;
            }
            }
        }
        ++record;
        return ok && failure == 0;
    });
    dbf.reset(); // DBFClose writes the last record and the header with the record count
    if (failure != 0)
        throw ExportError(suite::systemReason(failure));
    if (!ok)
        throw ExportError(
            QStringLiteral("Record %1 could not be written to the dBase table.").arg(record));
}

// ---- Paradox table ----------------------------------------------------------------------------

namespace {

struct StreamCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

struct PxDeleter {
    void operator()(pxdoc_t* p) const
    {
        PX_close(p);
        PX_delete(p);
    }
};

void pxError(pxdoc_t*, int type, const char* msg, void* data)
{
    if (type == PX_Warning)
        return;
    auto* reason = static_cast<QString*>(data);
    if (reason->isEmpty())
        *reason = QString::fromLocal8Bit(msg);
}

// Paradox time stamps count milliseconds from the first day of year 1 (day 1).
double pxTimestamp(const QDateTime& t)
{
    const qint64 days = t.date().toJulianDay() - 1721425;
    return double(days) * 86400000.0 + double(t.time().msecsSinceStartOfDay());
}

} // namespace

void writeParadox(const ExportSource& source, const ExportSettings& settings, const QString& path)
{
    const QList<ExportColumn>& columns = source.columns();
    std::vector<int> width(columns.size(), 1);
    source.forEachRow([&](const QStringList& values) {
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (columns[c].kind == Kind::Text ||
                (columns[c].kind == Kind::DateTime && !parseExportStamp(values.at(c)).isValid()))
                width[c] = std::max(width[c], int(encoded(values.at(c), Charset::Ansi).size()));
        return true;
    });

    static const bool booted = (PX_boot(), true);
    (void)booted;
    // The library writes through a stream of ours, which keeps the system's reason of a failed
    // write (the library's own words for one are misleading).
    int failure = 0;
    std::unique_ptr<FILE, StreamCloser> stream(
        suite::openCheckedStream(QFile::encodeName(path).constData(), "wb+", &failure));
    if (!stream)
        throw ExportError(suite::systemReason(errno));
    QString reason;
    std::unique_ptr<pxdoc_t, PxDeleter> px(PX_new3(pxError, nullptr, nullptr, nullptr, &reason));
    if (!px)
        throw ExportError(QStringLiteral("The Paradox table could not be created."));
    // The library frees the field list and its names with its own allocator.
    auto* fields = static_cast<pxfield_t*>(
        px->malloc(px.get(), sizeof(pxfield_t) * size_t(columns.size()), "field list"));
    std::vector<int> types(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QByteArray name = columns[c].name.left(25).toLatin1();
        fields[c].px_fname =
            static_cast<char*>(px->malloc(px.get(), size_t(name.size()) + 1, "name"));
        std::memcpy(fields[c].px_fname, name.constData(), size_t(name.size()) + 1);
        fields[c].px_fdc = 0;
        switch (columns[c].kind) {
        case Kind::Boolean:
            types[c] = pxfLogical;
            fields[c].px_flen = 1;
            break;
        case Kind::Number:
            types[c] = pxfNumber;
            fields[c].px_flen = 8;
            break;
        case Kind::DateTime:
            if (width[c] == 1) {
                types[c] = pxfTimestamp;
                fields[c].px_flen = 8;
                break;
            }
            [[fallthrough]];
        case Kind::Text:
            types[c] = pxfAlpha;
            fields[c].px_flen = std::min(width[c], 255);
            break;
        }
        fields[c].px_ftype = char(types[c]);
    }
    if (PX_create_fp(px.get(), fields, int(columns.size()), stream.get(), pxfFileTypNonIndexDB) < 0)
        throw ExportError(failure ? suite::systemReason(failure)
                          : reason.isEmpty()
                              ? QStringLiteral("The Paradox table could not be created.")
                              : reason);
    px->px_head->px_doscodepage = 1252;
    // `path` is the new file beside the target: the table takes the target's name.
    PX_set_tablename(
        px.get(), QFile::encodeName(QFileInfo(settings.fileName).completeBaseName()).constData());

    std::vector<pxval_t> cells(columns.size());
    std::vector<pxval_t*> cellPointers(columns.size());
    std::vector<QByteArray> texts(columns.size());
    bool ok = true;
    source.forEachRow([&](const QStringList& values) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            pxval_t& cell = cells[c];
            cell = pxval_t{};
            cell.type = types[c];
            cellPointers[c] = &cell;
            const QString& v = values.at(c);
            cell.isnull = v.isEmpty();
            if (cell.isnull)
                continue;
            switch (types[c]) {
            case pxfLogical:
                cell.value.lval = v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
                break;
            case pxfNumber:
                if (const auto n = exportNumber(v))
                    cell.value.dval = *n;
                else
                    cell.isnull = 1;
                break;
            case pxfTimestamp:
                cell.value.dval = pxTimestamp(parseExportStamp(v));
                break;
            default:
                texts[c] = encoded(v, Charset::Ansi).left(fields[c].px_flen);
                cell.value.str.val = texts[c].data();
                cell.value.str.len = int(texts[c].size());
                break;
            }
        }
        ok = PX_insert_record(px.get(), cellPointers.data()) >= 0 && reason.isEmpty() &&
             failure == 0;
        return ok;
    });
    px.reset(); // writes the header
    if (std::fclose(stream.release()) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        throw ExportError(suite::systemReason(failure));
    if (!ok || !reason.isEmpty())
        throw ExportError(
            reason.isEmpty() ? QStringLiteral("A record could not be written to the Paradox table.")
                             : reason);
}

} // namespace records
