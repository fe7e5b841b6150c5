// The main window's construction: tabs, fields, grids, menus and timers.
#include "main_window.h"

#include "control_status.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pollsim {

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in a member in one expression.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Slave spin boxes run from 0 to 247 and start at 0.
QSpinBox* slaveSpin(const char* name)
{
    auto* s = named(new QSpinBox, name);
    s->setRange(0, 247);
    s->setValue(0);
    return s;
}

QLineEdit* edit(const char* name, const char* text)
{
    auto* e = named(new QLineEdit(QLatin1String(text)), name);
    // Every field is capped at 120 pixels wide.
    e->setMaximumWidth(120);
    return e;
}

StringGrid* grid(const char* name)
{
    // Made without a parent; the tab's layout takes it over when tabPage adds it. Only columns 0
    // and 1 get widths here.
    auto* g = new StringGrid(2, 8, 1, 0, QLatin1String(name));
    g->setColumnWidth(0, 80);
    g->setColumnWidth(1, 100);
    g->setMinimumWidth(200);
    return g;
}

// One tab: the fields and the button on the left, the grid (if any) on the right.
QWidget* tabPage(const char* name, QFormLayout*& form, QWidget* gridWidget)
{
    // The form is handed back through the reference, so the caller adds rows after the page
    // exists. The fields are aligned to the top. Without a grid, a stretch keeps the fields at the
    // left instead of spreading them across the tab.
    auto* page = named(new QWidget, name);
    auto* row = new QHBoxLayout(page);
    auto* left = new QWidget(page);
    form = new QFormLayout(left);
    row->addWidget(left, 0, Qt::AlignTop);
    if (gridWidget)
        row->addWidget(gridWidget, 1);
    else
        row->addStretch(1);
    return page;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Modbus Master Simulator - Brantis"));
    REZI1.setObjectName(QStringLiteral("REZI1"));
    // Tabs are built before the menus and the status bar. Panel 3 starts at "No Error" and is
    // where showResult later puts the control's last error text.
    buildTabs();
    buildMenus();
    StatusBar1 = new PanelStatusBar(4, QStringLiteral("StatusBar1"), this);
    setStatusBar(StatusBar1);
    StatusBar1->setPanelText(3, QStringLiteral("No Error"));

    // Each timer only gets its name and its job here. No interval is set and none is started, so
    // none fires until something starts it.
    const auto timer = [this](QTimer& t, const char* name, void (TForm1::*job)()) {
        t.setObjectName(QLatin1String(name));
        connect(&t, &QTimer::timeout, this, job);
    };
    timer(Timer1, "Timer1", &TForm1::Timer1Timer);
    timer(Timer2, "Timer2", &TForm1::Timer2Timer);
    timer(Timer3, "Timer3", &TForm1::Timer3Timer);
    timer(Timer4, "Timer4", &TForm1::Timer4Timer);
    resize(760, 520);
}

TForm1::~TForm1() = default;

void TForm1::buildTabs()
{
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    setCentralWidget(PageControl1);
    // Each tabPage call points this at that page's form, so rows added through it go to the latest
    // page.
    QFormLayout* f = nullptr;

    // F16
    StringGrid1 = grid("StringGrid1");
    QWidget* page = tabPage("TabSheet1", f, StringGrid1);
    // The member is assigned inside the call, before addRow receives it.
    f->addRow(QStringLiteral("Slave Address"), edSlaveAddrF16 = slaveSpin("edSlaveAddrF16"));
    f->addRow(QStringLiteral("Start Register"), edStartRegF16 = edit("edStartRegF16", "0"));
    f->addRow(QStringLiteral("Num. Of Registers"), edNumRegF16 = edit("edNumRegF16", "1"));
    // A widget passed alone to addRow spans both columns of the form.
    f->addRow(btSendF16 = named(new QPushButton(QStringLiteral("Send")), "btSendF16"));
    PageControl1->addTab(page, QStringLiteral("Preset Multi Holding Reg.(F16)"));

    // F06
    page = tabPage("TabSheet2", f, nullptr);
    f->addRow(QStringLiteral("Slave Address"), edSlaveAddrF06 = slaveSpin("edSlaveAddrF06"));
    f->addRow(QStringLiteral("Start Register"), edStartRegF06 = edit("edStartRegF06", "0"));
    f->addRow(QStringLiteral("Value"), edValueF06 = edit("edValueF06", "0"));
    f->addRow(btSendF06 = named(new QPushButton(QStringLiteral("Send")), "btSendF06"));
    PageControl1->addTab(page, QStringLiteral("Preset Single Holding Reg.(F06)"));

    // F17
    StringGrid6 = grid("StringGrid6");
    page = tabPage("TabSheet3", f, StringGrid6);
    f->addRow(QStringLiteral("Slave Address"), edSlaveAddrF08 = slaveSpin("edSlaveAddrF08"));
    f->addRow(QStringLiteral("Start Register"), edStartRegF08 = edit("edStartRegF08", ""));
    f->addRow(QStringLiteral("Num. Of Registers"), edNumRegF08 = edit("edNumRegF08", ""));
    f->addRow(btSendF08 = named(new QPushButton(QStringLiteral("Send")), "btSendF08"));
    PageControl1->addTab(page, QStringLiteral("Report Slave ID(F17)"));

    // The four read tabs differ only in captions and names.
    struct ReadSpec {
        const char* sheet;
        const char* caption;
        const char* startCaption;
        const char* countCaption;
        const char* names[7]; // slave, start, count, interval, check box, button, grid
        const char* startText;
        const char* countText;
    };
    // Among the read tabs, only F04 starts with empty start and count fields; the others start at
    // 0 and 1.
    const ReadSpec specs[4] = {
        {"TabSheet4",
         "Read Coil Status (F01)",
         "Start Coil",
         "Num. Of coils",
         {"edSlaveAddrF01", "edStartCoilF01", "edNumCoilF01", "edPollIntF01", "cbPollIntF01",
          "btReadF01", "StringGrid2"},
         "0",
         "1"},
        {"TabSheet5",
         "Read Input Status (F02)",
         "Start Input",
         "Num. Of Inputs",
         {"edSlaveAddrF02", "edStartInputF02", "edNumInputF02", "edPollIntF02", "cbPollIntF02",
          "btReadF02", "StringGrid3"},
         "0",
         "1"},
        {"TabSheet6",
         "Read Multi Holding Reg.(F03)",
         "Start Register",
         "Num. Of Registers",
         {"edSlaveAddrF03", "edStartRegF03", "edNumRegF03", "edPollIntF03", "cbPollIntF03",
          "btReadF03", "StringGrid4"},
         "0",
         "1"},
        {"TabSheet7",
         "Read Input Reg. (F04)",
         "Start Register",
         "Num. Of Registers",
         {"edSlaveAddrF04", "edStartRegF04", "edNumRegF04", "edPollIntF04", "cbPollIntF04",
          "btReadF04", "StringGrid5"},
         "",
         ""},
    };
    // These hold the members' addresses, so the loop stores each new widget in its member by
    // index. Entry i of every array must belong to the same tab as specs[i].
    QSpinBox** slaves[4] = {&edSlaveAddrF01, &edSlaveAddrF02, &edSlaveAddrF03, &edSlaveAddrF04};
    QLineEdit** starts[4] = {&edStartCoilF01, &edStartInputF02, &edStartRegF03, &edStartRegF04};
    QLineEdit** counts[4] = {&edNumCoilF01, &edNumInputF02, &edNumRegF03, &edNumRegF04};
    QLineEdit** intervals[4] = {&edPollIntF01, &edPollIntF02, &edPollIntF03, &edPollIntF04};
    QCheckBox** boxes[4] = {&cbPollIntF01, &cbPollIntF02, &cbPollIntF03, &cbPollIntF04};
    QPushButton** buttons[4] = {&btReadF01, &btReadF02, &btReadF03, &btReadF04};
    StringGrid** grids[4] = {&StringGrid2, &StringGrid3, &StringGrid4, &StringGrid5};
    for (int i = 0; i < 4; ++i) {
        const ReadSpec& s = specs[i];
        *grids[i] = grid(s.names[6]);
        page = tabPage(s.sheet, f, *grids[i]);
        f->addRow(QStringLiteral("Slave Address"), *slaves[i] = slaveSpin(s.names[0]));
        f->addRow(QLatin1String(s.startCaption), *starts[i] = edit(s.names[1], s.startText));
        f->addRow(QLatin1String(s.countCaption), *counts[i] = edit(s.names[2], s.countText));
        // Every read tab starts with "100" in its polling interval field.
        f->addRow(QStringLiteral("Polling Interval (ms)"), *intervals[i] = edit(s.names[3], "100"));
        f->addRow(*boxes[i] = named(new QCheckBox(QStringLiteral("Enable Polling")), s.names[4]));
        f->addRow(*buttons[i] = named(new QPushButton(QStringLiteral("Read")), s.names[5]));
        PageControl1->addTab(page, QLatin1String(s.caption));
    }

    // F05
    page = tabPage("TabSheet8", f, nullptr);
    f->addRow(QStringLiteral("Slave Address"), edSlaveAddrF05 = slaveSpin("edSlaveAddrF05"));
    // Unlike the other start fields, this one is a spin box, limited to 0 to 65535.
    edStartRegF05 = named(new QSpinBox, "edStartRegF05");
    edStartRegF05->setRange(0, 65535);
    f->addRow(QStringLiteral("Start Coil"), edStartRegF05);
    edValueF05 = named(new QGroupBox(QStringLiteral("Value")), "edValueF05");
    auto* radios = new QVBoxLayout(edValueF05);
    radios->addWidget(rbOffF05 = named(new QRadioButton(QStringLiteral("OFF")), "rbOffF05"));
    radios->addWidget(rbOnF05 = named(new QRadioButton(QStringLiteral("ON")), "rbOnF05"));
    // The two radios share the group box as parent, so they exclude each other; OFF starts
    // selected.
    rbOffF05->setChecked(true);
    f->addRow(edValueF05);
    f->addRow(btSendF05 = named(new QPushButton(QStringLiteral("Send")), "btSendF05"));
    PageControl1->addTab(page, QStringLiteral("Force Single Coil (F05)"));

    // The control's own window.
    page = named(new QWidget, "TabSheet9");
    auto* statusLayout = new QVBoxLayout(page);
    // The stretch below keeps the status widget at the top of its page.
    statusLayout->addWidget(REZI1Status = new ControlStatus(REZI1, page));
    statusLayout->addStretch(1);
    PageControl1->addTab(page, QStringLiteral("Communication  Status"));

    // Index 7 is the eighth tab added, Force Single Coil (F05), so the window opens there. It is
    // set before the currentChanged connection below, so it cannot run TabSheet9Show.
    PageControl1->setCurrentIndex(7);

    connect(btSendF16, &QPushButton::clicked, this, &TForm1::btSendF16Click);
    connect(btSendF06, &QPushButton::clicked, this, &TForm1::btSendF06Click);
    connect(btSendF08, &QPushButton::clicked, this, &TForm1::btSendF08Click);
    connect(btSendF05, &QPushButton::clicked, this, &TForm1::btSendF05Click);
    connect(btReadF01, &QPushButton::clicked, this, &TForm1::btReadF01Click);
    connect(btReadF02, &QPushButton::clicked, this, &TForm1::btReadF02Click);
    connect(btReadF03, &QPushButton::clicked, this, &TForm1::btReadF03Click);
    connect(btReadF04, &QPushButton::clicked, this, &TForm1::btReadF04Click);
    // textChanged fires on every keystroke and on programmatic setText, so each count handler runs
    // once per edit.
    connect(edNumRegF16, &QLineEdit::textChanged, this, &TForm1::edNumRegF16Change);
    connect(edNumRegF08, &QLineEdit::textChanged, this, &TForm1::edNumRegF08Change);
    connect(edNumCoilF01, &QLineEdit::textChanged, this, &TForm1::edNumCoilF01Change);
    connect(edNumInputF02, &QLineEdit::textChanged, this, &TForm1::edNumInputF02Change);
    connect(edNumRegF03, &QLineEdit::textChanged, this, &TForm1::edNumRegF03Change);
    connect(edNumRegF04, &QLineEdit::textChanged, this, &TForm1::edNumRegF04Change);
    // toggled fires both when a box is ticked and when it is cleared.
    connect(cbPollIntF01, &QCheckBox::toggled, this, &TForm1::cbPollIntF01Click);
    connect(cbPollIntF02, &QCheckBox::toggled, this, &TForm1::cbPollIntF02Click);
    connect(cbPollIntF03, &QCheckBox::toggled, this, &TForm1::cbPollIntF03Click);
    connect(cbPollIntF04, &QCheckBox::toggled, this, &TForm1::cbPollIntF04Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 8 is the ninth tab added, Communication Status; adding or moving a tab before it
        // changes this number.
        if (index == 8)
            TabSheet9Show();
    });
}

void TForm1::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    for (const char* item :
         {"&New", "&Open...", "&Save", "Save &As...", "&Print...", "P&rint Setup..."})
        file->addAction(QLatin1String(item));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &TForm1::Exit1Click);

    // Added straight to the menu bar, these act as top-level entries that trigger on click without
    // a drop-down.
    QAction* multipoll = menuBar()->addAction(QStringLiteral("Multi-poll"));
    multipoll->setObjectName(QStringLiteral("Multipoll1"));
    connect(multipoll, &QAction::triggered, this, &TForm1::Multipoll1Click);
    QAction* multiwrite = menuBar()->addAction(QStringLiteral("Multi-Write"));
    multiwrite->setObjectName(QStringLiteral("MultiWrite1"));
    connect(multiwrite, &QAction::triggered, this, &TForm1::MultiWrite1Click);
    QAction* setup = menuBar()->addAction(QStringLiteral("&Comm Setup..."));
    setup->setObjectName(QStringLiteral("CommSetup1"));
    connect(setup, &QAction::triggered, this, &TForm1::CommSetup1Click);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Non-spontaneous show events come from the program's own show calls. Those raised by the
    // window system, such as a restore from minimised, do not run FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The base handler accepts the close; quit then makes the event loop return, which also stops
    // the timers.
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

} // namespace pollsim
