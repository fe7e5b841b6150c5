/*
 * A dialog for browsing and editing the relay records stored in ZK_DB1. Query1, a RecordList over
 * the database, feeds the grid through GridColumns. Query1's current row and the grid's selection
 * follow each other, and the syncing_ flag keeps a programmatic selection from turning into a
 * second move. An edit starts with beginEdit and is written by post(). Moving, refreshing, closing
 * or quitting first settles it through post() or settleEdits(). The tool buttons call the
 * std::function entries in `tools`, which the install* calls fill. The database opens when the
 * dialog is shown and closes in done() and in the destructor.
 */
#include "db_form.h"

#include "dialogs.h"
#include "ini_file.h"
#include "link/comps.h"
#include "paths.h"
#include "query_setup.h"
#include "record_tools.h"
#include "ui/main_window.h"
#include "ui/password_dialogs.h"
#include "ui/port_dialogs.h"
#include "window_placement.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace records {

namespace {

// The grid's column titles over the record list's field names.
class GridColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the horizontal display titles of the three listed fields are replaced; each field name
    // is mapped to its grid column through indexOf and RecordList::columnOf, and every other
    // section keeps the record list's own header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (section == RecordList::columnOf(indexOf(QStringLiteral("R_LastUpdate"))))
                return QStringLiteral("Last Update");
            if (section == RecordList::columnOf(indexOf(QStringLiteral("R_SerNo"))))
                return QStringLiteral("Serial Num.");
            if (section == RecordList::columnOf(indexOf(QStringLiteral("R_Desc"))))
                return QStringLiteral("Description");
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// autoDefault is turned off so that the Enter key in the dialog does not press whichever of these
// buttons has focus.
QPushButton* toolButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The buttons must exist before the connects further down, so createToolBar runs first. The grid's
// model is set before applyGridColumns, and showCurrent runs only once every control is built. The
// install* calls come last and fill the `tools` entries that the buttons call.
TdbForm2::TdbForm2(zkfront::TForm1* main, zkfront::TfDLOptions* dlOptions, QWidget* parent)
    : QDialog(parent), main_(main), dlOptions_(dlOptions)
{
    setObjectName(QStringLiteral("dbForm2"));
    setWindowTitle(QLatin1String(Caption));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    Query1 = new RecordList(ZK_DB1, this);
    Query1->setObjectName(QStringLiteral("Query1"));

    QWidget* toolBar = createToolBar();

    // Left: "Query" above the record list.
    auto* left = new QWidget;
    bQuery = toolButton(left, "bQuery", "Query");
    DBGrid1 = new QTableView(left);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* columns = new GridColumns(this);
    columns->setSourceModel(Query1);
    DBGrid1->setModel(columns);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are a fixed height: the font height plus 4 pixels of padding.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    applyGridColumns();
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(bQuery, 0, Qt::AlignLeft);
    leftLayout->addWidget(DBGrid1);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(left);
    Splitter1->addWidget(createRecordPane());
    Splitter1->setStretchFactor(1, 1);
    // 300 + 626 = 926, the design width given to resize below; the record pane takes any extra
    // width because its stretch factor is 1.
    Splitter1->setSizes({300, 626});

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panels 0 and 2 are fixed at 100 and 50 pixels. Panel 1's Fixed policy holds it to its size
    // hint, the width of its text, and never below 100.
    static constexpr int PanelWidths[3] = {100, 100, 50};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 1) {
            // The status text: at least its width, and wide enough for the whole text.
            panel->setMinimumWidth(PanelWidths[i]);
            panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        } else {
            panel->setFixedWidth(PanelWidths[i]);
        }
        StatusBar1->addWidget(panel);
        statusPanels_[i] = panel;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(toolBar);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(StatusBar1);
    resize(926, 592); // design size; shown centred until a placement is stored

    // Every 300 ms the timer calls tools.downloadTick; FormClose stops it.
    TxTimer = new QTimer(this);
    TxTimer->setObjectName(QStringLiteral("TxTimer"));
    TxTimer->setInterval(300);
    connect(TxTimer, &QTimer::timeout, this, &TdbForm2::TxTimerTimer);

    connect(bQuery, &QAbstractButton::clicked, this, &TdbForm2::bQueryClick);
    connect(btExpDB, &QAbstractButton::clicked, this, &TdbForm2::btExpDBClick);
    connect(btImpDB, &QAbstractButton::clicked, this, &TdbForm2::btImpDBClick);
    connect(btDLOptions, &QAbstractButton::clicked, this, &TdbForm2::btDLOptionsClick);
    connect(BtPreview, &QAbstractButton::clicked, this, &TdbForm2::BtPreviewClick);
    connect(BtPrint, &QAbstractButton::clicked, this, &TdbForm2::BtPrintClick);
    connect(btDownload, &QAbstractButton::clicked, this, &TdbForm2::btDownloadClick);

    connect(Query1, &QAbstractItemModel::modelReset, this, &TdbForm2::applyGridColumns);
    // syncing_ stops the grid's currentRowChanged handler below from calling moveTo back while the
    // list moves the selection itself.
    connect(Query1, &RecordList::currentRowChanged, this, [this](int row) {
        syncing_ = true;
        if (row >= 0)
            DBGrid1->selectRow(row);
        else
            DBGrid1->clearSelection();
        syncing_ = false;
        showCurrent();
    });
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { DBGrid1CellClick(index.row()); });
    // Keys in the list move the current record as clicks do.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A mouse click is handled once, by DBGrid1CellClick.
                if (!syncing_ && current.isValid() && current.row() != Query1->currentRow() &&
                    QGuiApplication::mouseButtons() == Qt::NoButton)
                    moveTo(current.row());
            });
    // Ctrl+Delete acts only while the grid has focus. It goes through DBNavigator1Click, so the
    // status ends with "Record", as a Delete button press does.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), DBGrid1);
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { DBNavigator1Click(nbDelete); });
    // An ending program still asks about a typed change.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (editing_)
            settleEdits(false);
    });

    showCurrent();
    installDownload(*this);
    installImport(*this);
    installExport(*this);
    installReport(*this);
}

// The placement is stored only when the dialog was shown in this session, so a dialog that was
// never shown leaves a stored placement as it was.
TdbForm2::~TdbForm2()
{
    if (shownThisSession_)
        storePlacement(*this, QLatin1String(DbFormKey));
    // Closed while the pane still exists; the connection member outlives it.
    Query1->disconnect(this);
    CloseDB();
}

QWidget* TdbForm2::createToolBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("ToolBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    DBNavigator = new QWidget(bar);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    auto* nav = new QHBoxLayout(DBNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    struct Nav {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    };
    // The table's order must match the NavButton values, because index i is cast to NavButton and
    // stored in navButton[i].
    static constexpr Nav Navs[NavButtonCount] = {
        {"nbFirst", QStyle::SP_MediaSkipBackward, "First record"},
        {"nbPrior", QStyle::SP_MediaSeekBackward, "Prior record"},
        {"nbNext", QStyle::SP_MediaSeekForward, "Next record"},
        {"nbLast", QStyle::SP_MediaSkipForward, "Last record"},
        {"nbDelete", QStyle::SP_TrashIcon, "Delete record"},
        {"nbEdit", QStyle::SP_FileDialogDetailedView, "Edit record"},
        {"nbPost", QStyle::SP_DialogApplyButton, "Post edit"},
        {"nbCancel", QStyle::SP_DialogCancelButton, "Cancel edit"},
        {"nbRefresh", QStyle::SP_BrowserReload, "Refresh data"}};
    for (int i = 0; i < NavButtonCount; ++i) {
        auto* b = new QToolButton(DBNavigator);
        b->setObjectName(QLatin1String(Navs[i].name));
        b->setIcon(style()->standardIcon(Navs[i].icon));
        b->setToolTip(QLatin1String(Navs[i].hint));
        b->setAutoRaise(true);
        navButton[i] = b;
        nav->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, i] { DBNavigator1Click(static_cast<NavButton>(i)); });
    }
    row->addWidget(DBNavigator);
    row->addSpacing(12);

    btExpDB = toolButton(bar, "btExpDB", "Export");
    btImpDB = toolButton(bar, "btImpDB", "Import");
    btDLOptions = toolButton(bar, "btDLOptions", "Options");
    BtPreview = toolButton(bar, "BtPreview", "Preview Report");
    auto* print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("BtPrint"));
    // The theme's print icon is used when the platform has one; otherwise the style's
    // detailed-view icon is shown.
    print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                    style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    print->setToolTip(QStringLiteral("Print records"));
    print->setAutoRaise(true);
    BtPrint = print;
    btDownload = toolButton(bar, "btDownload", "Download");
    for (QAbstractButton* b : {btExpDB, btImpDB, btDLOptions, BtPreview, BtPrint, btDownload})
        row->addWidget(b);
    row->addStretch();
    return bar;
}

// The three fields are shown in the order listed, at visual positions 0, 1 and 2, and every other
// column is hidden. A width of 0 takes the header's default section size. The function runs after
// each model reset and after OpenDB, and a list with no columns yet is left alone.
void TdbForm2::applyGridColumns()
{
    static constexpr struct {
        const char* field;
        int width; // 0: default
    } Columns[] = {{"R_LastUpdate", 70}, {"R_SerNo", 0}, {"R_Desc", 117}};
    QHeaderView* header = DBGrid1->horizontalHeader();
    const int count = DBGrid1->model()->columnCount();
    if (count == 0 || DBGrid1->isColumnHidden(0))
        return; // set already; a re-run keeps the columns and the widths the user chose
    for (int c = 0; c < count; ++c)
        DBGrid1->setColumnHidden(c, true);
    int visual = 0;
    for (const auto& col : Columns) {
        const int c = RecordList::columnOf(indexOf(QLatin1String(col.field)));
        DBGrid1->setColumnHidden(c, false);
        // The column is moved from where it stands now to the next free position; for example,
        // R_SerNo goes to visual position 1, right after R_LastUpdate.
        header->moveSection(header->visualIndex(c), visual++);
        DBGrid1->setColumnWidth(c, col.width ? col.width : header->defaultSectionSize());
    }
}

// The folder is the INI value [DataBase] Path, taken relative to the program folder (an absolute
// path stands as it is). Without a main window, or with an empty value, it falls back to
// "DataBase", giving <program folder>/DataBase/<DatabaseFileName>.
QString TdbForm2::databaseFile() const
{
    const QDir program(suite::Paths::programDir());
    QString folder;
    if (main_)
        folder = main_->iniFile().readString(QStringLiteral("DataBase"), QStringLiteral("Path"),
                                             QString());
    if (folder.isEmpty())
        folder = QStringLiteral("DataBase");
    return QDir(program.absoluteFilePath(folder)).filePath(QLatin1String(DatabaseFileName));
}

// The database opens only when it is closed, and the list re-runs its own query only when it is
// inactive. A RecordError is shown to the user and not thrown on, and the grid columns are then
// applied to whatever the list holds.
void TdbForm2::OpenDB()
{
    try {
        if (!ZK_DB1.isOpen())
            ZK_DB1.open(databaseFile());
        if (!Query1->isActive())
            Query1->setRecordQuery(Query1->recordQuery());
    } catch (const RecordError& e) {
        suite::Dialogs::error(e.message());
    }
    applyGridColumns();
}

void TdbForm2::CloseDB()
{
    Query1->closeList();
    ZK_DB1.close();
}

void TdbForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the dialog, does not run FormShow
    // again.
    if (!event->spontaneous())
        FormShow();
}

void TdbForm2::FormShow()
{
    shownThisSession_ = true;
    // Taken before OpenDB: a list that was already active is not re-run by OpenDB, so it is re-run
    // below to show the table's current rows.
    const bool wasOpen = Query1->isActive();
    OpenDB();
    restorePlacement(*this, QLatin1String(DbFormKey));
    // The table's current contents; a list that OpenDB has just run is current already.
    if (wasOpen) {
        try {
            Query1->setRecordQuery(Query1->recordQuery());
        } catch (const RecordError& e) {
            suite::Dialogs::error(e.message());
        }
    }
    setStatus("Page");
    if (dlOptions_) {
        applyDownloadPreselection(*dlOptions_);
        // In site tool mode the serial and calibration download options are made visible; nothing
        // here hides them again.
        if (main_ && main_->SiteToolMode1->isChecked()) {
            dlOptions_->cbSerDL->setVisible(true);
            dlOptions_->cbCalDL->setVisible(true);
        }
    }
}

void TdbForm2::done(int result)
{
    // When settleEdits returns false (Cancel, or a Yes whose post was refused), the dialog stays
    // open with the edit still in progress.
    if (!settleEdits(true))
        return;
    FormClose();
    QDialog::done(result);
}

void TdbForm2::FormClose()
{
    CloseDB();
    TxTimer->stop();
    // The main window's Timer1 is started again once this dialog has closed.
    if (main_ && main_->comps())
        main_->comps()->Timer1->start();
}

// Returns true when there is no edit, when the answer is No (the change is dropped), or when the
// answer is Yes and post succeeds. With mayCancel false, Yes returns true even if the post fails.
// Cancel, or a closed question box, returns false.
bool TdbForm2::settleEdits(bool mayCancel)
{
    if (!editing_)
        return true;
    QList<suite::Button> buttons{suite::Button::Yes, suite::Button::No};
    if (mayCancel)
        buttons << suite::Button::Cancel;
    const suite::Button answer =
        suite::Dialogs::get().message(QStringLiteral("Post the changes made to this record?"),
                                      suite::Icon::Confirmation, buttons);
    if (answer == suite::Button::Yes)
        return post() || !mayCancel;
    if (answer == suite::Button::No) {
        cancelEdit();
        return true;
    }
    return false;
}

void TdbForm2::setQuerySetup(TfQuerySetup* dialog)
{
    querySetup_ = dialog;
    // The query dialog works on this dialog's Query1, so a query set there changes the list shown
    // here.
    if (dialog)
        dialog->setRecordList(Query1);
}

void TdbForm2::setCalibrationPrompt(zkfront::TCalPassword* prompt)
{
    calPrompt_ = prompt;
    if (prompt)
        connect(prompt, &zkfront::TCalPassword::calibrationUnlocked, this,
                &TdbForm2::unlockCalibration);
}

bool TdbForm2::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the calibration group opens the calibration password prompt, and the event
    // is consumed.
    if (watched == calibrationGroup_ && event->type() == QEvent::MouseButtonDblClick &&
        calPrompt_) {
        suite::Dialogs::get().exec(*calPrompt_);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the tools ----------------------------------------------------------------------------

namespace {

// An empty entry means no tool was installed, so the button does nothing.
void call(const std::function<void()>& entry)
{
    if (entry)
        entry();
}

} // namespace

void TdbForm2::btExpDBClick()
{
    call(tools.exportList);
}

void TdbForm2::btImpDBClick()
{
    call(tools.import);
}

void TdbForm2::btDLOptionsClick()
{
    if (dlOptions_)
        suite::Dialogs::get().exec(*dlOptions_);
}

void TdbForm2::BtPreviewClick()
{
    call(tools.preview);
}

void TdbForm2::BtPrintClick()
{
    call(tools.print);
}

void TdbForm2::btDownloadClick()
{
    call(tools.download);
}

void TdbForm2::TxTimerTimer()
{
    call(tools.downloadTick);
}

void TdbForm2::bQueryClick()
{
    if (querySetup_)
        suite::Dialogs::get().exec(*querySetup_);
}

// ---- navigation and editing ---------------------------------------------------------------

QString TdbForm2::statusText() const
{
    return statusPanels_[1]->text();
}

// Writes, for example, "Page 3 of 10" for the third of ten records; with no current row it reads
// "Page 0 of N".
void TdbForm2::setStatus(const char* form)
{
    statusPanels_[1]->setText(QStringLiteral("%1 %2 of %3")
                                  .arg(QLatin1String(form))
                                  .arg(Query1->currentRow() + 1)
                                  .arg(Query1->recordCount()));
}

void TdbForm2::DBGrid1CellClick(int row)
{
    moveTo(row);
    setStatus("Page");
}

// Prior at row 0 and Next on the last row both stay where they are, and an empty list makes moveTo
// refuse. Refresh re-runs the list only after a successful post. Whatever the button, the status
// then says "Record".
void TdbForm2::DBNavigator1Click(NavButton button)
{
    const int row = Query1->currentRow();
    switch (button) {
    case nbFirst:
        moveTo(0);
        break;
    case nbPrior:
        moveTo(std::max(row - 1, 0));
        break;
    case nbNext:
        moveTo(std::min(row + 1, Query1->recordCount() - 1));
        break;
    case nbLast:
        moveTo(Query1->recordCount() - 1);
        break;
    case nbDelete:
        deleteCurrent();
        break;
    case nbEdit:
        if (row >= 0)
            beginEdit();
        break;
    case nbPost:
        post();
        break;
    case nbCancel:
        cancelEdit();
        break;
    case nbRefresh:
        if (post()) {
            try {
                Query1->setRecordQuery(Query1->recordQuery());
            } catch (const RecordError& e) {
                suite::Dialogs::error(e.message());
            }
        }
        break;
    case NavButtonCount:
        break;
    }
    setStatus("Record");
}

bool TdbForm2::moveTo(int row)
{
    // A negative row or an empty list is refused. Moving to the current row succeeds without
    // posting, so an open edit stays open.
    if (row < 0 || Query1->recordCount() == 0)
        return false;
    if (row == Query1->currentRow())
        return true;
    // A move posts any open edit first. If the post is refused, the grid selection is put back on
    // the current row with syncing_ set, so the grid's handler does not try the move again.
    if (!post()) {
        // Stays on the record with the refused change.
        syncing_ = true;
        DBGrid1->selectRow(Query1->currentRow());
        syncing_ = false;
        return false;
    }
    Query1->setCurrentRow(row);
    return true;
}

void TdbForm2::beginEdit()
{
    // A call made while the selection is being synced, or made with no current record, starts no
    // edit.
    if (syncing_ || Query1->currentRow() < 0)
        return;
    editing_ = true;
    updateNavigator();
}

bool TdbForm2::post()
{
    if (!editing_)
        return true;
    const int row = Query1->currentRow();
    const RelayRecord record = shown_;
    QList<QPair<int, QVariant>> changes;
    // Only editable QLineEdit controls whose text differs from the record as it was shown are
    // sent, so an edit with no change writes nothing and only calls showCurrent.
    for (const Binding& b : bindings_) {
        auto* edit = qobject_cast<QLineEdit*>(b.control);
        if (!edit || edit->isReadOnly())
            continue;
        if (edit->text() != record.text(b.field))
            changes.append({b.field, edit->text()});
    }
    // editing_ is cleared before the write and set again if it throws, so after the error the user
    // can correct the text and post again.
    editing_ = false;
    if (!changes.isEmpty()) {
        bool stored = false;
        try {
            stored = ZK_DB1.updateAsRead(record, changes);
        } catch (const RecordError& e) {
            editing_ = true;
            suite::Dialogs::error(e.message());
            return false;
        }
        if (!stored) {
            // Another program's record may stand on this rowid now: nothing was written, and
            // the list, read afresh, shows what the table holds.
            standAt(row);
            suite::Dialogs::warn(QLatin1String(PostRefusedText));
            return false;
        }
        // The list re-ran and stands on its first record: back to the posted one when it
        // kept its place (reading the rows up to it again, as the re-run read only the first).
        if (row < Query1->recordCount()) {
            Query1->setCurrentRow(row);
            if (Query1->rowidAt(row) != record.rowid)
                Query1->setCurrentRow(0);
        }
    }
    showCurrent();
    return true;
}

// Drops the typed text by showing the current record again.
void TdbForm2::cancelEdit()
{
    editing_ = false;
    showCurrent();
}

void TdbForm2::deleteCurrent()
{
    if (Query1->currentRow() < 0)
        return;
    if (!suite::Dialogs::confirm(QStringLiteral("Delete record?")))
        return;
    const int row = Query1->currentRow();
    bool removed = false;
    try {
        // Deleting drops any open edit without asking.
        editing_ = false;
        removed = ZK_DB1.removeAsRead(shown_);
    } catch (const RecordError& e) {
        suite::Dialogs::error(e.message());
        return;
    }
    // The list re-ran: stand on the record that followed the deleted one.
    standAt(row);
    if (!removed)
        suite::Dialogs::warn(QLatin1String(DeleteRefusedText));
}

// Clamps to the last row, so a row past the end lands on the new last record; an empty list is
// left with no current row.
void TdbForm2::standAt(int row)
{
    if (Query1->recordCount() > 0)
        Query1->setCurrentRow(std::min(row, Query1->recordCount() - 1));
}

// For example, with row 0 of a one-record list, First, Prior, Next and Last are all disabled,
// while Delete is enabled and Edit is enabled unless an edit is open.
void TdbForm2::updateNavigator()
{
    const int row = Query1->currentRow();
    const int count = Query1->recordCount();
    navButton[nbFirst]->setEnabled(row > 0);
    navButton[nbPrior]->setEnabled(row > 0);
    navButton[nbNext]->setEnabled(row >= 0 && row + 1 < count);
    navButton[nbLast]->setEnabled(row >= 0 && row + 1 < count);
    navButton[nbDelete]->setEnabled(row >= 0);
    navButton[nbEdit]->setEnabled(row >= 0 && !editing_);
    navButton[nbPost]->setEnabled(editing_);
    navButton[nbCancel]->setEnabled(editing_);
    navButton[nbRefresh]->setEnabled(Query1->isActive());
}

} // namespace records
