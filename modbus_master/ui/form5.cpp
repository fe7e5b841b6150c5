/*
 * Builds the multi-write window and wires its fields, check list and grid to a MultiWrite. Editing
 * the register count or value-set count resizes the grid (one row per register, one column per
 * value set) and prefills cells from the main window's RegisterImage. Checking a slave hands the
 * whole list of checked indexes to the writer. Start runs Timer1 at the polling interval, and each
 * tick passes the current field texts and a cell reader to MultiWrite::tick with the main window's
 * REZI1 control. Handler bodies run under guarded, so a refused count or conversion shows an error
 * box and skips the rest of that body.
 */
#include "form5.h"

#include "error_box.h"
#include "main_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>

namespace pollsim {

TForm5::TForm5(TForm1& form1, QWidget* parent) : QMainWindow(parent), form1_(form1)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Multi-Write"));

    auto* central = new QWidget(this);
    auto edit = [&](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromLatin1(text), central);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(80);
        return e;
    };
    edStartReg = edit("edStartReg", "0");
    edNumReg = edit("edNumReg", "14");
    edNumVal = edit("edNumVal", "1");
    edPollInt = edit("edPollInt", "100");
    edSlaveAddr = edit("edSlaveAddr", "100");
    btStart = new QPushButton(QStringLiteral("Start"), central);
    btStart->setObjectName(QStringLiteral("btStart"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Start Register"), edStartReg);
    fields->addRow(QStringLiteral("Num. Of Registers"), edNumReg);
    fields->addRow(QStringLiteral("Num. Of Values"), edNumVal);
    fields->addRow(QStringLiteral("Polling Interval (ms)"), edPollInt);
    auto* slaveLabel = new QLabel(QStringLiteral("Slave Address"), central);
    fields->addRow(slaveLabel, edSlaveAddr);
    slaveLabel->hide();
    edSlaveAddr->hide();

    CheckListBox1 = new QListWidget(central);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setMaximumWidth(90);
    // Item i shows address i + 1; CheckListBox1ClickCheck passes these item indexes, not the
    // addresses.
    for (int a = 1; a <= 247; ++a) {
        auto* item = new QListWidgetItem(QString::number(a), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    // Starts with a header row and column, one value-set column and 16 register rows.
    StringGrid1 = new StringGrid(2, 17, 1, 1, QStringLiteral("StringGrid1"), central);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(40);
    StringGrid1->setColumnWidth(0, 56); // room for "Byte 10"

    auto* side = new QVBoxLayout;
    side->addLayout(fields);
    side->addWidget(btStart);
    side->addStretch(1);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(CheckListBox1);
    layout->addLayout(side);
    layout->addWidget(StringGrid1, 1);
    setCentralWidget(central);

    StatusBar1 = new PanelStatusBar(4, QStringLiteral("StatusBar1"), this);
    setStatusBar(StatusBar1);
    buildMenus();
    resize(640, 440);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);
    connect(btStart, &QPushButton::clicked, this, &TForm5::btStartClick);
    connect(edNumReg, &QLineEdit::textChanged, this, &TForm5::edNumRegChange);
    connect(edNumVal, &QLineEdit::textChanged, this, &TForm5::edNumValChange);
    connect(CheckListBox1, &QListWidget::itemChanged, this, &TForm5::CheckListBox1ClickCheck);
}

void TForm5::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* text :
         {"&New", "&Open...", "&Save", "Save &As...", "&Print...", "P&rint Setup..."})
        file->addAction(QString::fromLatin1(text));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &TForm5::Exit1Click);
}

QString TForm5::prefill(int start, int row) const
{
    // Values come from the main window's RegisterImage, the block its F03 reads fill.
    return MultiWrite::prefill(form1_.RegisterImage, start, row);
}

void TForm5::edNumRegChange()
{
    // Negative counts are clamped to 0. checkCount runs first, so a count it refuses stops the
    // body before the grid is resized.
    const int n = std::max(0, toIntOr0(edNumReg->text()));
    guarded([&] {
        MultiWrite::checkCount(n);
        // A header row plus one row per register: 14 registers give 15 rows labelled "Byte 1" to
        // "Byte 14".
        StringGrid1->setRowCount(n + 1);
        if (n == 0)
            return;
        // The start register is converted after the resize, so unreadable text leaves the new rows
        // unlabelled.
        const int start = toInt(edStartReg->text());
        for (int row = 1; row <= n; ++row) {
            StringGrid1->setCell(0, row, QStringLiteral("Byte %1").arg(row));
            // Only the first value set is refilled here; other columns keep whatever they held.
            StringGrid1->setCell(1, row, prefill(start, row));
        }
    });
}

void TForm5::edNumValChange()
{
    const int v = std::max(0, toIntOr0(edNumVal->text()));
    const int n = std::max(0, toIntOr0(edNumReg->text()));
    guarded([&] {
        MultiWrite::checkValueSets(v);
        StringGrid1->setColumnCount(v + 1);
        if (v == 0)
            return;
        const int start = toInt(edStartReg->text());
        // Normally rowCount is n + 1, so lastRow is n. The min keeps the loop inside the grid when
        // the count text and the grid disagree; for example, text 5 with a 20-row grid gives
        // lastRow 7.
        const int lastRow = std::min(n + 2, StringGrid1->rowCount() - 1);
        for (int col = 1; col <= v; ++col) {
            StringGrid1->setCell(col, 0, QStringLiteral("Val %1").arg(col));
            // Every value set is refilled with the same prefill, so all columns start out equal.
            for (int row = 1; row <= lastRow; ++row)
                StringGrid1->setCell(col, row, prefill(start, row));
        }
    });
}

void TForm5::CheckListBox1ClickCheck()
{
    std::vector<int> checked;
    // The whole list is rebuilt on each item change, so the writer always receives the complete
    // set of checked indexes. Items checked in the constructor came before the connect and do not
    // trigger it.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            checked.push_back(i);
    write_.setSlaves(checked);
}

void TForm5::btStartClick()
{
    // Running is judged by the timer alone, so the button toggles whatever its text says.
    if (Timer1.isActive()) {
        Timer1.stop();
        btStart->setText(QStringLiteral("Start"));
        return;
    }
    guarded([&] {
        const int ms = toInt(edPollInt->text());
        // An interval below 1 ms would be a timer firing back to back, flooding the line with
        // writes: no timer is started, as for the other polling intervals.
        if (ms < 1)
            return;
        // Ticks come only from the event loop, so write_.start runs before the first tick despite
        // following the timer start.
        Timer1.start(ms);
        btStart->setText(QStringLiteral("Stop"));
        write_.start();
    });
}

void TForm5::Timer1Timer()
{
    // Fields are read afresh on every tick, so edits made while running take effect at the next
    // write. The row count excludes the header row, and the reader returns the grid cell at column
    // set, row row.
    MultiWrite::Fields f{edStartReg->text(), edNumReg->text(), edNumVal->text(),
                         StringGrid1->rowCount() - 1,
                         [this](int set, int row) { return StringGrid1->cell(set, row); }};
    guarded([&] {
        const MultiWrite::Outcome out = write_.tick(form1_.REZI1, f);
        // Status panel 3 changes only when the tick actually wrote something.
        if (out.written > 0)
            StatusBar1->setPanelText(3, out.lastText);
    });
}

} // namespace pollsim
