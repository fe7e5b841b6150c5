#include "source_table.h"

#include "paradox_values.h"

#include <QFile>
#include <QHash>

extern "C" {
#include <paradox.h>
}
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace recmigrate {

namespace {

const QString LastUpdate = QStringLiteral("R_LastUpdate");

struct FieldInfo {
    QString name;
    int type = 0;
    int length = 0;   // bytes in the record
    int offset = 0;   // from the start of the record
    int decimals = 0; // BCD: digits after the point
};

bool allZero(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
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
    QHash<QString, int> columns;   // lower-case name -> column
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
    std::vector<const char*> recordsInFileOrder();
    void sortRows(std::vector<const char*> records);
    QString text(const char* p, int n) const;
};

void SourceTable::Impl::open()
{
    bootPxlib();
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    size = file.size();
    doc = PX_new3(&Impl::onPxError, nullptr, nullptr, nullptr, this);
    if (!doc)
        fail(QStringLiteral("out of memory"));
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0)
        fail(QStringLiteral("not a Paradox table (%1)").arg(pxError));
    const pxhead_t* head = doc->px_head;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        fail(QStringLiteral("not a Paradox table but a file of another kind"));
    readFields();

    codePage = head->px_doscodepage;
    const QByteArray name = "CP" + QByteArray::number(codePage);
    toUtf8 = iconv_open("UTF-8", name.constData());
    if (toUtf8 == iconv_t(-1)) // no code page in the header: Paradox's own default
        toUtf8 = iconv_open("UTF-8", "CP437");

    if (size > 0)
        map = file.map(0, size, QFileDevice::MapPrivateOption);
    if (!map)
        fail(QStringLiteral("cannot be mapped into memory (%1)").arg(file.errorString()));
    sortRows(recordsInFileOrder());
}

void SourceTable::Impl::readFields()
{
    const int n = PX_get_num_fields(doc);
    const pxfield_t* f = PX_get_fields(doc);
    if (n <= 0 || !f)
        fail(QStringLiteral("the table has no fields"));
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        FieldInfo info;
        info.name = QString::fromLatin1(f[i].px_fname);
        info.type = f[i].px_ftype;
        info.length = f[i].px_flen;
        info.decimals = f[i].px_fdc;
        info.offset = offset;
        offset += info.length;
        columns.insert(info.name.toLower(), i);
        fields.push_back(info);
    }
    if (offset != PX_get_recordsize(doc))
        fail(QStringLiteral("its fields do not fill its records"));
    const auto lu = columns.find(LastUpdate.toLower());
    if (lu == columns.end())
        fail(QStringLiteral("the table has no field %1").arg(LastUpdate));
    const int type = fields[*lu].type;
    if (type != pxfTimestamp && type != pxfDate)
        fail(QStringLiteral("field %1 holds neither dates nor time stamps").arg(LastUpdate));
}

// Walks the chain of data blocks: each block starts with the numbers of the next and the
// previous block and the offset of its last record (negative in an empty block); its records
// follow the 6 bytes of that header.
std::vector<const char*> SourceTable::Impl::recordsInFileOrder()
{
    const pxhead_t* head = doc->px_head;
    const int count = head->px_numrecords;
    const int recordSize = head->px_recordsize;
    std::vector<const char*> records;
    records.reserve(size_t(std::max(count, 0)));

    if (head->px_encryption != 0) {
        copied.resize(qsizetype(count) * recordSize);
        for (int r = 0; r < count; ++r) {
            char* dst = copied.data() + qsizetype(r) * recordSize;
            if (!PX_get_record(doc, r, dst))
                fail(QStringLiteral("record %1 cannot be read (%2)").arg(r + 1).arg(pxError));
            records.push_back(dst);
        }
        return records;
    }

    const qint64 blockSize = qint64(head->px_maxtablesize) * 1024;
    const qint64 headerSize = head->px_headersize;
    quint32 block = count > 0 ? head->px_firstblock : 0;
    quint32 visited = 0;
    while (block != 0) {
        if (++visited > head->px_fileblocks)
            fail(QStringLiteral("its data blocks form a loop"));
        const qint64 at = headerSize + qint64(block - 1) * blockSize;
        if (at < headerSize || at + 6 > size)
            fail(QStringLiteral("data block %1 lies outside the file").arg(block));
        const uchar* b = map + at;
        const auto lastOffset = qint16(le16(b + 4));
        if (lastOffset >= 0) {
            const qint64 n = lastOffset / recordSize + 1;
            if (lastOffset % recordSize != 0 || 6 + n * recordSize > blockSize ||
                at + 6 + n * recordSize > size || qint64(records.size()) + n > count)
                fail(QStringLiteral("data block %1 is damaged").arg(block));
            for (qint64 i = 0; i < n; ++i)
                records.push_back(reinterpret_cast<const char*>(b + 6 + i * recordSize));
        }
        block = le16(b);
    }
    if (qint64(records.size()) != count)
        fail(QStringLiteral("its header counts %1 records, its blocks hold %2")
                 .arg(count)
                 .arg(records.size()));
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
    case pxfBCD: {
        char* s = nullptr;
        if (PX_get_data_bcd(d->doc, reinterpret_cast<unsigned char*>(p), f.decimals, &s) <= 0 || !s)
            return {};
        QByteArray digits(s);
        d->doc->free(d->doc, s);
        bool ok = false;
        const double v = digits.replace(',', '.').toDouble(&ok);
        if (!ok)
            throw SourceError(QStringLiteral("%1 holds \"%2\", which is not a number")
                                  .arg(f.name, QString::fromLatin1(digits)));
        return numberText(v);
    }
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
