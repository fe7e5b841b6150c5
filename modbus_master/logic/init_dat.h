// The plot channel file "init.dat": plain TAB-separated text, no quoting. Line j fills grid row j
// from column 0, its fields columns 0, 1, 2, ... in turn. An empty line leaves its row alone and
// an empty last field makes no cell. The program only reads the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace pollsim {

// How much of the file is read. Only rows 1 to 11 and columns 1 to 4 of the set-up grid mean
// anything (row 0 and column 0 are headings); the rest is room for notes, and these bounds leave
// plenty of it while a file of millions of lines or fields still starts the program at once.
inline constexpr int InitDatMaxRows = 1000;
inline constexpr int InitDatMaxColumns = 64;
inline constexpr qsizetype InitDatMaxBytes = 1024 * 1024;

// What the bounds left out of a file, as flags.
enum InitDatCut : unsigned { CutLines = 1, CutFields = 2, CutBytes = 4 };

struct TabCell {
    int col = 0;
    int row = 0;
    QString text;
};

struct TabText {
    int columns = 0; // columns the widest line needs
    int rows = 0;    // rows up to the last line that makes a cell
    std::vector<TabCell> cells;
    unsigned cut = 0; // InitDatCut flags: what the file holds beyond the bounds
};

// Splits `data` by the rule above, taking the first InitDatMaxRows lines and the first
// InitDatMaxColumns fields of each. `more` says the file goes on after `data`: its last line is
// then cut short, and that line's last field, which may be cut, makes no cell. The text is UTF-8
// when it is valid UTF-8, else Windows-1252 (common/windows1252.h). A CR before the line end (a
// file written on DOS) is not part of the last field.
TabText parseTabText(const QByteArray& data, bool more = false);

// Reads at most InitDatMaxBytes of "init.dat" from `folder`; empty when the file is missing or
// cannot be read.
std::optional<TabText> readInitDat(const QString& folder);

inline const QString InitDatMissing = QStringLiteral("Missing INIT.DAT file!");
// Shown once when the file holds more than the bounds let in, `cut` its InitDatCut flags: says
// which bounds left something out.
QString initDatCutNote(unsigned cut);

} // namespace pollsim
