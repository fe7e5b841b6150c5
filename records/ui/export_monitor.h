// The export of the record list with the settings in force: the quick export (no questions,
// "Export<yyyyMMdd>.txt" in the program's folder) and the advanced export (the set-up dialog
// first; what it confirms governs later quick exports too, which change only the file name).
// Created once with the database window.
#pragma once

#include "logic/export_format.h"
#include "logic/export_source.h"

#include <QObject>

class QWidget;

namespace records {

class ExportSetupDialog;

class ExportMonitor : public QObject {
    Q_OBJECT
public:
    explicit ExportMonitor(QWidget* window);

    ExportSettings settings;
    ExportSetupDialog* setupDialog;

    // The quick export's file for today: program folder + "Export" + yyyyMMdd + ".txt".
    static QString quickExportFile();
    // The file the settings start with: "SMExport.TXT" in the folder "Export" of the program.
    static QString defaultFile();

    bool quickExport(const ExportSource& source);
    // Cancelling the set-up dialog exports nothing.
    bool advancedExport(const ExportSource& source);

    // One export as `s` says. Text that Windows-1252 cannot hold is asked about first (UTF-8,
    // "?" or nothing); a failure shows " Error exporting database! " with the reason. Returns
    // whether the export was written; `s` takes a character set chosen in the question.
    static bool execute(const ExportSource& source, ExportSettings& s);

private:
    QWidget* window_;
};

} // namespace records
