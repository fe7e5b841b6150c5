// The company profile and footer record files: the layouts of existing installations, byte
// for byte, and the file handling around them.
#include "logic/access_codes.h"
#include "logic/company_files.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zkfront;

namespace {

// Record helpers that write the layout by hand, independent of the code under test.
void text(QByteArray& r, int at, const QByteArray& t)
{
    // Writes a length byte followed by the bytes. There is no cut, so callers keep each text
    // within its field.
    r[at] = char(t.size());
    r.replace(at + 1, t.size(), t);
}
// Writes the lowest byte first, which is the byte order the record layout uses for sizes and
// colours.
void int32(QByteArray& r, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        r[at + i] = char((v >> (8 * i)) & 0xff);
}

// A profile record as an older installation left it: stale bytes after the texts and in the
// padding, a system colour, and a Latin-1 character.
QByteArray profileFixture()
{
    // Offsets: name at 0, font name at 41, two loose bytes at 82, font size at 84, colour at 88,
    // then tel 92, fax 113, email 134 and contact 175. Each text field is one length byte plus up
    // to 40 (tel and fax 20) characters. The 0xAA fill marks bytes that no text covers.
    QByteArray r(216, char(0xAA));
    text(r, 0, "Acme Relays (Pty) Ltd");
    text(r, 41, "Arial");
    // Bytes 82 and 83 belong to no decoded field; the encode test checks that they survive.
    r[82] = char(0x12);
    r[83] = char(0x34);
    int32(r, 84, 14);
    int32(r, 88, 0x80000008u);
    text(r, 92, "+27 11 555 0100");
    text(r, 113, "+27 11 555 0199");
    text(r, 134, "info@acme.example");
    text(r, 175, QByteArray("J. M\xfcller"));
    return r;
}

QByteArray footerFixture()
{
    // The footer is zero-filled: comment at 0, font name at 101, size at 144, colour at 148, and
    // eight one-byte flags at 152.
    QByteArray r(160, '\0');
    text(r, 0, "Commissioned by Acme");
    text(r, 101, "Times New Roman");
    int32(r, 144, 9);
    int32(r, 148, 0x000000FFu); // red
    // The flags run in the order comments, commentLeft, commentCenter, commentRight, timeDate,
    // timeDateLeft, timeDateCenter, timeDateRight, matching the checks in FooterFixtureRoundTrips.
    const char flags[] = {1, 0, 1, 0, 1, 1, 0, 0};
    for (int i = 0; i < 8; ++i)
        r[152 + i] = flags[i];
    return r;
}

// Each test gets a fresh temporary directory as the current directory. The destructor clears that
// setting before the QTemporaryDir member is destroyed.
struct DataFolder : ::testing::Test {
    QTemporaryDir dir;
    DataFolder() { suite::Paths::setCurrentDir(dir.path()); }
    ~DataFolder() override { suite::Paths::setCurrentDir({}); }

    QString file(const QString& name) const { return QDir(dataFolder()).filePath(name); }
    void put(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(dataFolder());
        QFile f(file(name));
        // ASSERT_TRUE inside a void helper returns only from put; the calling test continues.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const QString& name) const
    {
        QFile f(file(name));
        // A file that cannot be opened reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST(CompanyRecords, ProfileFixtureDecodes)
{
    const CompanyProfile p = ProfileRecord::decode(profileFixture());
    EXPECT_EQ(p.name, "Acme Relays (Pty) Ltd");
    EXPECT_EQ(p.font, (StoredFont{"Arial", 14, 0x80000008u}));
    EXPECT_EQ(p.tel, "+27 11 555 0100");
    EXPECT_EQ(p.fax, "+27 11 555 0199");
    EXPECT_EQ(p.email, "info@acme.example");
    // The fixture's byte 0xFC comes back as U+00FC, so decode reads texts as Latin-1.
    EXPECT_EQ(p.contact, QString::fromUtf8("J. M\u00fcller"));
}

// Encoding into the fixture's buffer must reproduce each text's length byte and characters in
// place.
TEST(CompanyRecords, ProfileEncodesOverTheSameLayout)
{
    QByteArray record = profileFixture();
    const QByteArray before = record;
    ProfileRecord::encode(ProfileRecord::decode(before), record);
    ASSERT_EQ(record.size(), 216);
    // Every text and number lands where it was; the padding is left alone.
    for (int at : {0, 41, 92, 113, 134, 175}) {
        const int n = quint8(before[at]);
        EXPECT_EQ(record.mid(at, 1 + n), before.mid(at, 1 + n)) << at;
    }
    // Ten bytes: the two loose bytes, the font size and the colour.
    EXPECT_EQ(record.mid(82, 10), before.mid(82, 10));
    EXPECT_EQ(ProfileRecord::decode(record), ProfileRecord::decode(before));
}

// Encoding into an empty buffer creates all 216 bytes. Each text is cut to its field: 40
// characters for name, font, email and contact, and 20 for tel and fax.
TEST(CompanyRecords, TextsAreCutToTheirFields)
{
    CompanyProfile p;
    p.name = QString(45, QLatin1Char('N'));
    p.font.name = QString(50, QLatin1Char('F'));
    p.tel = QString(25, QLatin1Char('1'));
    p.fax = QString(21, QLatin1Char('2'));
    p.email = QString(41, QLatin1Char('e'));
    p.contact = QString(60, QLatin1Char('c'));
    QByteArray record;
    ProfileRecord::encode(p, record);
    ASSERT_EQ(record.size(), 216);
    EXPECT_EQ(quint8(record[0]), 40);
    EXPECT_EQ(record[41], char(40)); // the font name did not spill into the size
    const CompanyProfile back = ProfileRecord::decode(record);
    EXPECT_EQ(back.name, QString(40, QLatin1Char('N')));
    EXPECT_EQ(back.tel, QString(20, QLatin1Char('1')));
    EXPECT_EQ(back.fax, QString(20, QLatin1Char('2')));
    EXPECT_EQ(back.email, QString(40, QLatin1Char('e')));
    EXPECT_EQ(back.contact, QString(40, QLatin1Char('c')));

    // A damaged length byte reads no further than its field.
    record[92] = char(200);
    // A length of 200 at the tel field is limited to the field's 20 characters, so the fax bytes
    // are not read as tel.
    EXPECT_EQ(ProfileRecord::decode(record).tel.size(), 20);
}

// The fixture has no stale bytes, so the encoded footer must equal it byte for byte.
TEST(CompanyRecords, FooterFixtureRoundTrips)
{
    const CompanyFooter f = FooterRecord::decode(footerFixture());
    EXPECT_EQ(f.comment, "Commissioned by Acme");
    EXPECT_EQ(f.font, (StoredFont{"Times New Roman", 9, 0xFFu}));
    EXPECT_TRUE(f.comments);
    EXPECT_FALSE(f.commentLeft);
    EXPECT_TRUE(f.commentCenter);
    EXPECT_FALSE(f.commentRight);
    EXPECT_TRUE(f.timeDate);
    EXPECT_TRUE(f.timeDateLeft);
    EXPECT_FALSE(f.timeDateCenter);
    EXPECT_FALSE(f.timeDateRight);
    QByteArray record;
    FooterRecord::encode(f, record);
    EXPECT_EQ(record, footerFixture());
}

// readRecord reports Read when the file fills the whole buffer.
TEST_F(DataFolder, RecordWrittenReadBackAndHidden)
{
    QByteArray record;
    FooterRecord::encode(FooterRecord::decode(footerFixture()), record);
    ASSERT_NO_THROW(companyfiles::writeRecord("ZKr9.ftr", record));
    EXPECT_EQ(get("ZKr9.ftr"), footerFixture());
    // Mode 0600 stands in for the hidden attribute.
    const QFileDevice::Permissions mode = QFile::permissions(file("ZKr9.ftr"));
    EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                         QFileDevice::WriteOther));
    QByteArray back(FooterRecord::Size, '\0');
    EXPECT_EQ(companyfiles::readRecord("ZKr9.ftr", back), companyfiles::RecordRead::Read);
    EXPECT_EQ(back, footerFixture());
}

// Writing a 216-byte record over a 220-byte file replaces only the first 216 bytes, leaving the
// file's length and its last four bytes.
TEST_F(DataFolder, LongerFileKeepsItsTail)
{
    put("ZKr9.prf", profileFixture() + "TAIL");
    QByteArray record;
    ProfileRecord::encode(CompanyProfile{"New", {"Arial", 10, 0}, "", "", "", ""}, record);
    ASSERT_NO_THROW(companyfiles::writeRecord("ZKr9.prf", record));
    const QByteArray stored = get("ZKr9.prf");
    ASSERT_EQ(stored.size(), 220);
    EXPECT_EQ(stored.left(216), record);
    EXPECT_EQ(stored.mid(216), "TAIL");
}

// A missing file returns Missing and leaves the buffer untouched. A 50-byte file replaces only the
// first 50 bytes, so the decoded profile mixes the new name with the old email.
TEST_F(DataFolder, MissingAndShortFiles)
{
    QByteArray buffer = profileFixture();
    EXPECT_EQ(companyfiles::readRecord("ZKr9.prf", buffer), companyfiles::RecordRead::Missing);
    EXPECT_EQ(buffer, profileFixture());

    // A short file fills the bytes it has; the rest keeps what the buffer held.
    QByteArray shortFile(50, '\0');
    text(shortFile, 0, "Short Co");
    put("ZKr9.prf", shortFile);
    EXPECT_EQ(companyfiles::readRecord("ZKr9.prf", buffer), companyfiles::RecordRead::Short);
    EXPECT_EQ(buffer.left(50), shortFile);
    EXPECT_EQ(buffer.mid(50), profileFixture().mid(50));
    const CompanyProfile p = ProfileRecord::decode(buffer);
    EXPECT_EQ(p.name, "Short Co");
    EXPECT_EQ(p.email, "info@acme.example");

    // An empty file is a short file of no bytes.
    put("ZKr9.ftr", {});
    QByteArray footer(FooterRecord::Size, 'x');
    EXPECT_EQ(companyfiles::readRecord("ZKr9.ftr", footer), companyfiles::RecordRead::Short);
    EXPECT_EQ(footer, QByteArray(FooterRecord::Size, 'x'));
}

// writeProfile ends every address line with CRLF, empty lines included, and an empty list gives an
// empty file. readLines accepts LF or CRLF endings and a last line without an ending. A missing
// file returns no result, and the error text names the file.
TEST_F(DataFolder, AddressLines)
{
    const auto lines = [](const char* name) {
        const auto read = companyfiles::readLines(name);
        return read ? read->lines : QStringList{"(unread)"};
    };
    ASSERT_NO_THROW(companyfiles::writeProfile(profileFixture(), {"1 Main Road", "", "Cape Town"}));
    EXPECT_EQ(get("ZKr9.pr2"), "1 Main Road\r\n\r\nCape Town\r\n");
    EXPECT_EQ(lines("ZKr9.pr2"), (QStringList{"1 Main Road", "", "Cape Town"}));
    put("ZKr9.pr2", "a\nb\r\nc");
    EXPECT_EQ(lines("ZKr9.pr2"), (QStringList{"a", "b", "c"}));
    ASSERT_NO_THROW(companyfiles::writeProfile(profileFixture(), {}));
    EXPECT_EQ(get("ZKr9.pr2"), "");

    QString error;
    EXPECT_FALSE(companyfiles::readLines("nothing.pr2", &error));
    EXPECT_TRUE(error.contains("nothing.pr2")) << error.toStdString();
}

TEST_F(DataFolder, LargeAddressFileIsReadOnlyAtItsStart)
{
    const auto numbered = [](int count, int width) {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += QByteArray::number(i).rightJustified(width, '0') + "\r\n";
        return text;
    };
    const qint64 limit = ProfileRecord::AddressReadBytes;
    const struct {
        const char* what;
        QByteArray text;
        qsizetype lines;
        bool cut;
        QByteArray lastLine;
    } cases[] = {
        {"1000 lines", numbered(1000, 8), 1000, false, "00001000"},
        {"1001 lines", numbered(1001, 8), 1000, true, "00001000"},
        {"1000 lines without the last line end", numbered(1000, 8).chopped(2), 1000, false,
         "00001000"},
        // 100 lines of 1000 bytes reach 64 KiB in line 66, which is read up to that point.
        {"long lines", numbered(100, 998), 66, true, numbered(66, 998).mid(65 * 1000, 536)},
        {"one line past 64 KiB", QByteArray(limit + 10, 'x'), 1, true, QByteArray(limit, 'x')},
        {"exactly 64 KiB", QByteArray(limit, 'x'), 1, false, QByteArray(limit, 'x')},
    };
    for (const auto& c : cases) {
        put("ZKr9.pr2", c.text);
        const auto read = companyfiles::readLines("ZKr9.pr2");
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->lines.size(), c.lines) << c.what;
        EXPECT_EQ(read->cut, c.cut) << c.what;
        EXPECT_EQ(read->lines.value(c.lines - 1).toLatin1(), c.lastLine) << c.what;
    }
}
