// A string grid as the windows use it: every cell is text, the first `fixedCols` columns and
// `fixedRows` rows are headings (grey, not editable), the rest editable.
#pragma once

#include <QTableWidget>

namespace pollsim {

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    StringGrid(int cols, int rows, int fixedCols, int fixedRows, const QString& objectName,
               QWidget* parent = nullptr);

    QString cell(int col, int row) const;
    // Cells outside the grid are left alone.
    void setCell(int col, int row, const QString& text);

private:
    int fixedCols_;
    int fixedRows_;
};

} // namespace pollsim
