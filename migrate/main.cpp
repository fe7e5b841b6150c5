// RecMigrate: appends the rows of an older relay table to the relay record database.
#include "dialogs.h"
#include "qt_dialogs.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's title has always ended in a blank.
    QApplication::setApplicationName(QStringLiteral("RecMigrate "));
    suite::Dialogs::install(&suite::qtDialogs());

    int result = 0;
    {
        recmigrate::TForm1 form1;
        form1.show();
        result = QApplication::exec();
    }
    suite::Dialogs::install(nullptr);
    return result;
}
