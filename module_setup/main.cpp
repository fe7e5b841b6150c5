// NodeConfig: reads and sets a Modbus module's unit address and baud rate over its set-up
// protocol. One window; the port starts closed as "COM1" at 19200 8N1.
//
// NODECONFIG_PORT in the environment names another port to start with, for a module on a
// device the machine does not list among its serial ports (a pseudo-terminal).
#include "dialogs.h"
#include "main_window.h"
#include "qt_dialogs.h"
#include "qt_serial_link.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    suite::Dialogs::install(&suite::qtDialogs());

    suite::QtSerialLink port;
    suite::PortSettings settings; // COM1, 19200, 8 data bits, no parity, 1 stop bit, no flow
    if (const QString start = qEnvironmentVariable("NODECONFIG_PORT").trimmed(); !start.isEmpty())
        settings.Port = start;
    port.setSettings(settings);

    int result = 0;
    {
        nodeconfig::TForm1 form(port);
        form.show();
        result = QApplication::exec();
    }
    suite::Dialogs::install(nullptr);
    return result;
}
