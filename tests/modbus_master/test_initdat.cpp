// Reading the plot channel file: which cells each kind of line makes and how far the grid must
// grow for them.
#include "logic/init_dat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace pollsim;

namespace {

// Checks how tab-separated bytes become grid cells: parseTabText splits text into lines and
// TAB-separated fields keyed by column and row, sizing the grid by the widest line and the number
// of lines, and readInitDat reads init.dat from a folder, stopping at the column, row and byte
// bounds and setting a cut flag for each bound it hit. cellsOf turns cells into a (col, row) map
// so a test compares a grid's whole contents, which also catches cells that should not exist.
// Cases cover empty and trailing fields, DOS line ends, quotes, UTF-8 and Windows-1252 text,
// oversized input and a missing or unreadable file.
std::map<std::pair<int, int>, QString> cellsOf(const TabText& t)
{
    std::map<std::pair<int, int>, QString> m;
    for (const TabCell& c : t.cells)
        m[{c.col, c.row}] = c.text;
    return m;
}

struct Case {
    const char* name;
    QByteArray text;
    int columns;
    int rows;
    // The map must equal cellsOf exactly, so a case lists every cell, empty ones included.
    std::map<std::pair<int, int>, QString> cells; // (col, row) -> text; only these exist
};

} // namespace

TEST(InitDat, LinesAndFieldsMakeCells)
{
    QByteArray fourteen = "Channels\tTitle\tAddress\tRegister\n";
    // A header of four fields and 13 one-field lines: 14 rows, four columns from the header alone,
    // and rows 1 to 13 hold only column 0.
    for (int i = 1; i < 14; ++i)
        fourteen += "row " + QByteArray::number(i) + "\n";
    std::map<std::pair<int, int>, QString> fourteenCells{
        {{0, 0}, "Channels"}, {{1, 0}, "Title"}, {{2, 0}, "Address"}, {{3, 0}, "Register"}};
    for (int i = 1; i < 14; ++i)
        fourteenCells[{0, i}] = QStringLiteral("row %1").arg(i);

    // An empty line still counts as a row with no cells: the first case's leading newline is row
    // 0, and the DOS case's blank middle line is row 1 of 3.
    const Case cases[] = {
        {"four fields fill (0,1) to (3,1)",
         "\nCh 1\tPressure\t5\t3\n",
         4,
         2,
         {{{0, 1}, "Ch 1"}, {{1, 1}, "Pressure"}, {{2, 1}, "5"}, {{3, 1}, "3"}}},
        {"seven fields widen to seven columns",
         "a\tb\tc\td\te\tf\tg\n",
         7,
         1,
         {{{0, 0}, "a"},
          {{1, 0}, "b"},
          {{2, 0}, "c"},
          {{3, 0}, "d"},
          {{4, 0}, "e"},
          {{5, 0}, "f"},
          {{6, 0}, "g"}}},
        {"a trailing TAB makes no cell, an inner empty field does",
         "a\t\tc\t\n",
         3,
         1,
         {{{0, 0}, "a"}, {{1, 0}, ""}, {{2, 0}, "c"}}},
        {"fourteen lines give fourteen rows", fourteen, 4, 14, fourteenCells},
        {"DOS line ends and a last line without one",
         "x\ty\r\n\r\nz",
         2,
         3,
         {{{0, 0}, "x"}, {{1, 0}, "y"}, {{0, 2}, "z"}}},
        {"quotes are text like any other", "\"a\tb\"\n", 2, 1, {{{0, 0}, "\"a"}, {{1, 0}, "b\""}}},
        {"empty file", "", 0, 0, {}},
        {"UTF-8 titles",
         "Ch\tCaf\xc3\xa9 \xe2\x82\xac\n",
         2,
         1,
         {{{0, 0}, "Ch"}, {{1, 0}, QString::fromUtf8("Café €")}}},
        {"titles that are not UTF-8 are Windows-1252",
         "Ch\tCaf\xe9 \x80\n",
         2,
         1,
         {{{0, 0}, "Ch"}, {{1, 0}, QString::fromUtf8("Café €")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabText t = parseTabText(c.text);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(cellsOf(t), c.cells);
    }
}

// A file of millions of fields or lines fills no more of the grid than its bounds, reads no more
// than its byte bound, and says that it left the rest; a file within the bounds reads whole.
TEST(InitDat, ReadsNoMoreThanTheGridTakes)
{
    const auto repeat = [](const QByteArray& piece, int times) {
        QByteArray out;
        out.reserve(piece.size() * times);
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    // InitDatMaxColumns - 1 fields each followed by a TAB, then one last field: exactly the column
    // bound, with no TAB after it.
    const QByteArray fullLine = repeat("field\t", InitDatMaxColumns - 1) + "last";
    const struct {
        const char* what;
        QByteArray bytes;
        int columns;
        int rows;
        // Flags of the bounds the reader hit, or 0 when the file was read whole.
        unsigned cut;
    } cases[] = {
        {"5,000,000 TABs on one line", QByteArray(5'000'000, '\t'), InitDatMaxColumns, 1,
         CutFields | CutBytes},
        {"1,000,000 lines", repeat("Ch\tT\n", 1'000'000), 2, InitDatMaxRows, CutLines | CutBytes},
        {"as many lines and fields as the bounds let in", repeat(fullLine + "\r\n", InitDatMaxRows),
         InitDatMaxColumns, InitDatMaxRows, 0},
        {"empty lines after the last row the grid takes",
         repeat("a\n", InitDatMaxRows) + "\n\r\n\n", 1, InitDatMaxRows, 0},
        {"a line after the last row the grid takes", repeat("a\n", InitDatMaxRows) + "b", 1,
         InitDatMaxRows, CutLines},
        {"one field more than the grid takes", fullLine + "\tmore\n", InitDatMaxColumns, 1,
         CutFields},
        {"a TAB after the last field the grid takes", fullLine + "\t\n", InitDatMaxColumns, 1, 0},
        {"one field of 2 MB", QByteArray(2 * 1024 * 1024, 'A'), 0, 0, CutBytes},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(dir.filePath(QStringLiteral("init.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();
        const auto t = readInitDat(dir.path());
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->columns, c.columns);
        EXPECT_EQ(t->rows, c.rows);
        EXPECT_EQ(t->cut, c.cut);
        // Every line kept fills the grid's width, empty fields counting as cells, so the count is
        // columns times rows; the 2 MB field has no TAB before the byte bound and gives no cell at
        // all.
        EXPECT_EQ(t->cells.size(), size_t(c.columns) * size_t(c.rows));
    }

    // A line cut by the byte bound keeps the fields before its last TAB, whole characters only:
    // the file stays UTF-8.
    const QByteArray utf8 = "\xc3\xa9\n" + repeat("\xc3\xa9\t", 1024 * 1024);
    // The text is cut to the byte bound before parsing, and with true the parse reports CutBytes;
    // the last field, whose bytes the cut may have split, is dropped, so every cell kept holds
    // whole characters.
    const TabText t = parseTabText(utf8.left(InitDatMaxBytes), true);
    EXPECT_EQ(t.cut, CutFields | CutBytes);
    // The first line is a single é; the second holds é fields up to the column bound.
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.columns, InitDatMaxColumns);
    const auto cells = cellsOf(t);
    const QString e = QString::fromUtf8("\xc3\xa9");
    EXPECT_EQ(cells.at({0, 0}), e);
    EXPECT_EQ(cells.at({InitDatMaxColumns - 1, 1}), e);
}

TEST(InitDat, ReadsFromTheFolderAndReportsAMissingFile)
{
    QTemporaryDir dir;
    // An empty folder has no init.dat, so there is no value.
    EXPECT_FALSE(readInitDat(dir.path()).has_value());

    QFile f(dir.filePath(QStringLiteral("init.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("h\tCh A\t5\t3\n");
    f.close();
    const auto t = readInitDat(dir.path());
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cells.size(), 4u);

    // A folder by that name cannot be read as the file.
    QTemporaryDir other;
    // A directory named init.dat exists but cannot be read as the file, so again there is no
    // value.
    ASSERT_TRUE(QDir(other.path()).mkdir(QStringLiteral("init.dat")));
    EXPECT_FALSE(readInitDat(other.path()).has_value());
}
