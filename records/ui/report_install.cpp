/*
 * Creates one report object, parented to the database window, and binds the window's preview and
 * print tools to it.
 */
#include "db_form.h"
#include "record_tools.h"
#include "report_print.h"

namespace records {

void installReport(TdbForm2& form)
{
    auto* report = new TPrintDB4(form.Query1, &form);
    form.tools.preview = [report] { report->preview(); };
    form.tools.print = [report] { report->print(); };
}

} // namespace records
