/*
 * Builds the plot channel set-up dialog and ties it to the plot passed in. The constructor lays
 * out the grid, creates a hidden address editor and a hidden position editor for each channel row,
 * and puts a check box in column 4 of each row. It then calls FormCreate, which fills the grid
 * from init.dat and ticks boxes. Selecting a cell shows that cell's editor over it, and the editor
 * writes each change straight back into the cell. Toggling a box reads the row's title, address
 * and position cells and switches that channel of the plot.
 */
#include "form7.h"

#include "dialogs.h"
#include "error_box.h"
#include "form6.h"
#include "logic/init_dat.h"
#include "logic/int_text.h"
#include "paths.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QWidget>

#include <limits>

namespace pollsim {

TForm7::TForm7(TForm6* form6, QWidget* parent) : QDialog(parent)
{
    Windows.Form6 = form6;
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Form7"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    StringAlignGrid1 = new StringGrid(5, 12, 1, 1, QStringLiteral("StringAlignGrid1"), this);
    const int widths[] = {78, 134, 70, 78, 59};
    for (int c = 0; c < 5; ++c)
        StringAlignGrid1->setColumnWidth(c, widths[c]);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(StringAlignGrid1);

    QWidget* viewport = StringAlignGrid1->viewport();
    // Editors are children of the viewport, so the cell rectangles from visualRect, which are in
    // viewport coordinates, place them without conversion. Each editor stays bound to the one cell
    // given by col and row.
    auto makeEditor = [&](const QString& name, int min, int max, int col, int row) {
        auto* e = new QSpinBox(viewport);
        e->setObjectName(name);
        e->setRange(min, max);
        e->hide();
        // Every change goes to the cell at once.
        connect(e, &QSpinBox::valueChanged, this, [this, col, row](int v) {
            StringAlignGrid1->setCell(col, row, QString::number(v));
        });
        return e;
    };
    // Addresses are limited to 1 to 247; positions and the interval take any int.
    constexpr int IntMin = std::numeric_limits<int>::min();
    constexpr int IntMax = std::numeric_limits<int>::max();
    for (int i = 0; i < Channels; ++i) {
        SpinEditAdr[size_t(i)] =
            makeEditor(QStringLiteral("SpinEditAdr%1").arg(i + 1), 1, 247, 2, i + 1);
        seRegNum[size_t(i)] =
            makeEditor(QStringLiteral("seRegNum%1").arg(i + 1), IntMin, IntMax, 3, i + 1);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("cbChannel%1").arg(i + 1));
        StringAlignGrid1->setCellWidget(i + 1, 4, box);
        connect(box, &QCheckBox::toggled, this, [this, i] { cbChannelClick(i + 1); });
        cbChannel[size_t(i)] = box;
    }
    seInterval = makeEditor(QStringLiteral("seInterval"), IntMin, IntMax, 4, 11);

    // currentCellChanged passes the row first and then the column; the handler takes the column
    // first.
    connect(StringAlignGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { StringAlignGrid1SelectCell(col, row); });

    // The width adds the 4 + 4 margins, the frame on both sides and the five column widths. With a
    // 1-pixel frame that is 8 + 2 + 419 = 429, so the window is 449 wide and 270 high.
    int width = 8 + 2 * StringAlignGrid1->frameWidth();
    for (int w : widths)
        width += w;
    resize(width + 20, 12 * 20 + 30);
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Called last because the file's ticks run cbChannelClick, which needs every box and
    // Windows.Form6 already set.
    FormCreate();
}

void TForm7::FormCreate()
{
    const auto text = readInitDat(suite::Paths::currentDir());
    if (!text) {
        markFixedCells();
        suite::Dialogs::error(InitDatMissing);
        return;
    }
    StringGrid* g = StringAlignGrid1;
    // The grid grows to fit the file but never shrinks.
    if (text->columns > g->columnCount())
        g->setColumnCount(text->columns);
    if (text->rows > g->rowCount())
        g->setRowCount(text->rows);
    for (const TabCell& c : text->cells)
        g->setCell(c.col, c.row, c.text);
    markFixedCells();
    // Ticking a box emits toggled, so the channel is switched on in the plot with the row's cells
    // as the file gave them. A cell holding 0, or no whole number, leaves the box clear.
    for (int n = 1; n <= Channels; ++n)
        if (toIntOr0(g->cell(4, n).trimmed()) != 0)
            cbChannel[size_t(n - 1)]->setChecked(true);
    if (text->cut)
        suite::Dialogs::warn(initDatCutNote(text->cut));
}

void TForm7::markFixedCells()
{
    // Headings look like headings even where the file left them empty.
    StringGrid* g = StringAlignGrid1;
    // Only cells with no item get an empty one, so headings the file set keep their text. The
    // first loop alone handles column 0 of row 0.
    for (int r = 0; r < g->rowCount(); ++r)
        if (!g->item(r, 0))
            g->setCell(0, r, QString());
    for (int c = 1; c < g->columnCount(); ++c)
        if (!g->item(0, c))
            g->setCell(c, 0, QString());
}

QSpinBox* TForm7::editorOf(int col, int row) const
{
    if (row >= 1 && row <= Channels) {
        if (col == 2)
            return SpinEditAdr[size_t(row - 1)];
        if (col == 3)
            return seRegNum[size_t(row - 1)];
    }
    return nullptr; // the interval's editor is never shown
}

void TForm7::StringAlignGrid1SelectCell(int col, int row)
{
    QSpinBox* shown = editorOf(col, row);
    for (int i = 0; i < Channels; ++i)
        for (QSpinBox* e : {SpinEditAdr[size_t(i)], seRegNum[size_t(i)]})
            if (e != shown)
                e->hide();
    if (shown)
        placeEditor(shown, col, row);
}

void TForm7::placeEditor(QSpinBox* editor, int col, int row)
{
    // A cell that holds no whole number starts its editor at 0, silently: the cell keeps its
    // text until the editor is changed.
    bool ok = false;
    const int v = StringAlignGrid1->cell(col, row).trimmed().toInt(&ok, 10);
    {
        // Blocked so that placing the editor writes nothing back. setValue also clamps, so an
        // address cell holding 300 shows 247 while the cell still reads 300.
        const QSignalBlocker block(editor);
        editor->setValue(ok ? v : 0);
    }
    const QRect r = StringAlignGrid1->visualRect(StringAlignGrid1->model()->index(row, col));
    editor->setGeometry(r.x(), r.y(), r.width() + 5, r.height());
    editor->show();
    editor->raise();
}

void TForm7::cbChannelClick(int n)
{
    if (!Windows.Form6 || n < 1 || n > Channels)
        return;
    const bool on = cbChannel[size_t(n - 1)]->isChecked();
    guarded([&] {
        // Columns 1, 2 and 3 of row n are the title, address and position, passed as text.
        Windows.Form6->switchChannel(n, on, StringAlignGrid1->cell(1, n),
                                     StringAlignGrid1->cell(2, n), StringAlignGrid1->cell(3, n));
    });
}

} // namespace pollsim
