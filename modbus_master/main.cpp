// PollSim: the Modbus RTU master test tool. Creates its seven windows once (ui/pollsim_windows.h),
// then runs the message loop with only the main window shown.
#include "dialogs.h"
#include "qt_dialogs.h"
#include "ui/pollsim_windows.h"

#include <QApplication>

using namespace pollsim;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PollSim"));
    suite::Dialogs::install(&suite::qtDialogs());
    PollSimWindows windows;
    windows.form1.show();
    const int result = QApplication::exec();
    suite::Dialogs::install(nullptr);
    return result;
}
