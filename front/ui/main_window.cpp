/*
 * TForm1 is the main window. It builds a nine-page notebook, the status bar, the menus, the tool
 * bar and the F1 help lookup. FormShow, which startUp calls before showing the window, restores
 * the stored geometry, Site Tool Mode, paths and port settings from the ini file and opens the
 * port. setComps connects the link engine's signals to the pages' LEDs and fields, to a
 * DisplayView and to the plot, and hands the engine to the pages for their writes. Changing tabs
 * runs the page-entry actions in TabbedNotebook1Click. Closing the window stops the link and
 * stores the geometry.
 */
#include "ui/main_window.h"

#include "dialogs.h"
#include "link/comps.h"
#include "logic/page_fill.h"
#include "logic/relay_commands.h"
#include "paths.h"
#include "serial_link.h"
#include "ui/display_view.h"
#include "ui/help.h"
#include "ui/led.h"
#include "ui/page_calibration.h"
#include "ui/page_settings.h"
#include "ui/page_actual.h"
#include "ui/page_faults.h"
#include "ui/page_firmware.h"
#include "ui/page_iomap.h"
#include "ui/page_log.h"
#include "ui/page_profibus.h"
#include "ui/page_rtc.h"
#include "ui/pages.h"
#include "ui/password_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zkfront {

namespace {

// Section names of the ini file that FormShow reads and FormClose writes.
const QString FormSection = QStringLiteral("FORM");
const QString SiteToolSection = QStringLiteral("SiteTool");
const QString PathSection = QStringLiteral("PATH");
// The help context number a control or menu item carries for F1.
const char* const HelpContextProperty = "helpContext";

int helpContextOf(const QObject* object)
{
    // A null object, or one without the property, gives 0, which every caller reads as "no help
    // context".
    return object ? object->property(HelpContextProperty).toInt() : 0;
}

// Runs `f`; an error it raises is shown in an error box and the program goes on, as the
// framework did for errors that escaped a handler.
template <class F> void guarded(F&& f)
{
    // Only std::exception is caught; anything else still leaves the handler.
    try {
        f();
    } catch (const std::exception& e) {
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

TForm1::TForm1(suite::SerialLink& port, QWidget* parent)
    : QMainWindow(parent), port_(port), ini_(suite::Paths::iniFile(QStringLiteral("ZkFront"))),
      printer_(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(Caption));
    resize(707, 522);
    // The codes are loaded and applied to state_ before any page exists, so the pages attached
    // later see them.
    codes_ = FixedCodes::load(ini_);
    codes_.applyTo(state_);

    // The order matters. The menus attach to TabbedNotebook1 from createPages. createHelpCalls
    // runs last because it looks up page controls and the actions "Contents1" and "Help1" by name.
    createPages();
    createMenus();
    createToolBar();
    createHelpCalls();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 0 carries messages and panel 1 the relay clock text. Panel 1's stretch of 1 gives it
    // the rest of the bar.
    for (int i = 0; i < 2; ++i) {
        panels_[i] = new QLabel(StatusBar1);
        panels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    }
    panels_[0]->setMinimumWidth(200);
    panels_[1]->setMinimumWidth(50);
    panels_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(panels_[0]);
    StatusBar1->addWidget(panels_[1], 1);
    setStatusBar(StatusBar1);

    // A port that went away is tried again by the link; the poll writes as soon as it is back.
    connect(&port_, &suite::SerialLink::lost, this, [this] {
        setStatusPanel(
            0, QStringLiteral("Port %1 lost, trying to reopen it...").arg(port_.settings().Port));
    });
    connect(&port_, &suite::SerialLink::reopened, this, [this] {
        setStatusPanel(0, QStringLiteral("Port %1 reopened.").arg(port_.settings().Port));
    });
}

TForm1::~TForm1() = default;

void TForm1::createPages()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // Navy around the notebook only; the pages keep the ordinary window colour.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#Panel1 { background-color: #000080; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);

    TabbedNotebook1 = new QTabWidget(panel);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    pageActual = new PageActualWidget;
    pageSettings = new PageSettingsWidget;
    pageCalibration = new PageCalibrationWidget;
    pageFaults = new PageFaultsWidget;
    pageRTC = new PageRTCWidget;
    pageLog = new PageLogWidget;
    pageIOMap = new PageIOMapWidget;
    pageProfibus = new PageProfibusWidget;
    // The addPage order below sets the tab indices that the Page constants, the WITHelpClick table
    // and state_.Page refer to.
    pageFirmware = new PageFirmwareWidget;
    // Each page scrolls, so a small screen's share (1/1.3 of its width) still fits the window.
    const auto addPage = [this](QWidget* page, const QString& caption) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        TabbedNotebook1->addTab(scroll, caption);
    };
    addPage(pageActual, QStringLiteral("Actual"));
    addPage(pageSettings, QStringLiteral("Settings"));
    addPage(pageCalibration, QStringLiteral("Calibration"));
    addPage(pageFaults, QStringLiteral("Faults"));
    addPage(pageRTC, QStringLiteral("RTC"));
    addPage(pageLog, QStringLiteral("Log"));
    addPage(pageIOMap, QStringLiteral("I/O Map"));
    addPage(pageProfibus, QStringLiteral("Profibus Module"));
    addPage(pageFirmware, QStringLiteral("Firmware Update"));
    layout->addWidget(TabbedNotebook1);
    setCentralWidget(panel);

    // The link engine asks which page is shown (module requests on page 7).
    connect(TabbedNotebook1, &QTabWidget::currentChanged, this,
            [this](int index) { state_.Page = index; });
    // A click on a tab, also on the one already shown, runs the page-entry actions. They run
    // after the press has been handled, since the clock page opens a modal prompt.
    connect(TabbedNotebook1->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                // Set again inside the queued call, so TabbedNotebook1Click reads the clicked page
                // even if the press has not switched it yet. An index below 0 is a click beside
                // the tabs.
                TabbedNotebook1->setCurrentIndex(index);
                TabbedNotebook1Click();
            },
            Qt::QueuedConnection);
    });
    // Both the notebook and its tab bar are watched, so the arrow keys change pages wherever the
    // focus sits in the tab area.
    TabbedNotebook1->installEventFilter(this);
    TabbedNotebook1->tabBar()->installEventFilter(this);

    // The Profibus page is attached here and gets the link engine later in setComps.
    pageProfibus->attach(state_, port_);
    connect(pageProfibus, &PageProfibusWidget::statusMessage, this,
            [this](const QString& text) { setStatusPanel(0, text); });
}

void TForm1::setProfiPassword(TProfiPassword* dlg)
{
    ProfiPassword = dlg;
    pageProfibus->setProfiPassword(dlg);
}

void TForm1::createHelpCalls()
{
    // All fifteen trip lamps are watched. eventFilter recognises them by the "LedTrip" name prefix
    // and opens the trip help on a double click.
    for (Led* led : {pageActual->LedTripOC, pageActual->LedTripUb, pageActual->LedTripSP,
                     pageActual->LedTripUV, pageActual->LedTripOV, pageActual->LedTripRS,
                     pageActual->LedTripRTD1, pageActual->LedTripRTD2, pageActual->LedTripRTD3,
                     pageActual->LedTripPR, pageActual->LedTripUC, pageActual->LedTripEL,
                     pageActual->LedTripFC, pageActual->LedTripEF, pageActual->LedTripSC})
        led->installEventFilter(this);

    for (QLineEdit* edit : {pageActual->ActualRS1, pageActual->ActualRS2, pageActual->ActualRS3,
                            pageActual->ActualRS4, pageActual->ActualRS5, pageActual->ActualRS6})
        edit->setProperty(HelpContextProperty, 2000);
    // Every edit and combo box on the settings page carries context 2000.
    for (QWidget* control : pageSettings->findChildren<QLineEdit*>())
        control->setProperty(HelpContextProperty, 2000);
    for (QWidget* control : pageSettings->findChildren<QComboBox*>())
        control->setProperty(HelpContextProperty, 2000);
    // A child of the plot that has no context of its own inherits 7000, because the F1 lookup
    // walks up the parents.
    pageLog->iPlot1->setProperty(HelpContextProperty, 7000);
    if (auto* contents = findChild<QAction*>(QStringLiteral("Contents1")))
        contents->setProperty(HelpContextProperty, 15);
    // F1 inside the open Help menu is handled in eventFilter with the context of the highlighted
    // action.
    if (auto* helpMenu = findChild<QMenu*>(QStringLiteral("Help1")))
        helpMenu->installEventFilter(this); // F1 on a highlighted item

    // F1 asks the focused control, then its parents, for a context; without one nothing opens.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] {
        // The first nonzero context found from the focused widget outwards wins. With no focused
        // widget nothing opens.
        for (const QObject* o = QApplication::focusWidget(); o; o = o->parent()) {
            if (const int context = helpContextOf(o)) {
                help::showHelp(context);
                return;
            }
        }
    });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The event is consumed, so the lamp itself never sees the double click.
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName().startsWith(QLatin1StringView("LedTrip"))) {
        LedTripUCDblClick();
        return true;
    }
    // A menu's F1 is consumed only when its highlighted action has a context. Otherwise it passes
    // on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (const int context = helpContextOf(menu->activeAction())) {
                help::showHelp(context);
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == TabbedNotebook1 || watched == TabbedNotebook1->tabBar())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int step = 0;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
            step = -1;
        else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
            step = 1;
        // Only plain arrows switch pages; keys pressed with a modifier pass on. The index wraps
        // around: with 9 pages, Left on page 0 gives (0 - 1 + 9) % 9 = 8, the last page.
        if (step != 0 && key->modifiers() == Qt::NoModifier) {
            const int count = TabbedNotebook1->count();
            TabbedNotebook1->setCurrentIndex((currentPage() + step + count) % count);
            // The switch by key also runs the page-entry actions, as a click would.
            TabbedNotebook1Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::setComps(TComps* comps)
{
    comps_ = comps;
    // A null engine clears comps_ and connects nothing.
    if (!comps)
        return;
    pageProfibus->setComps(comps);
    pageFirmware->attach(*this);
    // Raw chunks from the port go straight to the engine's receive.
    connect(&port_, &suite::SerialLink::received, comps,
            [comps](const QByteArray& chunk) { comps->receive(chunk); });
    connect(comps, &TComps::linkAlive, this, [this] { setCommsLeds(true); });
    // A lost link marks the Actual page as disconnected and darkens all five comms LEDs.
    connect(comps, &TComps::linkLost, this, [this] {
        pageActual->showLinkState(false);
        setCommsLeds(false);
    });
    connect(comps, &TComps::actualDataSeen, this, [this](const QByteArray& text) {
        pageActual->showLinkState(true);
        setCommsLeds(true);
        // The received text is shown on the Actual page only in Site Tool Mode. Otherwise the
        // label is hidden each time data arrives.
        if (state_.SiteToolMode) {
            pageActual->lComms->setText(QString::fromLatin1(text));
            pageActual->lComms->show();
        } else {
            pageActual->lComms->hide();
        }
    });
    connect(comps, &TComps::clockText, this,
            [this](const QString& text) { setStatusPanel(1, text); });
    // Display refresh and plot rows.
    auto* display = new DisplayView({pageActual, pageFaults, pageRTC, pageIOMap}, this);
    connect(comps, &TComps::displayRefreshed, display,
            [display, comps] { display->apply(comps->Display); });
    connect(comps, &TComps::alarmSecondsChanged, this, [this, comps] {
        pageActual->showAlarmSeconds(comps->ActualTRP4, comps->ActualTRP5);
    });
    connect(comps, &TComps::trendSample, pageLog, &PageLogWidget::plotTick);
    // Writes to the relay: settings, calibration, counters, clock, I/O map, reset.
    pageSettings->attachWrites(state_, *comps);
    pageCalibration->attachWrites(state_, *comps);
    pageFaults->attachCommands(state_, *comps, [this] { return askAccessCode(); });
    pageRTC->attachCommands(*comps);
    pageIOMap->attachEditor(state_, *comps);
    connect(tbTx, &QAction::triggered, pageIOMap, &PageIOMapWidget::tbTxClick);
    connect(comps, &TComps::resendStopped, this,
            [this](const QString& text) { setStatusPanel(0, text); });
    // Uses comps_ at click time, so the reset goes to whichever engine is set then.
    connect(pageActual->Button1, &QPushButton::clicked, this,
            [this] { showErrors([this] { resetRelay(*comps_); }); });
}

QString TForm1::GetR2Timer() const
{
    return pageIOMap->GetR2Timer();
}

QString TForm1::GetR3Timer() const
{
    return pageIOMap->GetR3Timer();
}

void TForm1::setCommsLeds(bool on)
{
    // One comms LED on each of five pages, all switched together.
    for (Led* led : {pageSettings->CommsLED1, pageCalibration->CommsLED2, pageFaults->CommsLED4,
                     pageRTC->CommsLED5, pageIOMap->CommsLED6})
        led->setActive(on);
}

QString TForm1::statusPanel(int panel) const
{
    // panel must be 0 or 1, the only two panels made in the constructor.
    return panels_[panel]->text();
}

void TForm1::setStatusPanel(int panel, const QString& text)
{
    panels_[panel]->setText(text);
}

int TForm1::currentPage() const
{
    return TabbedNotebook1->currentIndex();
}

void TForm1::showPage(int page)
{
    TabbedNotebook1->setCurrentIndex(page);
}

void TForm1::setSiteToolMode(bool on)
{
    SiteToolMode1->setChecked(on);
    state_.SiteToolMode = on;
}

bool TForm1::askAccessCode()
{
    // Without a password dialog, access is always refused.
    if (!PasswordDlg)
        return false;
    PasswordDlg->prepare();
    suite::Dialogs::get().exec(*PasswordDlg);
    if (!PasswordDlg->OKBtnState())
        return false;
    // The OK state is cleared after use, so the next prompt cannot pass on a stale OK.
    PasswordDlg->ClearOKBtnState();
    return true;
}

QSize TForm1::fitToScreen(QSize size) const
{
    constexpr int MinWidth = 200;
    constexpr int MinHeight = 150;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(MinWidth, MinHeight);
    // Each side is raised to its minimum and then cut to the free screen area. For example, a
    // stored 5000 x 100 on a 1920 x 1040 free area becomes 1920 x 150. Without a screen, the
    // result is exactly 200 x 150.
    return {qMin(qMax(size.width(), MinWidth), room.width()),
            qMin(qMax(size.height(), MinHeight), room.height())};
}

void TForm1::startUp()
{
    FormShow();
    // The window is always centred on the desktop; the stored "Left" and "Top" do not count.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.x() + (desktop.width() - width()) / 2,
             desktop.y() + (desktop.height() - height()) / 2);
    }
    // 2 shows the window maximised, 1 minimised, and any other value normally.
    if (startState_ == 2) {
        showMaximized();
    } else if (startState_ == 1) {
        showMinimized();
    } else {
        show();
        // The frame is known only once shown: the whole window, frame included, is fitted to
        // the screen's free area and centred on it.
        if (screen) {
            const QRect desktop = screen->availableGeometry();
            // frame is the outer size less the client size. With a free area of 1920 x 1040, a
            // frame of 16 x 39 and a 2000 x 1100 client, the client is resized to 1904 x 1001.
            const QSize frame = frameGeometry().size() - size();
            if (frameGeometry().width() > desktop.width() ||
                frameGeometry().height() > desktop.height())
                resize(qMin(width(), desktop.width() - frame.width()),
                       qMin(height(), desktop.height() - frame.height()));
            // The window is shifted by the distance between the free area's centre and the frame's
            // centre, so the whole frame ends up centred.
            move(pos() + desktop.center() - frameGeometry().center());
        }
    }
}

void TForm1::FormShow()
{
    guarded([this] {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The default size is taken from the whole screen: 1920 x 1080 gives 1477 x 720. A
            // stored FORM section then overrides it.
            const QRect desktop = screen->geometry();
            resize(int(std::lround(desktop.width() / 1.3)),
                   int(std::lround(desktop.height() / 1.5)));
        }

        if (ini_.sectionExists(FormSection)) {
            const int top = ini_.readInteger(FormSection, QStringLiteral("Top"), 221);
            const int left = ini_.readInteger(FormSection, QStringLiteral("Left"), 214);
            const int w = ini_.readInteger(FormSection, QStringLiteral("Width"), 704);
            const int h = ini_.readInteger(FormSection, QStringLiteral("Height"), 500);
            // A stored size larger than the screen would put the menus out of reach (and a
            // huge one would make the window allocate gigabytes for its backing store).
            const QSize fitted = fitToScreen(QSize(w, h));
            setGeometry(left, top, fitted.width(), fitted.height());
            startState_ = ini_.readInteger(FormSection, QStringLiteral("WindowState"), 0);
        }

        // Site Tool Mode is an access right: a stored "on" still asks for the code.
        if (ini_.sectionExists(SiteToolSection)) {
            const bool stored = ini_.readBool(SiteToolSection, QStringLiteral("Mode"), false);
            // The code is asked for only when the stored value is on. A refusal also resets the
            // stored value, so the next start does not ask again.
            const bool on = stored && askAccessCode();
            setSiteToolMode(on);
            if (stored && !on)
                guarded([this] { ini_.writeBool(SiteToolSection, QStringLiteral("Mode"), false); });
        }

        if (ini_.sectionExists(PathSection)) {
            // The folder with its trailing separator, as the settings of older installations
            // hold it, so the log default keeps its doubled backslash before "Log".
            const QString folder = suite::Paths::programDir() + QLatin1Char('\\');
            state_.InstPath = ini_.readString(PathSection, QStringLiteral("InstPath"), folder);
            state_.LogPath = ini_.readString(PathSection, QStringLiteral("LogPath"),
                                             folder + QStringLiteral("\\Log"));
        }

        // The stored values are loaded over the link's current settings and handed back to the
        // link before it is opened.
        suite::PortSettings settings = port_.settings();
        suite::loadPortSettings(ini_, settings);
        port_.setSettings(settings);

        // A port that is already open is left open with its settings.
        if (!port_.isOpen()) {
            try {
                port_.open();
            } catch (const std::exception&) {
                // The program goes on without a port: the poll and the commands skip their
                // writes and the watchdog reports "Not Connected!".
                suite::Dialogs::error(QStringLiteral("Can not open com port!\nClose any "
                                                     "application that use %1\nor change Com "
                                                     "port.")
                                          .arg(port_.settings().Port));
            }
        }

        // The fault grid gets its titles before the first display refresh fills its rows.
        pageFaults->titleFaultGrid();
        showPage(PageActualValues);
        pageLog->iPlot1->setLogFileName(state_.LogPath);
        state_.SendNext = true;
        if (PasswordDlg)
            PasswordDlg->LoadPasswords();
        if (Windows.loadCompanyFiles)
            Windows.loadCompanyFiles();
    });
}

void TForm1::stopLink()
{
    // The five timers stop before the port is aborted and closed, so none of them fires onto a
    // closed port.
    if (comps_)
        for (QTimer* t :
             {comps_->Timer1, comps_->Timer2, comps_->Timer3, comps_->Timer4, comps_->Timer5})
            t->stop();
    port_.abort();
    port_.close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The close is always accepted, even when a step of FormClose failed.
    event->accept();
}

void TForm1::FormClose()
{
    // Every part of the close runs even when one fails; the first failure is told once.
    QString failure;
    // Runs one step and keeps only the first error text. Later failures are swallowed so the
    // remaining steps still run.
    const auto attempt = [&failure](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            if (failure.isEmpty())
                failure = QString::fromLocal8Bit(e.what());
        }
    };
    // The link is stopped and the port settings stored only when the port is still open at close.
    if (port_.isOpen()) {
        attempt([this] { stopLink(); });
        attempt([this] { suite::storePortSettings(ini_, port_.settings()); });
    }
    // The geometry is stored from the window's current position and size, and FormShow fits it
    // back to the screen.
    attempt([this] {
        ini_.writeInteger(FormSection, QStringLiteral("Top"), y());
        ini_.writeInteger(FormSection, QStringLiteral("Left"), x());
        ini_.writeInteger(FormSection, QStringLiteral("Width"), width());
        ini_.writeInteger(FormSection, QStringLiteral("Height"), height());
        ini_.writeBool(FormSection, QStringLiteral("WindowState"), false);
    });
    if (!failure.isEmpty())
        suite::Dialogs::error(failure);
}

void TForm1::Exit1Click()
{
    // The port is closed before the window closes, so the close step does not store the port
    // settings: the section "ComPort" keeps what it held.
    guarded([this] {
        if (port_.isOpen())
            stopLink();
    });
    // close() goes through closeEvent, and so through FormClose.
    close();
}

void TForm1::TabbedNotebook1Click()
{
    guarded([this] {
        const int page = currentPage();
        // The plot follows its axes only while the Log page is shown.
        pageLog->iPlot1->setAxesTracking(page == PageLog);
        if (comps_)
            switchPageEntryTimers(page, state_, *comps_);
        if (page == PageSettings) {
            const PageFill fill = settingsPageFill(state_);
            applyPageFill(pageSettings, fill);
            if (!fill.error.isEmpty())
                suite::Dialogs::error(fill.error);
        }
        if (page == PageCalib) {
            const PageFill fill = calibrationPageFill(state_);
            applyPageFill(pageCalibration, fill);
            if (!fill.error.isEmpty())
                suite::Dialogs::error(fill.error);
            if (fill.revealFactoryRows)
                pageCalibration->revealFactoryRows();
        }
        if (page == PageClock)
            clockPrompt();
        // The page is read again because clockPrompt may have switched to the Actual page after a
        // cancel.
        tbTx->setEnabled(currentPage() == PageIOMap);
        if (currentPage() == PageProfibus)
            prepareProfibusPage();
    });
}

void TForm1::clockPrompt()
{
    if (PasswordDlg) {
        PasswordDlg->prepare();
        suite::Dialogs::get().exec(*PasswordDlg);
        // A cancelled prompt leaves the clock page and clears the cancel state. The displays below
        // are still written.
        if (PasswordDlg->CancelBtnState()) {
            showPage(PageActualValues);
            PasswordDlg->ClearCancelBtnState();
        }
    }
    // The clock displays show leading zeros, as the display refresh writes them.
    const auto show = [](QLCDNumber* lcd, int value) {
        // Pads with zeros to the display's digit count: month 3 on two digits shows "03".
        lcd->display(QStringLiteral("%1").arg(value, lcd->digitCount(), 10, QLatin1Char('0')));
    };
    const TzkRTC& rtc = state_.RTC;
    // The year is held as an offset from 2000, so 24 shows as 2024.
    show(pageRTC->ssRTCYear, rtc.Year() + 2000);
    show(pageRTC->ssRTCMonth, rtc.Month());
    show(pageRTC->ssRTCDay, rtc.Day());
    show(pageRTC->ssRTCHour, rtc.Hour());
    show(pageRTC->ssRTCMin, rtc.Minute());
}

void TForm1::prepareProfibusPage()
{
    pageProfibus->log(QStringLiteral("Enable/Disable Sending of DP Address"));
    pageProfibus->log(QStringLiteral("Then toggle unit power on/off."));
    pageProfibus->btSendEn->setText(QStringLiteral("Sending Disabled"));
    // Every entry to the Profibus page starts with sending disabled, both in state_ and on the
    // button.
    state_.ProfiSendEnabled = false;
    setStatusPanel(0, QStringLiteral("Sending to Tavro module is Disabled!"));
}

} // namespace zkfront
