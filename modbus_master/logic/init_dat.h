// The plot channel file "init.dat": plain TAB-separated text, no quoting. Line j fills grid row j
// from column 0, its fields columns 0, 1, 2, ... in turn. An empty line leaves its row alone and
// an empty last field makes no cell. The program only reads the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace pollsim {

struct TabCell {
    int col = 0;
    int row = 0;
    QString text;
};

struct TabText {
    int columns = 0; // columns the widest line needs
    int rows = 0;    // rows up to the last line that makes a cell
    std::vector<TabCell> cells;
};

// Splits `data` by the rule above. The text is UTF-8 when it is valid UTF-8, else Windows-1252
// (common/windows1252.h). A CR before the line end (a file written on DOS) is not part of the last
// field.
TabText parseTabText(const QByteArray& data);

// Reads "init.dat" from `folder`; empty when the file is missing or cannot be read.
std::optional<TabText> readInitDat(const QString& folder);

inline const QString InitDatMissing = QStringLiteral("Missing INIT.DAT file!");

} // namespace pollsim
