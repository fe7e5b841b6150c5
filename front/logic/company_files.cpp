/*
 * Packs the company profile and footer into their fixed-size records, and moves those records and
 * the address lines between memory and the data folder. The field helpers putText, getText, putInt
 * and getInt serve both record types. sized first brings any buffer to the record size, so decode
 * copes with short input and encode keeps the bytes it does not own. readRecord and writeRecord
 * move one record, writeProfile stages both profile files before replacing either, and readLines
 * splits the address file into lines.
 */
#include "logic/company_files.h"

#include "local_file.h"
#include "logic/access_codes.h"
#include "logic/record_file.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <memory>

namespace zkfront {

namespace {

// A text field takes width+1 bytes: its length byte, then the text, then zeros up to at+width. For
// example, a 4-character name at 0 with width 40 gives byte 0 = 4, bytes 1..4 the text and bytes
// 5..40 zero, which is why the font field starts at 41.
void putText(QByteArray& record, int at, int width, const QString& text)
{
    const QByteArray bytes = text.left(width).toLatin1();
    record[at] = char(bytes.size());
    record.replace(at + 1, bytes.size(), bytes);
    for (int i = at + 1 + int(bytes.size()); i <= at + width; ++i)
        record[i] = '\0';
}

// A length byte beyond the field's width is taken as the width, so a damaged record cannot
// reach into the next field.
QString getText(const QByteArray& record, int at, int width)
{
    const int length = qMin(int(quint8(record.at(at))), width);
    return QString::fromLatin1(record.mid(at + 1, length));
}

// Four bytes, low byte first, so 10 is stored as 0A 00 00 00. The record must already hold at+4
// bytes, which sized ensures in both encoders.
void putInt(QByteArray& record, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, record.data() + at);
}

quint32 getInt(const QByteArray& record, int at)
{
    return qFromLittleEndian<quint32>(record.constData() + at);
}

// Cuts a longer buffer to `size` and pads a shorter one with zero bytes.
QByteArray sized(const QByteArray& record, int size)
{
    QByteArray full = record.left(size);
    full.append(size - full.size(), '\0');
    return full;
}

// Offsets of the profile record.
enum : int {
    // Each text offset is the previous one plus width+1. Bytes 82 and 83 are padding, so the size
    // field starts at 84, and the contact field ends at byte 215 of 216.
    PrfName = 0,
    PrfFont = 41,
    PrfSize = 84,
    PrfColor = 88,
    PrfTel = 92,
    PrfFax = 113,
    PrfEmail = 134,
    PrfContact = 175
};
// Offsets of the footer record.
enum : int { FtrComment = 0, FtrFont = 101, FtrSize = 144, FtrColor = 148, FtrFlags = 152 };

} // namespace

CompanyProfile ProfileRecord::decode(const QByteArray& record)
{
    const QByteArray r = sized(record, Size);
    CompanyProfile p;
    p.name = getText(r, PrfName, NameWidth);
    p.font.name = getText(r, PrfFont, FontNameWidth);
    p.font.size = qint32(getInt(r, PrfSize));
    p.font.color = getInt(r, PrfColor);
    p.tel = getText(r, PrfTel, PhoneWidth);
    p.fax = getText(r, PrfFax, PhoneWidth);
    p.email = getText(r, PrfEmail, MailWidth);
    p.contact = getText(r, PrfContact, MailWidth);
    return p;
}

void ProfileRecord::encode(const CompanyProfile& p, QByteArray& record)
{
    // sized keeps whatever the passed record held, so the padding bytes of a record read earlier
    // are written back unchanged.
    record = sized(record, Size);
    putText(record, PrfName, NameWidth, p.name);
    putText(record, PrfFont, FontNameWidth, p.font.name);
    putInt(record, PrfSize, quint32(p.font.size));
    putInt(record, PrfColor, p.font.color);
    putText(record, PrfTel, PhoneWidth, p.tel);
    putText(record, PrfFax, PhoneWidth, p.fax);
    putText(record, PrfEmail, MailWidth, p.email);
    putText(record, PrfContact, MailWidth, p.contact);
}

CompanyFooter FooterRecord::decode(const QByteArray& record)
{
    const QByteArray r = sized(record, Size);
    CompanyFooter f;
    f.comment = getText(r, FtrComment, CommentWidth);
    f.font.name = getText(r, FtrFont, FontNameWidth);
    // The size is stored unsigned and cast back here, so a negative point size survives a round
    // trip.
    f.font.size = qint32(getInt(r, FtrSize));
    f.font.color = getInt(r, FtrColor);
    bool* flags[] = {&f.comments, &f.commentLeft,  &f.commentCenter,  &f.commentRight,
                     &f.timeDate, &f.timeDateLeft, &f.timeDateCenter, &f.timeDateRight};
    // Any nonzero byte reads as true; encode writes only 0 or 1.
    for (int i = 0; i < 8; ++i)
        *flags[i] = r.at(FtrFlags + i) != 0;
    return f;
}

void FooterRecord::encode(const CompanyFooter& f, QByteArray& record)
{
    record = sized(record, Size);
    putText(record, FtrComment, CommentWidth, f.comment);
    putText(record, FtrFont, FontNameWidth, f.font.name);
    putInt(record, FtrSize, quint32(f.font.size));
    putInt(record, FtrColor, f.font.color);
    const bool flags[] = {f.comments, f.commentLeft,  f.commentCenter,  f.commentRight,
                          f.timeDate, f.timeDateLeft, f.timeDateCenter, f.timeDateRight};
    for (int i = 0; i < 8; ++i)
        record[FtrFlags + i] = flags[i] ? 1 : 0;
}

namespace companyfiles {

QString path(const QString& name)
{
    return QDir(dataFolder()).filePath(name);
}

RecordRead readRecord(const QString& name, QByteArray& buffer)
{
    if (!DataFileExists(name))
        return RecordRead::Missing;
    QFile file(path(name));
    if (!suite::openLocalFile(file, QIODevice::ReadWrite).isEmpty())
        return RecordRead::OpenFailed;
    // The buffer's size sets how much is read. For example, a 216-byte buffer and a 100-byte file
    // replace bytes 0..99, keep bytes 100..215 and give Short.
    const QByteArray got = file.read(buffer.size());
    buffer.replace(0, got.size(), got);
    return got.size() == buffer.size() ? RecordRead::Read : RecordRead::Short;
}

void writeRecord(const QString& name, const QByteArray& record)
{
    writeRecordOver(path(name), record);
}

void writeProfile(const QByteArray& record, const QStringList& lines)
{
    const QString names[] = {ProfileRecord::fileName(), ProfileRecord::addressFileName()};
    // Phase one writes and finishes both files, with `at` naming the one in progress; phase two
    // replaces the old files in order. Only a failed second replace leaves the first file already
    // stored, and the error lists that file.
    std::unique_ptr<suite::CheckedFile> files[2];
    int at = 0;
    try {
        files[0] = recordOver(path(names[0]), record); // makes the data folder
        files[0]->finish();
        at = 1;
        QByteArray text;
        for (const QString& line : lines)
            text += line.toLatin1() + "\r\n";
        files[1] = std::make_unique<suite::CheckedFile>(path(names[1]));
        files[1]->write(text);
        files[1]->finish();
    } catch (const suite::WriteError& e) {
        throw ProfileWriteError(names[at], e.reason());
    }
    // `at` is reused so that the error names the file whose replace failed. names+at lists the
    // files before it, which is empty when the first replace fails.
    for (at = 0; at < 2; ++at) {
        try {
            files[at]->replace();
        } catch (const suite::WriteError& e) {
            throw ProfileWriteError(names[at], e.reason(), QStringList(names, names + at));
        }
    }
}

std::optional<AddressLines> readLines(const QString& name, QString* error)
{
    QFile file(path(name));
    if (const QString why = suite::openLocalFile(file); !why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(path(name)), why);
        return std::nullopt;
    }
    const QByteArray text = file.read(ProfileRecord::AddressReadBytes);
    AddressLines read;
    // Bytes left after the 64 KiB read mark the result as cut even when the line limit is not
    // reached.
    read.cut = !file.atEnd();
    qsizetype start = 0;
    while (start < text.size()) {
        // A line beyond the 1000th is not taken, but its presence marks the result as cut.
        if (read.lines.size() == ProfileRecord::AddressReadLines) {
            read.cut = true;
            break;
        }
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        read.lines << QString::fromLatin1(text.mid(start, end - start));
        // A CR directly followed by LF is one break, while a lone CR or LF is a break of its own;
        // so a, LF, LF, b gives a, an empty line and b. A final break adds no empty line, because
        // the loop stops once start reaches the end.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return read;
}

} // namespace companyfiles

} // namespace zkfront
