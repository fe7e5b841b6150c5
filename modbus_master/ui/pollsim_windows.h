// PollSim's seven windows as start-up makes them: each once, in the order the program has always
// used (the main window with the master control first), and wired to one another. They go in
// reverse order, every window before the main window whose control it uses. Only the main window
// is shown.
#pragma once

#include "form3.h"
#include "form5.h"
#include "form6.h"
#include "form7.h"
#include "log_sheet.h"
#include "main_window.h"
#include "multi_poll_window.h"

namespace pollsim {

struct PollSimWindows {
    PollSimWindows();

    TForm1 form1;
    TForm2 form2{form1.REZI1};
    TForm3 form3{form1.REZI1};
    TForm4 form4;
    TForm5 form5{form1};
    TForm6 form6;
    TForm7 form7{&form6};
};

} // namespace pollsim
