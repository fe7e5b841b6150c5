/*
 * Runs record-list exports for the window. quickExport points the kept settings at a dated file in
 * the program folder and exports at once, while advancedExport lets the set-up dialog edit the
 * kept settings first; both end in execute. execute first checks the records against the character
 * set through askCharset, which may switch the settings to UTF-8 or stop the export. It then
 * creates the default export folder when the target lies in it, and calls runExport under a wait
 * cursor. ExportError and RecordError become an error box and a false result; other exceptions
 * pass on after the cursor is restored.
 */
#include "export_monitor.h"

#include "clock.h"
#include "db/relay_database.h"
#include "dialogs.h"
#include "export_setup_dialog.h"
#include "logic/export_run.h"
#include "paths.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace records {

namespace {

// The leading and trailing spaces are part of the text shown above each reason.
const char* const ErrorText = " Error exporting database! ";

// "record 2 (serial number ZK123401, saved 2026/03/02 08:05:01.007)"
QString recordName(const ExportSource& source, const CharsetProblem& problem)
{
    // problem.row is zero-based, so row 1 is shown as "record 2".
    QString name = QStringLiteral("record %1").arg(problem.row + 1);
    // Looks a field up by column name and returns the value at that column's index in the
    // problem's values; an unknown column or a too-short values list gives an empty string, which
    // leaves that detail out.
    auto value = [&](const char* field) {
        const QList<ExportColumn>& columns = source.columns();
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (columns[c].name == QLatin1String(field))
                return problem.values.value(c);
        return QString();
    };
    QStringList details;
    if (const QString serNo = value("R_SerNo"); !serNo.isEmpty())
        details << QStringLiteral("serial number %1").arg(serNo);
    if (const QString stamp = value("R_LastUpdate"); !stamp.isEmpty())
        details << QStringLiteral("saved %1").arg(stamp);
    // With neither field found, the name stays bare, e.g. "record 2".
    if (!details.isEmpty())
        name += QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", ")));
    return name;
}

// Whether to go on; may switch `s` to UTF-8.
bool askCharset(const ExportSource& source, ExportSettings& s)
{
    const auto problem = firstCharsetProblem(source, s);
    if (!problem)
        return true;
    const QString what = QStringLiteral("The first is %1.").arg(recordName(source, *problem));
    // Formats that only write ANSI offer no UTF-8 choice: OK exports with "?" in place of those
    // letters, and any other answer cancels.
    if (ansiOnly(s.format)) {
        const QString text =
            QStringLiteral("Some records hold letters that a Paradox table (ANSI, Windows-1252) "
                           "cannot hold; they will be written as \"?\". %1\n\n"
                           "Export anyway?")
                .arg(what);
        return suite::Dialogs::get().message(text, suite::Icon::Warning,
                                             {suite::Button::Ok, suite::Button::Cancel}) ==
               suite::Button::Ok;
    }
    const QString text =
        QStringLiteral("Some records hold letters that the ANSI character set (Windows-1252) "
                       "cannot hold. %1\n\n"
                       "Yes: write the file in UTF-8, which holds every letter.\n"
                       "No: write it in ANSI, with \"?\" for those letters.\n"
                       "Cancel: do not export.")
            .arg(what);
    // Yes switches `s` to UTF-8; since `s` is the caller's settings, the choice also holds for
    // later exports made with them. No keeps the current charset, and any other answer stops the
    // export.
    switch (suite::Dialogs::get().message(
        text, suite::Icon::Warning,
        {suite::Button::Yes, suite::Button::No, suite::Button::Cancel})) {
    case suite::Button::Yes:
        s.charset = Charset::Utf8;
        return true;
    case suite::Button::No:
        return true;
    default:
        return false;
    }
}

} // namespace

ExportMonitor::ExportMonitor(QWidget* window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("ExportMonitor"));
    // The settings start on the default file; the first quickExport replaces it with the dated
    // name.
    settings.fileName = defaultFile();
    // Created once and parented to the window, so the same dialog is reused for every advanced
    // export.
    setupDialog = new ExportSetupDialog(window);
}

QString ExportMonitor::quickExportFile()
{
    // The name is "Export" followed by the day's date as eight digits, year first, so each day
    // gets its own file and a second quick export on the same day reuses it.
    return QDir(suite::Paths::programDir())
        .filePath(QStringLiteral("Export") +
                  suite::Clock::now().toString(QStringLiteral("yyyyMMdd")) +
                  QStringLiteral(".txt"));
}

QString ExportMonitor::defaultFile()
{
    return QDir(suite::Paths::programDir()).filePath(QStringLiteral("Export/SMExport.TXT"));
}

bool ExportMonitor::quickExport(const ExportSource& source)
{
    // Only the file name changes; the format, separator and the rest come from the last confirmed
    // advanced export or the defaults.
    settings.fileName = quickExportFile();
    return execute(source, settings);
}

bool ExportMonitor::advancedExport(const ExportSource& source)
{
    setupDialog->setSettings(settings);
    if (suite::Dialogs::get().exec(*setupDialog) != QDialog::Accepted)
        return false;
    // Only an accepted dialog replaces the kept settings.
    settings = setupDialog->settings();
    // `settings` is passed by reference, so a charset chosen in the question sticks for later
    // quick exports.
    return execute(source, settings);
}

bool ExportMonitor::execute(const ExportSource& source, ExportSettings& s)
{
    try {
        if (!askCharset(source, s))
            return false;
        // The program's own export folder is made on first use; any other folder is the user's.
        const QFileInfo target(s.fileName);
        // Only a target whose folder is the default file's folder gets that folder created; the
        // clipboard writes no file, and the dated quick-export file lies one level up, in the
        // program folder itself.
        if (s.format != ExportFormat::Clipboard &&
            target.absoluteDir() == QFileInfo(defaultFile()).absoluteDir())
            QDir().mkpath(target.absolutePath());
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The inner catch restores the cursor on any exception before rethrowing, so a failed
        // export never leaves the wait cursor on; the outer handlers then report the two known
        // error types.
        try {
            runExport(source, s);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        return true;
    } catch (const ExportError& e) {
        suite::Dialogs::error(QLatin1String(ErrorText) + u'\n' + e.reason());
    } catch (const RecordError& e) {
        suite::Dialogs::error(QLatin1String(ErrorText) + u'\n' + e.message());
    }
    // Reached only after an error box has been shown.
    return false;
}

} // namespace records
