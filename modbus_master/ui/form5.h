// The multi-write window ("Multi-Write"): writes one block of holding registers to every
// checked slave on a timer. Created at start-up; the main window's "Multi-Write" menu shows it.
// Its grid prefills from the main window's F03 block: form1.RegisterImage.value(
// RegisterImage::F03, start + row - 1). Still an empty shell: fields, grid and tick come next.
#pragma once

#include <QMainWindow>

namespace pollsim {

class TForm1;

class TForm5 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm5(TForm1& form1, QWidget* parent = nullptr);

protected:
    TForm1& form1_;
};

} // namespace pollsim
