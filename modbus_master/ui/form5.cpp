#include "form5.h"

namespace pollsim {

TForm5::TForm5(TForm1& form1, QWidget* parent) : QMainWindow(parent), form1_(form1)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Multi-Write"));
}

} // namespace pollsim
