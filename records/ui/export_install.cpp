// The database window's "Export": the chooser, then the quick export, the advanced export or
// the wizard, each on the record list as the last query left it (all its fields in field
// order, all its records in its order).
#include "db_form.h"
#include "dialogs.h"
#include "export_chooser.h"
#include "export_monitor.h"
#include "export_wizard.h"
#include "logic/export_record_source.h"
#include "record_tools.h"

namespace records {

void installExport(TdbForm2& form)
{
    auto* chooser = new TExportDB(&form);
    auto* monitor = new ExportMonitor(&form);
    auto* wizard = new ExportWizard(&form);
    form.tools.exportList = [&form, chooser, monitor, wizard] {
        chooser->FormShow();
        suite::Dialogs::get().exec(*chooser);
        const RecordSource source(form.ZK_DB1, form.Query1->recordQuery());
        switch (chooser->ExportChoice) {
        case 1:
            monitor->quickExport(source);
            break;
        case 2:
            monitor->advancedExport(source);
            break;
        case 3:
            wizard->run(source);
            break;
        default:
            break;
        }
    };
}

} // namespace records
