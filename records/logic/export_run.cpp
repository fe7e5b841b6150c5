/*
 * Turns one export into the call to the matching writer. The clipboard format is answered with
 * text at once. Every other format needs a file name and goes through writeFile. writeFile runs a
 * stream writer against a CheckedFile device, or hands a named writer the CheckedFile's path, and
 * commits the file when the writer returns. Any ExportError from a writer is rethrown with the
 * target's name in front. firstCharsetProblem is a separate full walk of the source that looks for
 * the first value Windows-1252 cannot hold.
 */
#include "export_run.h"

#include "checked_file.h"
#include "export_encoding.h"
#include "export_writers.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace records {

namespace {

void writeStream(const ExportSource& source, const ExportSettings& settings,
                 void (*writer)(const ExportSource&, const ExportSettings&, QIODevice&))
{
    suite::CheckedFile file(settings.fileName,
                            QString::fromLatin1(formatInfo(settings.format).extension));
    // Only ExportError is caught here; any other exception leaves writeStream unchanged, and
    // commit is never reached.
    try {
        writer(source, settings, file);
    } catch (const ExportError&) {
        // A writer stopped by the refused write tells it in its own words; the system's
        // reason tells the user more.
        if (file.failure() == 0)
            throw;
    }
    // Also catches what a writer that does not check its writes (the PDF engine) left unsaid.
    file.commit();
}

// For the writers whose libraries open the file by name.
void writeNamed(const ExportSource& source, const ExportSettings& settings,
                void (*writer)(const ExportSource&, const ExportSettings&, const QString&))
{
    QStringList companions;
    if (settings.format == ExportFormat::DBase)
        companions << QStringLiteral(".cpg"); // the character-set note
    suite::CheckedFile file(settings.fileName,
                            QString::fromLatin1(formatInfo(settings.format).extension), companions);
    // Unlike writeStream, nothing is caught here, so an ExportError from these writers goes
    // straight to runExport.
    writer(source, settings, file.path());
    file.commit();
}

void writeFile(const ExportSource& source, const ExportSettings& settings)
{
    switch (settings.format) {
    case ExportFormat::Text:
        return writeStream(source, settings, writeDelimited);
    case ExportFormat::Html:
        return writeStream(source, settings, writeHtml);
    case ExportFormat::Xml:
        return writeStream(source, settings, writeXml);
    case ExportFormat::Sql:
        return writeStream(source, settings, writeSql);
    case ExportFormat::Rtf:
        return writeStream(source, settings, writeRtf);
    case ExportFormat::Sylk:
        return writeStream(source, settings, writeSylk);
    case ExportFormat::Dif:
        return writeStream(source, settings, writeDif);
    case ExportFormat::Ldif:
        return writeStream(source, settings, writeLdif);
    case ExportFormat::Pdf:
        return writeStream(source, settings, writePdf);
    case ExportFormat::Spss:
        return writeStream(source, settings, writeSpss);
    case ExportFormat::Excel:
        return writeNamed(source, settings, writeXlsx);
    case ExportFormat::DBase:
        return writeNamed(source, settings, writeDbf);
    case ExportFormat::Paradox:
        return writeNamed(source, settings, writeParadox);
    // Clipboard never reaches this switch, because runExport answers it before calling writeFile.
    case ExportFormat::Clipboard:
        break;
    }
}

} // namespace

void runExport(const ExportSource& source, const ExportSettings& settings)
{
    if (settings.format == ExportFormat::Clipboard) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            throw ExportError(QStringLiteral("The clipboard is not available."));
        clipboard->setText(clipboardText(source, settings));
        return;
    }
    if (settings.fileName.isEmpty())
        throw ExportError(QStringLiteral("No file name was given."));
    try {
        writeFile(source, settings);
    } catch (const ExportError& e) {
        // Only ExportError gains the file name: a reason "Disk full" for list.csv becomes
        // "list.csv cannot be written: Disk full". Other exception types pass through unchanged.
        throw ExportError(QStringLiteral("%1 cannot be written: %2")
                              .arg(QDir::toNativeSeparators(settings.fileName), e.reason()));
    }
}

std::optional<CharsetProblem> firstCharsetProblem(const ExportSource& source,
                                                  const ExportSettings& settings)
{
    // No scan is needed when the format's output does not depend on the charset, or when UTF-8 is
    // chosen for a format not limited to ANSI. UTF-8 chosen for an ANSI-only format still scans.
    if (!charsetMatters(settings.format) ||
        (settings.charset == Charset::Utf8 && !ansiOnly(settings.format)))
        return std::nullopt;
    std::optional<CharsetProblem> found;
    int row = 0;
    source.forEachRow([&](const QStringList& values) {
        for (const QString& v : values) {
            if (!ansiHolds(v)) {
                found = CharsetProblem{row, values};
                return false;
            }
        }
        // Only rows that pass are counted, so row is the 0-based index of the failing row when the
        // walk stops.
        ++row;
        return true;
    });
    return found;
}

} // namespace records
