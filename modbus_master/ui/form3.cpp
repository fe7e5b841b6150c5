#include "form3.h"

namespace pollsim {

TForm3::TForm3(MasterControl& control, QWidget* parent) : QDialog(parent), control_(control)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Scan for Modbus Modules"));
}

} // namespace pollsim
