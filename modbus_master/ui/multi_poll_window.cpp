/*
 * A window that plans one read per slave address and polls the planned slaves on a timer. Each
 * address is an item in a check list. A user's check mark passes the function, start and count
 * fields to MultiPoll::toggle, and a refusal takes the mark off again. Marks set from code go
 * through setChecked, whose settingChecks_ flag keeps them from reaching the plan. Each timer tick
 * asks the poll for one result: answers fill a grid column, and failures go to status panel 3 and
 * the log sheet. Open loads a configuration into the poll and keeps its text in kept_. Save As
 * writes kept_ back out.
 */
#include "multi_poll_window.h"

#include "checked_file.h"
#include "clock.h"
#include "dialogs.h"
#include "error_box.h"
#include "local_file.h"
#include "log_sheet.h"
#include "logic/poll_config.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <climits>

namespace pollsim {

namespace {

// Returns the pointer it is given, so a widget can be created and named in one expression.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TForm2::TForm2(MasterControl& control, QWidget* parent) : QMainWindow(parent), poll_(control)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Multi Polling Window"));
    // Until a file is opened, Save As writes only the header line.
    kept_ = {ConfigHeader};

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    CheckListBox1 = named(new QListWidget(central), "CheckListBox1");
    // Item text is the address counted from 1, so row i stands for address i + 1. Row i is also
    // the index passed to the poll.
    for (int i = 1; i <= MultiPoll::Slaves; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), CheckListBox1);
        // Without ItemIsEditable, the address text cannot be changed, but the check mark can.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    CheckListBox1->setFixedWidth(70);
    row->addWidget(CheckListBox1);

    auto* right = new QVBoxLayout;
    row->addLayout(right, 1);
    auto* fields = new QHBoxLayout;
    right->addLayout(fields);
    auto* form = new QFormLayout;
    fields->addLayout(form);
    ComboBox1 = named(new QComboBox(central), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("Func. 01 - Read Coil Status"),
                         QStringLiteral("Func. 02 - Read Input Status"),
                         QStringLiteral("Func. 03 - Read Holding Regs."),
                         QStringLiteral("Func. 04 - Read Input Regs.")});
    form->addRow(QStringLiteral("Select Function:"), ComboBox1);
    const auto spin = [central](const char* name, const char* hint) {
        auto* s = named(new QSpinBox(central), name);
        // The full int range is accepted here, so toggle and apply decide which start and count
        // values are allowed.
        s->setRange(INT_MIN, INT_MAX);
        s->setValue(0);
        s->setToolTip(QLatin1String(hint));
        return s;
    };
    seStart = spin("seStart", "Starting Address");
    form->addRow(QStringLiteral("Start:"), seStart);
    seCount = spin("seCount", "Number of Registers/Inputs/coils.");
    form->addRow(QStringLiteral("Count:"), seCount);
    bApply = named(new QPushButton(QStringLiteral("Apply"), central), "bApply");
    form->addRow(bApply);
    auto* pollForm = new QFormLayout;
    fields->addLayout(pollForm);
    // Polling starts at 100 ms unless the edit is changed.
    edPollIntMulti = named(new QLineEdit(QStringLiteral("100"), central), "edPollIntMulti");
    pollForm->addRow(QStringLiteral("Polling Interval (ms)"), edPollIntMulti);
    cbPollIntMulti =
        named(new QCheckBox(QStringLiteral("Enable Polling"), central), "cbPollIntMulti");
    pollForm->addRow(cbPollIntMulti);
    fields->addStretch(1);

    // Column 0 and row 0 are headings. Row 0 takes each answering address, and column 0 the row
    // numbers written when polling starts.
    StringGrid4 = new StringGrid(248, 17, 1, 1, QStringLiteral("StringGrid4"), central);
    for (int c = 0; c < StringGrid4->columnCount(); ++c)
        StringGrid4->setColumnWidth(c, 40);
    right->addWidget(StringGrid4, 1);
    setCentralWidget(central);

    auto* tools = addToolBar(QStringLiteral("Tools"));
    tools->setMovable(false);
    // Makes an icon button on the fixed toolbar and connects its click straight to a handler of
    // this window.
    const auto tool = [this, tools](const char* name, QStyle::StandardPixmap icon, const char* hint,
                                    void (TForm2::*job)()) {
        auto* b = named(new QToolButton(tools), name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(QLatin1String(hint));
        tools->addWidget(b);
        connect(b, &QToolButton::clicked, this, job);
        return b;
    };
    ScanMod = tool("ScanMod", QStyle::SP_FileDialogContentsView, "Search for Modbus modules",
                   &TForm2::ScanModClick);
    sbClearGrid =
        tool("sbClearGrid", QStyle::SP_DialogResetButton, "Clear Grid", &TForm2::sbClearGridClick);
    sbLogSheet = tool("sbLogSheet", QStyle::SP_FileDialogDetailedView, "Log Sheet",
                      &TForm2::sbLogSheetClick);
    sbPlotData = tool("sbPlotData", QStyle::SP_ComputerIcon, "Plot Data", &TForm2::sbPlotDataClick);

    // Panel 2 shows the text of the last answer and panel 3 that of the last failure, each with
    // its address.
    StatusBar1 = new PanelStatusBar(5, QStringLiteral("StatusBar1"), this);
    setStatusBar(StatusBar1);
    buildMenus();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
    connect(bApply, &QPushButton::clicked, this, &TForm2::bApplyClick);
    connect(cbPollIntMulti, &QCheckBox::toggled, this, &TForm2::cbPollIntMultiClick);
    // Every click shows the item's settings, also one on the item already selected (after its
    // fields were edited); the keys that move the selection show them too.
    connect(CheckListBox1, &QListWidget::currentRowChanged, this, &TForm2::CheckListBox1Click);
    connect(CheckListBox1, &QListWidget::itemClicked, this, &TForm2::CheckListBox1Click);
    // itemChanged also fires when code sets a mark. settingChecks_ is true only inside setChecked,
    // so only the user's changes reach the plan.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!settingChecks_)
            CheckListBox1ClickCheck(CheckListBox1->row(item));
    });
    resize(900, 560);
}

void TForm2::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"));
    QAction* open = file->addAction(QStringLiteral("&Open..."));
    open->setObjectName(QStringLiteral("Open1"));
    connect(open, &QAction::triggered, this, &TForm2::Open1Click);
    file->addAction(QStringLiteral("&Save"));
    QAction* saveAs = file->addAction(QStringLiteral("Save &As..."));
    saveAs->setObjectName(QStringLiteral("SaveAs1"));
    connect(saveAs, &QAction::triggered, this, &TForm2::SaveAs1Click);
    file->addAction(QStringLiteral("&Print..."));
    file->addAction(QStringLiteral("P&rint Setup..."));
}

void TForm2::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore. Only the
    // program's own show() reaches FormShow.
    if (event->spontaneous())
        return;
    if (!placed_ && screen()) {
        // Centred on the desktop the first time it is shown; after that where the user left it.
        move(screen()->availableGeometry().center() - rect().center());
        placed_ = true;
    }
    FormShow();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm2::FormShow()
{
    poll_.show();
}

void TForm2::FormClose()
{
    // The timer stops first, so no tick runs against a poll that is being discarded.
    Timer1.stop();
    // Polling has stopped, so the box says so; the list's check marks keep their state.
    const QSignalBlocker block(cbPollIntMulti);
    cbPollIntMulti->setChecked(false);
    poll_.discard();
}

void TForm2::setChecked(int index, bool checked)
{
    if (QListWidgetItem* item = CheckListBox1->item(index)) {
        settingChecks_ = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        settingChecks_ = false;
    }
}

void TForm2::CheckListBox1Click()
{
    const int index = CheckListBox1->currentRow();
    // currentRow is -1 with no selection, so that case, like any row beyond the plan, is ignored.
    if (index < 0 || index >= MultiPoll::Slaves)
        return;
    const auto& entry = poll_.PollPlan[size_t(index)];
    // An address with no plan shows combo item 1 with a start and count of 0.
    ComboBox1->setCurrentIndex(entry ? entry->function : 1);
    seStart->setValue(entry ? entry->start : 0);
    seCount->setValue(entry ? entry->count : 0);
}

void TForm2::CheckListBox1ClickCheck(int index)
{
    QListWidgetItem* item = CheckListBox1->item(index);
    if (!item)
        return;
    const bool checked = item->checkState() == Qt::Checked;
    try {
        // Takes the fields as they stand, which hold the settings last shown or edited.
        poll_.toggle(index, checked, ComboBox1->currentIndex(), seStart->value(), seCount->value());
    } catch (const Refusal& e) {
        // Not planned, so not checked either.
        setChecked(index, false);
        showErrorBox(e.text());
    }
}

void TForm2::bApplyClick()
{
    const int index = CheckListBox1->currentRow();
    // Without a selected item Apply does nothing. A refusal from apply is handled by guarded.
    if (index < 0)
        return;
    guarded(
        [&] { poll_.apply(index, ComboBox1->currentIndex(), seStart->value(), seCount->value()); });
}

int TForm2::lastCheckedIndex() const
{
    // Searches from the end, so the highest checked address wins. When nothing is checked the
    // result is 0, the same as when only the first item is checked.
    for (int i = CheckListBox1->count() - 1; i >= 0; --i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            return i;
    return 0;
}

void TForm2::cbPollIntMultiClick()
{
    if (!cbPollIntMulti->isChecked()) {
        Timer1.stop();
        return;
    }
    guarded([&] {
        const int ms = toInt(edPollIntMulti->text());
        // An interval of 0 (or less) would be a timer that never fires.
        if (ms > 0)
            Timer1.start(ms);
        // One grid row per polled value, plus row 0 for the address. The rows are numbered 1 to
        // MaxPollCount in column 0.
        const int rows = poll_.MaxPollCount;
        StringGrid4->setRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r)
            StringGrid4->setCell(0, r, QString::number(r));
        // Runs in the same handler as the timer start, so no tick can come before the poll is
        // enabled.
        poll_.enable(lastCheckedIndex());
    });
}

QString TForm2::logTime()
{
    // The short date and the long time of the user's locale; the time without its zone.
    const QLocale locale = QLocale::system();
    const QDateTime now = suite::Clock::now();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Drops the zone specifier: a format "h:mm:ss AP t" becomes "h:mm:ss AP" once trimmed.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), timeFormat.trimmed());
}

void TForm2::Timer1Timer()
{
    const TickResult r = poll_.tick();
    // An idle tick leaves the grid and the panels as they are.
    if (r.kind == TickResult::Idle)
        return;
    const QString address = QString::number(r.address);
    if (r.kind == TickResult::Failed) {
        // A failure leaves the address's column as it was and shows only the error text and
        // address. The same text is logged with a time stamp and the error number.
        StatusBar1->setPanelText(3, r.errorText + QStringLiteral(" : ") + address);
        if (Windows.Form4)
            Windows.Form4->addLine(logTime() + QStringLiteral("    Err.Num.:") +
                                   QString::number(r.error) + QStringLiteral("   Desc.:") +
                                   r.errorText + QStringLiteral(" : ") + address);
        return;
    }
    StatusBar1->setPanelText(2, r.errorText + QStringLiteral(" : ") + address);
    // The answer's column takes the address in row 0 and the count values from the poll buffer in
    // rows 1 to count.
    StringGrid4->setCell(r.column, 0, address);
    for (int i = 0; i < r.count; ++i)
        StringGrid4->setCell(r.column, i + 1, QString::number(poll_.PollBuffer[size_t(i)]));
}

void TForm2::sbClearGridClick()
{
    // Clears columns 1 to LastCheckedIndex + 1 across all poll rows. Column 0 keeps its row
    // numbers, and cells never written have no item and are skipped.
    for (int c = 1; c <= poll_.LastCheckedIndex + 1; ++c)
        for (int r = 0; r <= poll_.MaxPollCount; ++r)
            if (QTableWidgetItem* item = StringGrid4->item(r, c))
                item->setText(QString());
    StatusBar1->setPanelText(2, QString());
    StatusBar1->setPanelText(3, QString());
}

void TForm2::Open1Click()
{
    // The kept text is emptied before the dialog. After a cancelled or failed open, Save As writes
    // an empty list.
    kept_.clear();
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Config File (*.cfg);;Data File (*.dta);;All (*.*)"));
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return;
    // value(0) gives an empty path if the dialog returns no file.
    const QString path = dialog.selectedFiles().value(0);
    QFile file(path);
    if (const QString why = suite::openLocalFile(file); !why.isEmpty()) {
        showErrorBox(QStringLiteral("Cannot open file \"%1\". %2").arg(path, why));
        return;
    }
    try {
        // A refused file leaves kept_ empty and the plan untouched.
        kept_ = configLines(file.readAll());
    } catch (const Refusal& e) {
        showErrorBox(e.text());
        return;
    }
    // A file may plan an address many times: its mark is set once, after the plan is read.
    std::array<bool, MultiPoll::Slaves> planned{};
    // The callback only records the addresses. The marks are set afterwards through setChecked, so
    // they do not run toggle on a plan that load has already made.
    const QString error =
        poll_.load(kept_, [&planned](int index) { planned[size_t(index)] = true; });
    // Marks are only added here. Items checked before the open keep their marks.
    for (int i = 0; i < MultiPoll::Slaves; ++i)
        if (planned[size_t(i)])
            setChecked(i, true);
    // The marks for addresses planned before an error are still set. The error is shown after
    // them.
    if (!error.isEmpty())
        showErrorBox(error);
}

void TForm2::SaveAs1Click()
{
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Config File (*.cfg)"));
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return;
    const QString path = dialog.selectedFiles().value(0);
    try {
        // Writes the kept text, converted by configToRtf, not the plan as it now stands in the
        // window.
        suite::writeFile(path, configToRtf(kept_));
    } catch (const suite::WriteError& e) {
        showErrorBox(QStringLiteral("Cannot create file \"%1\".\n%2").arg(path, e.reason()));
    }
}

void TForm2::ScanModClick()
{
    // The scan window runs modal. Nothing happens if it was not wired in.
    if (Windows.Form3)
        suite::Dialogs::get().exec(*Windows.Form3);
}

void TForm2::sbLogSheetClick()
{
    if (Windows.Form4) {
        Windows.Form4->show();
        Windows.Form4->raise();
    }
}

void TForm2::sbPlotDataClick()
{
    if (Windows.Form6) {
        Windows.Form6->show();
        Windows.Form6->raise();
    }
}

} // namespace pollsim
