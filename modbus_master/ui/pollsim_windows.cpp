/*
 * Wires each window's pointers to the windows it opens, and attaches the plot to the multi-poll
 * window's poll.
 */
#include "pollsim_windows.h"

namespace pollsim {

PollSimWindows::PollSimWindows()
{
    form1.Windows.Form2 = &form2;
    form1.Windows.Form5 = &form5;
    form2.Windows.Form3 = &form3;
    form2.Windows.Form4 = &form4;
    form2.Windows.Form6 = &form6;
    form3.Windows.Form2 = &form2;
    form6.Windows.Form7 = &form7;
    form6.attach(form2.poll());
}

} // namespace pollsim
