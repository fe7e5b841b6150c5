#include "db_form.h"
#include "dialogs.h"
#include "import_wizard.h"
#include "record_tools.h"

namespace records {

void installImport(TdbForm2& form)
{
    // One wizard for the window's life, so its choices stay between openings.
    auto* wizard = new TfImportCSV(form.ZK_DB1, form.Query1, &form);
    form.tools.import = [wizard] { suite::Dialogs::get().exec(*wizard); };
}

} // namespace records
