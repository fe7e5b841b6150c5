// The main window's menus, tool bar and their handlers.
#include "ui/main_window.h"

#include "dialogs.h"
#include "link/comps.h"
#include "logic/page_fill.h"
#include "serial_link.h"
#include "ui/help.h"
#include "ui/password_dialogs.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace zkfront {

namespace {

// Setting the object name lets createHelpCalls find actions such as "Contents1" by name. An empty
// key sequence leaves the action without a shortcut.
QAction* addItem(QMenu* menu, const QString& name, const QString& text,
                 const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The menu gets an object name too, so createHelpCalls can find "Help1" and watch it for F1.
QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& title)
{
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(name);
    return menu;
}

} // namespace

// Uses TabbedNotebook1 to hang the "What's This?" menu on the notebook, so createPages must have
// run first; the constructor keeps that order.
void TForm1::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    // Open, Save and Print share their handlers with the tool bar buttons made in createToolBar.
    QMenu* database = addMenu(MainMenu1, QStringLiteral("Database1"), QStringLiteral("&Database"));
    connect(addItem(database, QStringLiteral("Open1"), QStringLiteral("&Open..."),
                    QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &TForm1::btOpenClick);
    connect(addItem(database, QStringLiteral("Saveto1"), QStringLiteral("&Save to"),
                    QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &TForm1::btSaveClick);
    connect(addItem(database, QStringLiteral("Print1"), QStringLiteral("&Print..."),
                    QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &TForm1::btPrintClick);
    connect(addItem(database, QStringLiteral("PrintSetup1"), QStringLiteral("P&rint Setup...")),
            &QAction::triggered, this, &TForm1::PrintSetup1Click);
    database->addSeparator();
    connect(addItem(database, QStringLiteral("Exit1"), QStringLiteral("E&xit"),
                    QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &TForm1::Exit1Click);

    QMenu* settings = addMenu(MainMenu1, QStringLiteral("Settings1"), QStringLiteral("&Settings"));
    connect(
        addItem(settings, QStringLiteral("ComPortsetings1"), QStringLiteral("&Com Port settings")),
        &QAction::triggered, this, &TForm1::ComPortsetings1Click);

    QMenu* options = addMenu(MainMenu1, QStringLiteral("Options1"), QStringLiteral("&Options"));
    connect(
        addItem(options, QStringLiteral("ChaingePasswords1"), QStringLiteral("&Change Passwords")),
        &QAction::triggered, this, &TForm1::ChaingePasswords1Click);
    connect(addItem(options, QStringLiteral("CompanyProfile1"), QStringLiteral("Company &Profile")),
            &QAction::triggered, this, &TForm1::CompanyProfile1Click);
    connect(addItem(options, QStringLiteral("MultiDownload1"), QStringLiteral("&Multi Download")),
            &QAction::triggered, this, &TForm1::MultiDownload1Click);
    connect(addItem(options, QStringLiteral("ViewDatabase1"), QStringLiteral("View &Database")),
            &QAction::triggered, this, &TForm1::ViewDatabase1Click);
    // Kept as a member because setSiteToolMode sets its check mark, both here and when FormShow
    // restores the stored mode.
    SiteToolMode1 =
        addItem(options, QStringLiteral("SiteToolMode1"), QStringLiteral("Site Tool Mode"));
    // Qt flips the check mark on every trigger. SiteToolMode1Click then overwrites it with the
    // result of the access code, so the mark shows the granted state and not the click.
    SiteToolMode1->setCheckable(true);
    connect(SiteToolMode1, &QAction::triggered, this, &TForm1::SiteToolMode1Click);

    QMenu* window = addMenu(MainMenu1, QStringLiteral("Window1"), QStringLiteral("&Window"));
    connect(addItem(window, QStringLiteral("NewWindow1"), QStringLiteral("&Next Window")),
            &QAction::triggered, this, &TForm1::NewWindow1Click);
    connect(addItem(window, QStringLiteral("Tile1"), QStringLiteral("&Previous Window")),
            &QAction::triggered, this, &TForm1::Tile1Click);
    // Calibration, Faults and Real Time Clock also run the page-entry actions through
    // TabbedNotebook1Click. Actual, Settings and Loging only switch the page.
    QMenu* tabbed = window->addMenu(QStringLiteral("&Tabbed Window..."));
    tabbed->setObjectName(QStringLiteral("TabbedWindow1"));
    connect(addItem(tabbed, QStringLiteral("Hide1"), QStringLiteral("&Actual")),
            &QAction::triggered, this, &TForm1::Hide1Click);
    connect(addItem(tabbed, QStringLiteral("Show1"), QStringLiteral("&Settings")),
            &QAction::triggered, this, &TForm1::Show1Click);
    connect(addItem(tabbed, QStringLiteral("Calibration1"), QStringLiteral("&Calibration")),
            &QAction::triggered, this, &TForm1::Calibration1Click);
    addItem(tabbed, QStringLiteral("DPAddress1"), QStringLiteral("&DP Address"));
    connect(addItem(tabbed, QStringLiteral("Faults1"), QStringLiteral("&Faults")),
            &QAction::triggered, this, &TForm1::Faults1Click);
    connect(addItem(tabbed, QStringLiteral("RealTimeClock1"), QStringLiteral("&Real Time Clock")),
            &QAction::triggered, this, &TForm1::RealTimeClock1Click);
    connect(addItem(tabbed, QStringLiteral("Loging1"), QStringLiteral("&Loging")),
            &QAction::triggered, this, &TForm1::Loging1Click);
    connect(addItem(window, QStringLiteral("Intro1"), QStringLiteral("&Intro")),
            &QAction::triggered, this, &TForm1::Intro1Click);

    QMenu* helpMenu = addMenu(MainMenu1, QStringLiteral("Help1"), QStringLiteral("&Help"));
    connect(addItem(helpMenu, QStringLiteral("Contents1"), QStringLiteral("&Contents")),
            &QAction::triggered, this, &TForm1::Contents1Click);
    connect(addItem(helpMenu, QStringLiteral("Index1"), QStringLiteral("&Index")),
            &QAction::triggered, this, &TForm1::Index1Click);
    connect(addItem(helpMenu, QStringLiteral("HowtoUseHelp1"), QStringLiteral("&How to Use Help")),
            &QAction::triggered, this, &TForm1::HowtoUseHelp1Click);
    helpMenu->addSeparator();
    connect(addItem(helpMenu, QStringLiteral("About1"), QStringLiteral("&About...")),
            &QAction::triggered, this, &TForm1::About1Click);

    // "What's This?" on the notebook and its pages.
    WTPopupMenu = new QMenu(this);
    // Opened by right-clicking the notebook. The click position comes in notebook coordinates and
    // is mapped to global coordinates for popup.
    WTPopupMenu->setObjectName(QStringLiteral("WTPopupMenu"));
    QAction* whatsThis =
        addItem(WTPopupMenu, QStringLiteral("WITHelp"), QStringLiteral("What's This?"));
    connect(whatsThis, &QAction::triggered, this, &TForm1::WITHelpClick);
    TabbedNotebook1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TabbedNotebook1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { WTPopupMenu->popup(TabbedNotebook1->mapToGlobal(at)); });
}

// The buttons are actions, so they trigger the same slots as the menu items. The tool bar cannot
// be moved.
void TForm1::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    const auto button = [this](const QString& name, QStyle::StandardPixmap icon,
                               const QString& hint) {
        QAction* action = ToolBar1->addAction(style()->standardIcon(icon), hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        return action;
    };
    btOpen = button(QStringLiteral("btOpen"), QStyle::SP_DialogOpenButton,
                    QStringLiteral("Open Data Base"));
    connect(btOpen, &QAction::triggered, this, &TForm1::btOpenClick);
    btSave = button(QStringLiteral("btSave"), QStyle::SP_DialogSaveButton,
                    QStringLiteral("Save to Data Base"));
    connect(btSave, &QAction::triggered, this, &TForm1::btSaveClick);
    btPrint = button(QStringLiteral("btPrint"), QStyle::SP_FileDialogDetailedView,
                     QStringLiteral("Print from Data Base"));
    connect(btPrint, &QAction::triggered, this, &TForm1::btPrintClick);
    ToolBar1->addSeparator();
    tbTx = button(QStringLiteral("tbTx"), QStyle::SP_ArrowRight, QStringLiteral("Tx I/O map"));
    // Enabled and disabled again by TabbedNotebook1Click. Its trigger is connected to the I/O-map
    // page in setComps.
    tbTx->setEnabled(false); // only while the I/O-map page is shown
}

// A null dialog pointer is ignored, so handlers whose window has not been set do nothing.
void TForm1::showDialog(QDialog* dialog)
{
    if (dialog)
        suite::Dialogs::get().exec(*dialog);
}

// The database, save, port set-up, profile and about windows arrive with later work; each
// handler shows its window through Windows once it is there.

void TForm1::btOpenClick()
{
    showDialog(Windows.dbForm2);
}

void TForm1::btSaveClick()
{
    showDialog(Windows.SaveDB2);
}

// Switches the database window to its report buttons before showing it. Without a database window
// nothing happens.
void TForm1::btPrintClick()
{
    if (!Windows.dbForm2)
        return;
    if (Windows.showReportButtons)
        Windows.showReportButtons();
    showDialog(Windows.dbForm2);
}

void TForm1::PrintSetup1Click()
{
    // The dialog edits printer_, which the window owns, so page settings chosen here stay for
    // later prints while the window lives.
    QPageSetupDialog dialog(printer_.get(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    suite::Dialogs::get().exec(dialog);
}

void TForm1::ComPortsetings1Click()
{
    // Without the port dialog nothing is stored either.
    if (!Windows.FComP)
        return;
    showDialog(Windows.FComP);
    // Stored however the dialog was closed.
    try {
        // Any error from writing the settings is shown in an error box and goes no further.
        suite::storePortSettings(ini_, port_.settings());
    } catch (const std::exception& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::ChaingePasswords1Click()
{
    if (ChangePasswordDlg)
        showDialog(ChangePasswordDlg);
}

void TForm1::CompanyProfile1Click()
{
    showDialog(Windows.Form5);
}

void TForm1::MultiDownload1Click()
{
    // Without a database window, neither the download buttons nor the timers are touched.
    if (!Windows.dbForm2)
        return;
    if (Windows.showDownloadButtons)
        Windows.showDownloadButtons();
    showDialog(Windows.dbForm2);
    // Timer1 and Timer5 start only after exec of the database window returns. When no link engine
    // is set, they are skipped.
    if (comps_) {
        comps_->Timer1->start();
        comps_->Timer5->start();
    }
}

void TForm1::ViewDatabase1Click()
{
    showDialog(Windows.dbForm2);
}

void TForm1::SiteToolMode1Click()
{
    // Switched on only by an accepted code; cancelling while it is on switches it off.
    const bool on = askAccessCode();
    // The result of the prompt is also what is written, so a cancelled code stores false. A write
    // error is shown, and the mode stays as set.
    setSiteToolMode(on);
    try {
        ini_.writeBool(QStringLiteral("SiteTool"), QStringLiteral("Mode"), on);
    } catch (const std::exception& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::NewWindow1Click()
{
    // Stops at the last page instead of wrapping.
    if (currentPage() + 1 < TabbedNotebook1->count())
        showPage(currentPage() + 1);
    // The check runs even when the page did not change, so on the last page the entry actions run
    // again if it lies between PageCalib and PageLog.
    if (currentPage() >= PageCalib && currentPage() <= PageLog)
        TabbedNotebook1Click();
}

void TForm1::Tile1Click()
{
    // Stops at the first page. The entry-action check below follows the same rule as in
    // NewWindow1Click.
    if (currentPage() > 0)
        showPage(currentPage() - 1);
    if (currentPage() >= PageCalib && currentPage() <= PageLog)
        TabbedNotebook1Click();
}

void TForm1::Hide1Click()
{
    showPage(PageActualValues);
}

void TForm1::Show1Click()
{
    showPage(PageSettings);
}

void TForm1::Calibration1Click()
{
    showPage(PageCalib);
    TabbedNotebook1Click();
}

void TForm1::Faults1Click()
{
    showPage(PageFaultRecords);
    TabbedNotebook1Click();
}

void TForm1::RealTimeClock1Click()
{
    showPage(PageClock);
    TabbedNotebook1Click();
}

void TForm1::Loging1Click()
{
    showPage(PageLog);
}

void TForm1::Intro1Click() {}

void TForm1::Contents1Click()
{
    // Index and Contents both open the contents page.
    help::showContents();
}

void TForm1::Index1Click()
{
    help::showContents();
}

void TForm1::HowtoUseHelp1Click()
{
    help::showHelp(help::HowToUseHelp);
}

void TForm1::About1Click()
{
    showDialog(Windows.AboutBox);
}

void TForm1::WITHelpClick()
{
    // Indexed by the tab index; 0 means the page has no help. For example, the fourth tab (index
    // 3) opens context 3000.
    static constexpr int Contexts[PageCount] = {2000, 2000, 4000, 3000, 5000, 7000, 0, 0, 0};
    const int page = currentPage();
    // The bounds check also covers -1, which currentPage gives when the notebook has no current
    // tab.
    if (page >= 0 && page < PageCount && Contexts[page] != 0)
        help::showHelp(Contexts[page]);
}

void TForm1::LedTripUCDblClick()
{
    // eventFilter calls this for a double click on any LED whose name starts with "LedTrip", not
    // only the UC lamp.
    help::showHelp(help::TripLeds);
}

} // namespace zkfront
