// The plot channel set-up window: a grid loaded from "init.dat" (current folder) while the window
// is created at start-up, spin editors over the focused address and position cells, and the ten
// channel boxes that switch the plot's channels. A box starts ticked when the file puts a whole
// number other than 0 in the cell it covers (column 4), so a prepared file plots at once. Shown
// modal from the plot's "&Options". The grid's edits live until the program ends and are never
// saved.
#pragma once

#include "string_grid.h"

#include <QCheckBox>
#include <QDialog>
#include <QSpinBox>

#include <array>

namespace pollsim {

class TForm6;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    static constexpr int Channels = 10;

    // `form6` is the plot the boxes switch (the plot is created first).
    explicit TForm7(TForm6* form6 = nullptr, QWidget* parent = nullptr);

    struct {
        TForm6* Form6 = nullptr; // the plot whose channels the boxes switch
    } Windows;

    // Loads "init.dat" into the grid and ticks the boxes it marks; a missing or unreadable file
    // shows "Missing INIT.DAT file!" and leaves the grid as far as it was filled. A file larger
    // than the grid takes (logic/init_dat.h) fills it as far as the bounds go and says so once.
    void FormCreate();
    // The editor of (col, row) shown over it, every other one hidden.
    void StringAlignGrid1SelectCell(int col, int row);
    // Channel n (1 to 10) switched by its box.
    void cbChannelClick(int n);

    StringGrid* StringAlignGrid1;
    std::array<QSpinBox*, Channels> SpinEditAdr{};
    std::array<QSpinBox*, Channels> seRegNum{};
    QSpinBox* seInterval;
    std::array<QCheckBox*, Channels> cbChannel{};

private:
    QSpinBox* editorOf(int col, int row) const;
    void markFixedCells();
    void placeEditor(QSpinBox* editor, int col, int row);
};

} // namespace pollsim
