// The main window of ZkFront: tool bar, the nine-page notebook, status bar and main menu; the
// start-up, close and exit steps with the settings file "ZkFront.ini"; page navigation and the
// actions of entering a page. It owns the shared state (the six relay data objects) and the
// settings file; the link engine and the dialogs created after it are handed in.
#pragma once

#include "ini_file.h"
#include "link/main_state.h"
#include "logic/access_codes.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPrinter;
class QTabWidget;
class QToolBar;

namespace suite {
class SerialLink;
}

namespace zkfront {

class TComps;
class TPasswordDlg;
class TForm2;
class TProfiPassword;
class PageActualWidget;
class PageSettingsWidget;
class PageCalibrationWidget;
class PageFaultsWidget;
class PageRTCWidget;
class PageLogWidget;
class PageIOMapWidget;
class PageProfibusWidget;
class PageFirmwareWidget;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Brantis Selvard (Pty)Ltd. ZK Dir10    v10.3.0.0";

    // Creates the settings-file object (not read yet) and the relay data objects.
    explicit TForm1(suite::SerialLink& port, QWidget* parent = nullptr);
    ~TForm1() override;

    MainState& state() { return state_; }
    suite::IniFile& iniFile() { return ini_; }
    const FixedCodes& fixedCodes() const { return codes_; }
    suite::SerialLink& port() { return port_; }

    // Windows created after this one at start-up (not owned). The link engine's received
    // bytes, link state and clock text are wired to this window here.
    void setComps(TComps* comps);
    TComps* comps() const { return comps_; }
    void setPasswordDlg(TPasswordDlg* dlg) { PasswordDlg = dlg; }
    void setChangePasswordDlg(TForm2* dlg) { ChangePasswordDlg = dlg; }
    void setProfiPassword(TProfiPassword* dlg);

    // Windows of the database and dialog work that plug into the menus once they exist; a
    // menu item whose window is missing does nothing.
    struct LaterWindows {
        QDialog* dbForm2 = nullptr;  // database window
        QDialog* SaveDB2 = nullptr;  // "Save Current Values"
        QDialog* FComP = nullptr;    // port set-up
        QDialog* Form5 = nullptr;    // company profile
        QDialog* AboutBox = nullptr; // about box
        // Makes the database window's extra buttons visible: report buttons for "&Print...",
        // download buttons for "&Multi Download".
        std::function<void()> showReportButtons;
        std::function<void()> showDownloadButtons;
        // Loads the company profile and footer into their dialogs (last step of the show step).
        std::function<void()> loadCompanyFiles;
    } Windows;

    // The show step, then the window centred on the desktop and shown in the stored state.
    void startUp();
    // The show step alone.
    void FormShow();
    // The close step, run by every close of the window.
    void FormClose();

    // The page shown; a change made here runs no page-entry actions.
    int currentPage() const;
    void showPage(int page);
    // The page-entry actions for the page shown.
    void TabbedNotebook1Click();

    // The text of a status-bar panel (0: page messages, 1: clock).
    QString statusPanel(int panel) const;
    void setStatusPanel(int panel, const QString& text);

    // Menu and tool-bar handlers.
    void btOpenClick();
    void btSaveClick();
    void btPrintClick();
    void PrintSetup1Click();
    void Exit1Click();
    void ComPortsetings1Click();
    void ChaingePasswords1Click();
    void CompanyProfile1Click();
    void MultiDownload1Click();
    void ViewDatabase1Click();
    void SiteToolMode1Click();
    void NewWindow1Click();
    void Tile1Click();
    void Hide1Click();
    void Show1Click();
    void Calibration1Click();
    void Faults1Click();
    void RealTimeClock1Click();
    void Loging1Click();
    void Intro1Click();
    void Contents1Click();
    void Index1Click();
    void HowtoUseHelp1Click();
    void About1Click();
    void WITHelpClick();
    void LedTripUCDblClick();
    // The I/O-map page's relay 2 and relay 3 timers as "h:nn:ss", for the relay record.
    QString GetR2Timer() const;
    QString GetR3Timer() const;

    // Controls.
    QMenuBar* MainMenu1;
    QToolBar* ToolBar1;
    QAction* btOpen;
    QAction* btSave;
    QAction* btPrint;
    QAction* tbTx;
    QAction* SiteToolMode1;
    QMenu* WTPopupMenu;
    QTabWidget* TabbedNotebook1;
    QStatusBar* StatusBar1;
    PageActualWidget* pageActual;
    PageSettingsWidget* pageSettings;
    PageCalibrationWidget* pageCalibration;
    PageFaultsWidget* pageFaults;
    PageRTCWidget* pageRTC;
    PageLogWidget* pageLog;
    PageIOMapWidget* pageIOMap;
    PageProfibusWidget* pageProfibus;
    PageFirmwareWidget* pageFirmware;

    TPasswordDlg* PasswordDlg = nullptr;
    TForm2* ChangePasswordDlg = nullptr;
    TProfiPassword* ProfiPassword = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPages();
    void createMenus();
    void createToolBar();
    // F1 help by the context of the focused control (or the highlighted menu item), and the
    // trip LEDs' double-click help.
    void createHelpCalls();
    void setSiteToolMode(bool on);
    // A window size that fits the screen's free area.
    QSize fitToScreen(QSize size) const;
    // Shows the access-code prompt; true when a code was accepted (the report is cleared).
    bool askAccessCode();
    void setCommsLeds(bool on);
    void clockPrompt();
    void prepareProfibusPage();
    // Stops the poll, watchdog, clock, plot and display timers and closes the port.
    void stopLink();
    void showDialog(QDialog* dialog);

    suite::SerialLink& port_;
    suite::IniFile ini_;
    MainState state_;
    FixedCodes codes_;
    TComps* comps_ = nullptr;
    QLabel* panels_[2];
    int startState_ = 0; // window state read from section "FORM"
    std::unique_ptr<QPrinter> printer_;
};

} // namespace zkfront
