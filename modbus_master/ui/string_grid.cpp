/*
 * A table whose cells are set and read as text. Cells are created when first set, and those in the
 * heading rows or columns are made grey and read-only. Writes outside the grid are ignored, and
 * reading an unset cell gives an empty string.
 */
#include "string_grid.h"

#include <QHeaderView>

namespace pollsim {

StringGrid::StringGrid(int cols, int rows, int fixedCols, int fixedRows, const QString& objectName,
                       QWidget* parent)
    : QTableWidget(rows, cols, parent), fixedCols_(fixedCols), fixedRows_(fixedRows)
{
    setObjectName(objectName);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
}

QString StringGrid::cell(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        // Only a new item gets the heading look, so an existing item keeps its flags when its text
        // changes.
        if (col < fixedCols_ || row < fixedRows_) {
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().button());
        }
        setItem(row, col, it);
    }
    it->setText(text);
}

} // namespace pollsim
