// ZkFront: the relay front end. Creates every window once, in the order the program has always
// used, with a splash while they are made, then runs the message loop.
#include "dialogs.h"
#include "link/comps.h"
#include "qt_dialogs.h"
#include "qt_serial_link.h"
#include "db_form.h"
#include "query_setup.h"
#include "save_db2.h"
#include "ui/about_box.h"
#include "ui/company_dialogs.h"
#include "ui/main_window.h"
#include "ui/password_dialogs.h"
#include "ui/port_dialogs.h"
#include "ui/splash.h"

#include <QApplication>
#include <QProgressBar>

#include <memory>

using namespace zkfront;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZkFront"));
    suite::Dialogs::install(&suite::qtDialogs());

    auto splash = std::make_unique<TForm7>();
    splash->ProgressBar1->setMaximum(100);
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    const auto step = [&splash] { splash->advance(6); };

    // Declared in creation order, so they are destroyed in reverse: the link engine goes
    // before the main window whose state it uses.
    suite::QtSerialLink port;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TfDLOptions> dlOptions;
    std::unique_ptr<records::TfQuerySetup> querySetup;
    std::unique_ptr<TAboutBox> aboutBox;
    std::unique_ptr<TPasswordDlg> passwordDlg;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm5> form5;
    std::unique_ptr<TForm6> form6;
    std::unique_ptr<records::TdbForm2> dbForm2;
    std::unique_ptr<records::TSaveDB2> saveDB2;
    std::unique_ptr<TCalPassword> calPassword;
    std::unique_ptr<TFComP> comPortSetup;
    std::unique_ptr<TComps> comps;
    std::unique_ptr<TProfiPassword> profiPassword;
    try {
        form1 = std::make_unique<TForm1>(port);
        dlOptions = std::make_unique<TfDLOptions>(form1->iniFile());
        // Report and CSV import windows plug in here.
        querySetup = std::make_unique<records::TfQuerySetup>();
        step();
        aboutBox = std::make_unique<TAboutBox>();
        form1->Windows.AboutBox = aboutBox.get();
        step();
        passwordDlg = std::make_unique<TPasswordDlg>(
            form1->state(), form1->fixedCodes(), [&form1] { return form1->currentPage(); },
            [&form1] { form1->showPage(0); });
        form1->setPasswordDlg(passwordDlg.get());
        step();
        form2 = std::make_unique<TForm2>(form1->state(), *passwordDlg);
        form1->setChangePasswordDlg(form2.get());
        step();
        form5 = std::make_unique<TForm5>();
        form1->Windows.Form5 = form5.get();
        step();
        form6 = std::make_unique<TForm6>();
        form1->Windows.loadCompanyFiles = [&form5, &form6] {
            form5->LoadProfile();
            form6->LoadFooter();
        };
        step();
        dbForm2 = std::make_unique<records::TdbForm2>(form1.get(), dlOptions.get());
        dbForm2->setQuerySetup(querySetup.get());
        form1->Windows.dbForm2 = dbForm2.get();
        form1->Windows.showReportButtons = [&dbForm2] {
            dbForm2->BtPreview->setVisible(true);
            dbForm2->BtPrint->setVisible(true);
        };
        form1->Windows.showDownloadButtons = [&dbForm2] {
            dbForm2->btDownload->setVisible(true);
            dbForm2->btDLOptions->setVisible(true);
        };
        step();
        saveDB2 = std::make_unique<records::TSaveDB2>(*form1, *dbForm2);
        form1->Windows.SaveDB2 = saveDB2.get();
        step();
        step();
        calPassword = std::make_unique<TCalPassword>(form1->fixedCodes());
        dbForm2->setCalibrationPrompt(calPassword.get());
        step();
        comPortSetup = std::make_unique<TFComP>(port);
        form1->Windows.FComP = comPortSetup.get();
        step();
        step(); // export chooser
        comps = std::make_unique<TComps>(form1->state());
        comps->setPort(&port);
        form1->setComps(comps.get());
        step();
        profiPassword = std::make_unique<TProfiPassword>(form1->fixedCodes());
        form1->setProfiPassword(profiPassword.get());
        step();
        step();
    } catch (const std::exception& e) {
        splash.reset();
        suite::Dialogs::error(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    splash.reset();

    form1->startUp();
    const int result = QApplication::exec();
    // The record windows store their placement as they end; a failed write is posted, and
    // shown here while the dialogs are still installed.
    saveDB2.reset();
    dbForm2.reset();
    QCoreApplication::sendPostedEvents(&app, QEvent::MetaCall);
    suite::Dialogs::install(nullptr);
    return result;
}
