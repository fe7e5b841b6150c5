#include "form6.h"

namespace pollsim {

TForm6::TForm6(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Form6"));
}

} // namespace pollsim
