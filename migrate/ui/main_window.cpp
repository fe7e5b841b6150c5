/*
 * Builds the migration window and drives it. The source side is a SourceTable shown through
 * SourceModel, and the destination is a RelayDatabase shown through a RecordList; the import
 * button hands both to importRows. Paths come from the settings file on the first show, or from
 * the file dialogs. Each path is appended to its combo box before its side is opened, and on close
 * the boxes' current texts are written back. Opening either side first closes what it held, so a
 * failed open leaves that side empty and its count panel cleared.
 */
#include "main_window.h"

#include "dialogs.h"
#include "local_file.h"
#include "logic/migration.h"
#include "paths.h"
#include "source_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace recmigrate {

namespace {

// Section and key names in the settings file; FormShow reads each path and FormClose writes it
// under the same pair.
const QString SourceSection = QStringLiteral("SOURCE_DB");
const QString SourceKey = QStringLiteral("SRC_Path0");
const QString DestSection = QStringLiteral("DEST_DB");
const QString DestKey = QStringLiteral("DEST_Path0");
// The trailing blank separates the label from the count appended to it in the status panels.
const QString TotalRecords = QStringLiteral("Total Records ");
// Wide enough for a whole stamp, R_LastUpdate being the first column on both sides.
constexpr int StampColumnWidth = 170;

QPushButton* ellipsisButton(const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(32);
    return b;
}

QComboBox* pathBox(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent); // a drop-down list: paths come from the file dialogs
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return c;
}

// Both grids are read-only and select whole rows.
QTableView* grid(const char* name, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

// Adds `path` to the combo box and selects it, the newest entry last.
void addPath(QComboBox* box, const QString& path)
{
    // The path is always appended, even when it equals an entry already in the list.
    box->addItem(path);
    // Selecting the newest entry makes it the path that FormClose stores.
    box->setCurrentIndex(box->count() - 1);
}

// A file-open dialog starting in the folder of the current path.
QString chooseFile(QWidget* parent, const char* name, const QString& current, const QString& filter)
{
    QFileDialog dialog(parent, QStringLiteral("Open"));
    dialog.setObjectName(QLatin1String(name));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({filter, QStringLiteral("All files (*)")});
    const QFileInfo info(current);
    // When the folder is gone, the dialog keeps its own starting folder.
    if (info.dir().exists())
        dialog.setDirectory(info.dir());
    // Shown through suite::Dialogs, so the installed handler runs it; a cancelled dialog gives an
    // empty path, which both callers take as no choice.
    if (suite::Dialogs::get().exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

// Builds the widgets and models only; no table or database is opened until the window is first
// shown.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ini_(suite::Paths::iniFile(QLatin1String(ProgramName))),
      dest_(QStringLiteral("DestDB"))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("RecMigrate v1.0"));
    resize(900, 600);
    buildMenu();

    auto* toolBar = addToolBar(QStringLiteral("Tools"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    bImportDB = new QToolButton(toolBar);
    bImportDB->setObjectName(QStringLiteral("bImportDB"));
    bImportDB->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    bImportDB->setIconSize(QSize(24, 24));
    bImportDB->setToolTip(QStringLiteral("Import to destination DB"));
    toolBar->addWidget(bImportDB);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    cbSourceDir = pathBox("cbSourceDir", central);
    bOpenSource = ellipsisButton("bOpenSource", central);
    cbDestDB = pathBox("cbDestDB", central);
    bOpenDest = ellipsisButton("bOpenDest", central);
    // One row per side: the path box, with its browse button to its right.
    for (auto [box, button] : {std::pair{cbSourceDir, bOpenSource}, {cbDestDB, bOpenDest}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(button);
        layout->addLayout(row);
    }

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    gridSource = grid("gridSource", splitter);
    gridDest = grid("gridDest", splitter);
    splitter->addWidget(gridSource);
    splitter->addWidget(gridDest);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    sourceModel_ = new SourceModel(this);
    gridSource->setModel(sourceModel_);
    destList_ = new records::RecordList(dest_, this);
    gridDest->setModel(destList_);
    // Hidden again in openDest each time a new query is set on the list.
    gridDest->hideColumn(0); // the rowid

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    const int widths[] = {100, 275, 100, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        if (i == 0 || i == 2) {
            // The counts: at least their width, and wide enough for the whole text.
            panel->setMinimumWidth(widths[i]);
            panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        } else {
            panel->setFixedWidth(widths[i]);
        }
        statusBar()->addWidget(panel);
        statusPanels[size_t(i)] = panel;
    }

    connect(bImportDB, &QToolButton::clicked, this, &TForm1::bImportDBClick);
    connect(bOpenSource, &QPushButton::clicked, this, &TForm1::bOpenSourceClick);
    connect(bOpenDest, &QPushButton::clicked, this, &TForm1::bOpenDestClick);
}

TForm1::~TForm1()
{
    // The model lets go of the table here, because source_ frees the table before the window's
    // children, the model among them, are deleted.
    sourceModel_->setTable(nullptr);
}

void TForm1::buildMenu()
{
    // The menu of the program's first form; its items have never done anything.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    for (const char* item :
         {"&New", "&Open...", "&Save", "Save &As...", "&Print...", "P&rint Setup..."})
        file->addAction(QString::fromLatin1(item));
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show reads the settings and opens both sides, so showing the window again
    // does not reopen them.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Always accepted: a failure to store the paths is reported but does not keep the window open.
    FormClose();
    event->accept();
}

void TForm1::FormShow()
{
    // A missing key yields the not-found marker. It is shown in the box, and its open then fails
    // with an error dialog.
    const QString notFound = QLatin1String(PathNotFound);
    const QString source = ini_.readString(SourceSection, SourceKey, notFound);
    addPath(cbSourceDir, source);
    openSource(source);
    const QString dest = ini_.readString(DestSection, DestKey, notFound);
    addPath(cbDestDB, dest);
    openDest(dest);
}

void TForm1::FormClose()
{
    // Both sides are closed before the paths are written.
    closeSource();
    destList_->closeList();
    dest_.close();
    try {
        ini_.writeString(SourceSection, SourceKey, cbSourceDir->currentText());
        ini_.writeString(DestSection, DestKey, cbDestDB->currentText());
    } catch (const suite::IniWriteError& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::closeSource()
{
    // The model must drop its pointer before the table it points to is freed.
    sourceModel_->setTable(nullptr);
    source_.reset();
    statusPanels[0]->clear();
}

void TForm1::openSource(const QString& path)
{
    closeSource();
    try {
        // On failure source_ stays empty, which bImportDBClick checks before importing.
        source_ = std::make_unique<SourceTable>(path);
    } catch (const SourceError& e) {
        suite::Dialogs::error(QStringLiteral("Source Table failed to open") + u'\n' + e.message());
        return;
    }
    sourceModel_->setTable(source_.get());
    gridSource->setColumnWidth(0, StampColumnWidth);
    statusPanels[0]->setText(TotalRecords + QString::number(source_->rowCount()));
}

void TForm1::openDest(const QString& path)
{
    // The list is closed before the database it reads from.
    destList_->closeList();
    dest_.close();
    statusPanels[2]->clear();
    // The database tells only that no file is there: a named pipe or a folder is said as what
    // it is.
    if (const QString why = suite::notAFileReason(path); !why.isEmpty()) {
        suite::Dialogs::error(
            QStringLiteral("Destination Table failed to open\n%1: %2").arg(path, why));
        return;
    }
    try {
        dest_.open(path, records::RelayDatabase::OpenMode::ExistingOnly);
        records::RecordQuery tableOrder;
        tableOrder.ascending = true;
        destList_->setRecordQuery(tableOrder);
    } catch (const records::RecordError&) {
        // Closed again so that a database that opened but whose query failed does not stay open;
        // dest_.isOpen() then blocks an import.
        dest_.close();
        suite::Dialogs::error(QStringLiteral("Destination Table failed to open"));
        return;
    }
    gridDest->hideColumn(0);
    // The stamp column's grid index comes from RecordList rather than from the field number.
    gridDest->setColumnWidth(records::RecordList::columnOf(0), StampColumnWidth);
    showDestCount();
}

void TForm1::showDestCount()
{
    try {
        // Counted with a default RecordQuery rather than the list's own query.
        statusPanels[2]->setText(TotalRecords +
                                 QString::number(dest_.count(records::RecordQuery{})));
    } catch (const records::RecordError& e) {
        suite::Dialogs::error(e.message());
    }
}

void TForm1::bOpenSourceClick()
{
    const QString path = chooseFile(this, "OpenDialog1", cbSourceDir->currentText(),
                                    QStringLiteral("Paradox tables (*.db *.DB)"));
    // An empty path means the dialog was cancelled, and the open side stays as it was.
    if (path.isEmpty())
        return;
    addPath(cbSourceDir, path);
    openSource(path);
}

void TForm1::bOpenDestClick()
{
    const QString path = chooseFile(this, "OpenDialog2", cbDestDB->currentText(),
                                    QStringLiteral("Relay record databases (*.sqlite)"));
    if (path.isEmpty())
        return;
    addPath(cbDestDB, path);
    openDest(path);
}

void TForm1::bImportDBClick()
{
    // Both sides are checked here because a failed open leaves the window running with that side
    // empty.
    if (!source_) {
        suite::Dialogs::error(QStringLiteral("Source Table failed to open"));
        return;
    }
    if (!dest_.isOpen()) {
        suite::Dialogs::error(QStringLiteral("Destination Table failed to open"));
        return;
    }
    try {
        importRows(*source_, dest_);
    } catch (const ImportError& e) {
        suite::Dialogs::error(e.message());
    }
    // Refreshed whether the import finished or threw.
    showDestCount();
}

} // namespace recmigrate
