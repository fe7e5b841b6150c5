// PollSim: the Modbus RTU master test tool. Creates its seven windows once, in the order the
// program has always used (the main window with the master control first), then runs the
// message loop with only the main window shown.
#include "dialogs.h"
#include "qt_dialogs.h"
#include "ui/form3.h"
#include "ui/form5.h"
#include "ui/form6.h"
#include "ui/form7.h"
#include "ui/log_sheet.h"
#include "ui/main_window.h"
#include "ui/multi_poll_window.h"

#include <QApplication>

using namespace pollsim;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PollSim"));
    suite::Dialogs::install(&suite::qtDialogs());

    // Declared in creation order, so they go in reverse: every window before the main window
    // whose control they use.
    TForm1 form1;
    TForm2 form2(form1.REZI1);
    TForm3 form3(form1.REZI1);
    TForm4 form4;
    TForm5 form5(form1);
    TForm6 form6;
    TForm7 form7(&form6);
    form1.Windows.Form2 = &form2;
    form1.Windows.Form5 = &form5;
    form2.Windows.Form3 = &form3;
    form2.Windows.Form4 = &form4;
    form2.Windows.Form6 = &form6;
    form3.Windows.Form2 = &form2;
    form6.Windows.Form7 = &form7;
    form6.attach(form2.poll());

    form1.show();
    const int result = QApplication::exec();
    suite::Dialogs::install(nullptr);
    return result;
}
