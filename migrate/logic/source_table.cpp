#include "source_table.h"

#include "local_file.h"
#include "paradox_layout.h"
#include "paradox_values.h"

#include <QFile>
#include <QHash>

extern "C" {
#include <paradox.h>
}
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace recmigrate {

namespace {

const QString LastUpdate = QStringLiteral("R_LastUpdate");

// A field as the header was checked to hold it, with its name.
struct FieldInfo : ParadoxField {
    QString name;
};

bool allZero(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// pxlib reads the table through this stream over the mapped file. While pxlib opens the table
// the stream allows only so many seeks into the data blocks: pxlib's walk of the block chain at
// open follows each block's link without bound, and when the blocks are encrypted the chain check
// cannot vouch for it beforehand. A refused seek makes pxlib's walk fail, and the open with it.
class GuardedStream {
public:
    GuardedStream() = default;
    GuardedStream(const GuardedStream&) = delete;
    GuardedStream& operator=(const GuardedStream&) = delete;
    ~GuardedStream()
    {
        if (fp_)
            std::fclose(fp_);
    }

    bool open(const uchar* data, qint64 size, const ParadoxLayout& layout)
    {
        data_ = data;
        size_ = size;
        blocksStart_ = layout.headerSize;
        // Each block sought a few times over.
        budget_ = 16 + 8 * qint64(layout.fileBlocks);
        fp_ =
            fopencookie(this, "rb", {&GuardedStream::read, nullptr, &GuardedStream::seek, nullptr});
        if (fp_)
            std::setvbuf(fp_, nullptr, _IOFBF, size_t(layout.blockSize));
        return fp_ != nullptr;
    }
    FILE* fp() const { return fp_; }
    void endOfOpen() { budget_ = std::numeric_limits<qint64>::max(); }
    bool exhausted() const { return exhausted_; }

private:
    // Only seeks into the data blocks count.
    bool spend(qint64 at)
    {
        if (at < blocksStart_ || budget_ > 0) {
            budget_ -= at >= blocksStart_;
            return true;
        }
        exhausted_ = true;
        return false;
    }
    static ssize_t read(void* cookie, char* buf, size_t n)
    {
        auto* s = static_cast<GuardedStream*>(cookie);
        const qint64 left = std::max<qint64>(0, s->size_ - s->pos_);
        const auto count = qint64(std::min<size_t>(n, size_t(left)));
        if (count > 0)
            std::memcpy(buf, s->data_ + s->pos_, size_t(count));
        s->pos_ += count;
        return ssize_t(count);
    }
    static int seek(void* cookie, off64_t* offset, int whence)
    {
        auto* s = static_cast<GuardedStream*>(cookie);
        const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos_ : s->size_;
        const qint64 to = base + *offset;
        const bool tell = whence == SEEK_CUR && *offset == 0;
        if (to < 0 || (!tell && !s->spend(to)))
            return -1;
        s->pos_ = to;
        *offset = to;
        return 0;
    }

    const uchar* data_ = nullptr;
    qint64 size_ = 0;
    qint64 pos_ = 0;
    qint64 blocksStart_ = 0;
    qint64 budget_ = 0;
    bool exhausted_ = false;
    FILE* fp_ = nullptr;
};

// Allocations of pxlib come zeroed: its block index is allocated for every block of the file but
// filled only for the blocks of the chain, and the rest must read as no block.
void* zeroedAlloc(pxdoc_t*, size_t size, const char*)
{
    return std::calloc(1, size);
}
void* pxRealloc(pxdoc_t*, void* p, size_t size, const char*)
{
    return std::realloc(p, size);
}
void pxFree(pxdoc_t*, void* p)
{
    std::free(p);
}

void bootPxlib()
{
    static std::once_flag once;
    std::call_once(once, [] { PX_boot(); });
}

} // namespace

struct SourceTable::Impl {
    QString path;
    QFile file;
    const uchar* map = nullptr;
    qint64 size = 0;
    pxdoc_t* doc = nullptr;
    QString pxError; // last error pxlib reported
    std::vector<FieldInfo> fields;
    QHash<QString, int> columns; // lower-case name -> column
    ParadoxLayout layout;
    GuardedStream stream;
    std::vector<const char*> rows; // records in R_LastUpdate order
    QByteArray copied;             // the records of an encrypted table, decrypted by pxlib
    iconv_t toUtf8 = iconv_t(-1);
    int codePage = 0;

    ~Impl()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
        if (toUtf8 != iconv_t(-1))
            iconv_close(toUtf8);
    }

    static void onPxError(pxdoc_t*, int level, const char* msg, void* data)
    {
        if (level != PX_Warning)
            static_cast<Impl*>(data)->pxError = QString::fromLocal8Bit(msg);
    }

    [[noreturn]] void fail(const QString& why) const
    {
        throw SourceError(QStringLiteral("%1: %2").arg(path, why));
    }

    void open();
    void readFields();
    std::vector<const char*> decryptedRecords();
    void sortRows(std::vector<const char*> records);
    QString text(const char* p, int n) const;
};

void SourceTable::Impl::open()
{
    bootPxlib();
    file.setFileName(path);
    if (const QString why = suite::openLocalFile(file); !why.isEmpty())
        fail(why);
    size = file.size();
    if (size > 0)
        map = file.map(0, size, QFileDevice::MapPrivateOption);
    if (!map)
        fail(size == 0
                 ? QStringLiteral("the file is empty")
                 : QStringLiteral("cannot be mapped into memory (%1)").arg(file.errorString()));

    // pxlib trusts the header and the block chain; both are checked here first.
    std::vector<const char*> records;
    try {
        layout = readParadoxLayout(map, size);
        if (layout.encryption == 0)
            records = paradoxRecords(map, size, layout);
    } catch (const SourceError& e) {
        fail(e.message());
    }

    doc = PX_new3(&Impl::onPxError, &zeroedAlloc, &pxRealloc, &pxFree, this);
    if (!doc)
        fail(QStringLiteral("out of memory"));
    if (!stream.open(map, size, layout))
        fail(QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
    const int opened = PX_open_fp(doc, stream.fp());
    stream.endOfOpen();
    if (opened < 0) // pxlib frees its block index when its walk fails, but keeps the pointer
        doc->px_indexdata = nullptr;
    if (stream.exhausted())
        fail(QStringLiteral("its encrypted data blocks do not decrypt to a chain of blocks"));
    if (opened < 0)
        fail(QStringLiteral("not a Paradox table (%1)").arg(pxError));
    readFields();

    codePage = doc->px_head->px_doscodepage;
    const QByteArray name = "CP" + QByteArray::number(codePage);
    toUtf8 = iconv_open("UTF-8", name.constData());
    if (toUtf8 == iconv_t(-1)) // no code page in the header: Paradox's own default
        toUtf8 = iconv_open("UTF-8", "CP437");

    sortRows(layout.encryption == 0 ? std::move(records) : decryptedRecords());
}

void SourceTable::Impl::readFields()
{
    const int n = PX_get_num_fields(doc);
    const pxfield_t* f = PX_get_fields(doc);
    if (n != int(layout.fields.size()) || !f)
        fail(QStringLiteral("the table has no fields"));
    for (int i = 0; i < n; ++i) {
        FieldInfo info{layout.fields[size_t(i)], QString::fromLatin1(f[i].px_fname)};
        columns.insert(info.name.toLower(), i);
        fields.push_back(info);
    }
    const auto lu = columns.find(LastUpdate.toLower());
    if (lu == columns.end())
        fail(QStringLiteral("the table has no field %1").arg(LastUpdate));
    const int type = fields[*lu].type;
    if (type != pxfTimestamp && type != pxfDate)
        fail(QStringLiteral("field %1 holds neither dates nor time stamps").arg(LastUpdate));
}

// The blocks of an encrypted table can only be read through pxlib, which decrypts them. Its walk
// of the block chain at open is the one checked here: every block once, and as many records as
// the header counts (a false key gives noise, not a chain).
std::vector<const char*> SourceTable::Impl::decryptedRecords()
{
    const int count = int(layout.recordCount);
    const auto* index = static_cast<const pxpindex_t*>(doc->px_indexdata);
    qint64 counted = 0;
    std::vector<bool> seen(size_t(layout.fileBlocks) + 1);
    for (int i = 0; index && i < doc->px_indexdatalen && index[i].blocknumber != 0; ++i) {
        const int block = index[i].blocknumber;
        if (block < 0 || block > layout.fileBlocks || seen[size_t(block)])
            fail(QStringLiteral("its data blocks cannot be decrypted"));
        seen[size_t(block)] = true;
        counted += index[i].numrecords;
    }
    if (counted != count)
        fail(QStringLiteral("its data blocks cannot be decrypted"));
    std::vector<const char*> records;
    records.reserve(size_t(count));
    copied.resize(qsizetype(count) * layout.recordSize);
    for (int r = 0; r < count; ++r) {
        char* dst = copied.data() + qsizetype(r) * layout.recordSize;
        if (!PX_get_record(doc, r, dst))
            fail(QStringLiteral("record %1 cannot be read (%2)").arg(r + 1).arg(pxError));
        records.push_back(dst);
    }
    return records;
}

void SourceTable::Impl::sortRows(std::vector<const char*> records)
{
    const FieldInfo& f = fields[columns.value(LastUpdate.toLower())];
    std::vector<std::pair<double, const char*>> keyed;
    keyed.reserve(records.size());
    for (const char* rec : records) {
        char* p = const_cast<char*>(rec + f.offset);
        double key = -std::numeric_limits<double>::infinity(); // empty: first, as SQL sorts
        if (!allZero(p, f.length)) {
            if (f.type == pxfTimestamp) {
                PX_get_data_double(doc, p, f.length, &key);
            } else {
                long days = 0;
                PX_get_data_long(doc, p, f.length, &days);
                key = double(days) * 86400000.0;
            }
        }
        keyed.emplace_back(key, rec);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    rows.reserve(keyed.size());
    for (const auto& k : keyed)
        rows.push_back(k.second);
}

QString SourceTable::Impl::text(const char* p, int n) const
{
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i)
        ascii = uchar(p[i]) < 0x80;
    if (ascii || toUtf8 == iconv_t(-1))
        return QString::fromLatin1(p, n);
    QByteArray out(n * 4, Qt::Uninitialized);
    char* in = const_cast<char*>(p);
    size_t inLeft = size_t(n);
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    iconv(toUtf8, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toUtf8, &in, &inLeft, &o, &outLeft) == size_t(-1))
        return QString::fromLatin1(p, n);
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

SourceTable::SourceTable(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->open();
}

SourceTable::~SourceTable() = default;

int SourceTable::rowCount() const
{
    return int(d->rows.size());
}

int SourceTable::columnCount() const
{
    return int(d->fields.size());
}

QStringList SourceTable::fieldNames() const
{
    QStringList names;
    for (const auto& f : d->fields)
        names << f.name;
    return names;
}

int SourceTable::codePage() const
{
    return d->codePage;
}

std::optional<int> SourceTable::column(const QString& name) const
{
    const auto it = d->columns.find(name.toLower());
    if (it == d->columns.end())
        return std::nullopt;
    return *it;
}

QVariant SourceTable::value(int row, int column) const
{
    const FieldInfo& f = d->fields.at(size_t(column));
    // pxlib's decoders take a writable pointer but only read through it.
    char* p = const_cast<char*>(d->rows.at(size_t(row)) + f.offset);
    if (allZero(p, f.length))
        return {}; // Paradox stores an empty value of every type as zero bytes
    switch (f.type) {
    case pxfAlpha:
        return d->text(p, int(::strnlen(p, size_t(f.length))));
    case pxfNumber:
    case pxfCurrency: {
        double v = 0;
        PX_get_data_double(d->doc, p, f.length, &v);
        return numberText(v);
    }
    case pxfBCD:
        return numberText(bcdValue(reinterpret_cast<const uchar*>(p), f.decimals, f.name));
    case pxfShort: {
        short v = 0;
        PX_get_data_short(d->doc, p, f.length, &v);
        return QString::number(v);
    }
    case pxfLong:
    case pxfAutoInc: {
        long v = 0;
        PX_get_data_long(d->doc, p, f.length, &v);
        return QString::number(v);
    }
    case pxfLogical: {
        char v = 0;
        PX_get_data_byte(d->doc, p, f.length, &v);
        return v ? QStringLiteral("True") : QStringLiteral("False");
    }
    case pxfDate: {
        long v = 0;
        PX_get_data_long(d->doc, p, f.length, &v);
        const QDateTime t = dateFromParadox(v);
        if (!t.isValid())
            throw SourceError(QStringLiteral("%1 holds no valid date").arg(f.name));
        return t;
    }
    case pxfTimestamp: {
        double v = 0;
        PX_get_data_double(d->doc, p, f.length, &v);
        const QDateTime t = timestampFromParadox(v);
        if (!t.isValid())
            throw SourceError(QStringLiteral("%1 holds no valid time stamp").arg(f.name));
        return t;
    }
    default:
        throw SourceError(
            QStringLiteral("%1 is of a Paradox field type (%2) that a relay record cannot hold")
                .arg(f.name)
                .arg(f.type));
    }
}

QString SourceTable::displayText(int row, int column) const
{
    try {
        const QVariant v = value(row, column);
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime t = v.toDateTime();
            return t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return v.toString();
    } catch (const SourceError&) {
        return {};
    }
}

} // namespace recmigrate
