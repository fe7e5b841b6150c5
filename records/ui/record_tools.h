// The database window's tools, each in a file of its own: the record download, the CSV import,
// the export and the record report. TdbForm2's constructor calls each install function once;
// the function creates what it needs as children of the window and sets its entries of
// TdbForm2::Tools.
#pragma once

namespace records {

class TdbForm2;

void installDownload(TdbForm2& form); // "Download", TxTimer
void installImport(TdbForm2& form);   // "Import"
void installExport(TdbForm2& form);   // "Export"
void installReport(TdbForm2& form);   // "Preview Report", print button

} // namespace records
