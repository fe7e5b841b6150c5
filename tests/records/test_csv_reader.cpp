// The field rule of the import files, their decoding and the loaded file's rows.
#include "logic/csv_reader.h"

#include <gtest/gtest.h>

using records::CsvDocument;
using records::NextDelimitedToken;
using records::splitDelimitedLine;

namespace {

// One row of the table: the name printed on failure, the input line, the delimiter passed and the
// fields expected.
struct LineCase {
    const char* name;
    QString line;
    QChar delimiter;
    QStringList fields;
};

TEST(CsvReader, LineRules)
{
    // A single trailing delimiter ends the line without an empty field, so "A,B,," gives just one;
    // an empty line still gives one empty field, and a quote only encloses when it opens a field.
    const LineCase cases[] = {
        {"empty middle field", "A,,C", u',', {"A", "", "C"}},
        {"trailing delimiter adds nothing", "A,B,", u',', {"A", "B"}},
        {"two trailing delimiters add one", "A,B,,", u',', {"A", "B", ""}},
        {"empty line is one empty field", "", u',', {""}},
        {"blanks kept", " A , B", u',', {" A ", " B"}},
        {"TAB file read with comma", "A\tB\tC", u',', {"A\tB\tC"}},
        {"TAB delimiter", "A\tB\t\tC", u'\t', {"A", "B", "", "C"}},
        {"semicolon keeps commas", "1,5;2", u';', {"1,5", "2"}},
        {"enclosed field loses its quotes",
         R"(1,2,3,"Pump 3, Line 2",5)",
         u',',
         {"1", "2", "3", "Pump 3, Line 2", "5"}},
        {"doubled quote inside", R"("say ""hi""",x)", u',', {R"(say "hi")", "x"}},
        {"enclosed empty field", R"(a,"",b)", u',', {"a", "", "b"}},
        {"text after closing quote kept", R"("ab"cd,e)", u',', {"abcd", "e"}},
        {"quotes inside a bare field are kept", R"(12"x,3"4,5)", u',', {R"(12"x,3"4)", "5"}},
        {"unclosed enclosing quote runs to the end", R"(a,"b,c)", u',', {"a", R"("b,c)"}},
        {"unclosed quote in a bare field runs to the end", R"(a,b"c,d)", u',', {"a", R"(b"c,d)"}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(splitDelimitedLine(c.line, c.delimiter), c.fields) << c.name;
}

TEST(CsvReader, NextDelimitedTokenPositions)
{
    const QString s = QStringLiteral("AB,,C,");
    // Positions are 1-based: from 1, "AB" stops at the comma in position 3 and the index moves
    // past that comma to 4.
    int i = 1;
    EXPECT_EQ(NextDelimitedToken(s, QStringLiteral(","), i), "AB");
    EXPECT_EQ(i, 4);
    EXPECT_EQ(NextDelimitedToken(s, QStringLiteral(","), i), "");
    EXPECT_EQ(i, 5);
    EXPECT_EQ(NextDelimitedToken(s, QStringLiteral(","), i), "C");
    EXPECT_EQ(i, 7); // past the end: the caller stops
    // A start past the end gives an empty token and resets the index to 0, the same answer given
    // below for 0, a negative start or an empty delimiter set.
    EXPECT_EQ(NextDelimitedToken(s, QStringLiteral(","), i), "");
    EXPECT_EQ(i, 0);

    for (int start : {0, -3, 7}) {
        int j = start;
        EXPECT_EQ(NextDelimitedToken(s, QStringLiteral(","), j), "") << start;
        EXPECT_EQ(j, 0) << start;
    }
    int k = 1;
    EXPECT_EQ(NextDelimitedToken(s, QString(), k), "");
    EXPECT_EQ(k, 0);
    k = 1; // any character of the set delimits
    EXPECT_EQ(NextDelimitedToken(QStringLiteral("a;b,c"), QStringLiteral(",;"), k), "a");
    EXPECT_EQ(k, 3);
}

TEST(CsvReader, DocumentRowsSkipBlankLinesAndSpanEnclosedLineBreaks)
{
    CsvDocument doc;
    doc.load(QStringLiteral("h1,h2,\r\n\r\n  \r\na,\"two\r\nlines\",c\r\nlast,x,y,z\r\n"), u',');
    // The empty and blank-only second and third lines make no row, and the enclosed line break
    // joins the fourth and fifth lines into one row.
    ASSERT_EQ(doc.rowCount(), 3);
    // The column count is the widest row's, 4 from the last row; the first row's trailing comma
    // adds no field.
    EXPECT_EQ(doc.columnCount(), 4);
    // lineNumber gives the 1-based line of the text where a row begins.
    EXPECT_EQ(doc.lineNumber(0), 1);
    EXPECT_EQ(doc.lineNumber(1), 4);
    EXPECT_EQ(doc.lineNumber(2), 6);
    EXPECT_EQ(doc.fields(0), (QStringList{"h1", "h2"}));
    EXPECT_EQ(doc.fields(1), (QStringList{"a", "two\r\nlines", "c"}));
    EXPECT_EQ(doc.fields(2), (QStringList{"last", "x", "y", "z"}));
    // A column past a row's end reads as empty.
    EXPECT_EQ(doc.field(0, 5), "");

    // Each load replaces the whole of the previous one.
    doc.load(QStringLiteral("only"), u',');
    EXPECT_EQ(doc.rowCount(), 1);
    EXPECT_EQ(doc.columnCount(), 1);
    EXPECT_EQ(doc.fields(0), QStringList{"only"});
}

TEST(CsvReader, QuoteNeverClosedEndsTheRecordAtItsLine)
{
    CsvDocument doc;
    doc.load(QStringLiteral("a,\"open\nb,c\nd"), u',');
    ASSERT_EQ(doc.rowCount(), 3);
    // The opening quote stays in the field and the record ends at its line break, so "b,c" becomes
    // a row of its own.
    EXPECT_EQ(doc.fields(0), (QStringList{"a", "\"open"}));
    EXPECT_EQ(doc.fields(1), (QStringList{"b", "c"}));
    EXPECT_EQ(doc.lineNumber(2), 3);
}

TEST(CsvReader, DecodesUtf8ElseWindows1252)
{
    const QString u = QStringLiteral("M\u00fcller \u20ac");
    // Valid UTF-8 is taken with or without its byte order mark; bytes that are not valid UTF-8,
    // such as 0xFC and 0x80, are read as Windows-1252, giving ü and the euro sign.
    EXPECT_EQ(records::decodeImportText(u.toUtf8()), u);
    EXPECT_EQ(records::decodeImportText(QByteArray("\xEF\xBB\xBF") + u.toUtf8()), u);
    EXPECT_EQ(records::decodeImportText(QByteArray("M\xFCller \x80")), u);
    // In Windows-1252, 0x93 and 0x94 are the left and right curly double quotes.
    EXPECT_EQ(records::decodeImportText(QByteArray("\x93q\x94")), QStringLiteral("\u201Cq\u201D"));
}

} // namespace
