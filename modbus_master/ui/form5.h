// The multi-write window ("Multi-Write"): writes one block of holding registers to every checked
// slave on a timer, one value set (grid column) per tick, stepping through the sets. Created at
// start-up; the main window's "Multi-Write" menu shows it. Closing only hides it: a running
// write goes on. Its grid prefills from the main window's F03 results block.
#pragma once

#include "logic/multi_write.h"
#include "panel_status_bar.h"
#include "string_grid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

namespace pollsim {

class TForm1;

class TForm5 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm5(TForm1& form1, QWidget* parent = nullptr);

    MultiWrite& writer() { return write_; }

    // Handlers and the timer job (the QTimer only calls it).
    void edNumRegChange();
    void edNumValChange();
    void CheckListBox1ClickCheck();
    void btStartClick();
    void Timer1Timer();
    void Exit1Click() { close(); }

    QLineEdit* edStartReg;
    QLineEdit* edNumReg;
    QLineEdit* edNumVal;
    QLineEdit* edPollInt;
    QLineEdit* edSlaveAddr; // hidden, used by nothing
    QPushButton* btStart;
    QListWidget* CheckListBox1;
    StringGrid* StringGrid1;
    PanelStatusBar* StatusBar1;
    QTimer Timer1;

protected:
    TForm1& form1_;

private:
    void buildMenus();
    QString prefill(int start, int row) const;

    MultiWrite write_;
};

} // namespace pollsim
