// The writers, one per format. Stream formats write to a device (the export runner hands them
// a file that is renamed into place only when complete); the table formats whose libraries
// write files themselves take a path, that of the new file beside settings.fileName, which is
// renamed the same way. Every writer throws ExportError with the reason when it fails.
#pragma once

#include "export_format.h"
#include "export_source.h"

#include <QIODevice>
#include <QString>

namespace records {

// Delimited text: fields split by the separator, records by CR LF, the field names first when
// asked. A field that holds the separator, a double quote or a line break is quoted, its
// quotes doubled (RFC 4180). Fixed-width columns instead pad every field to its column's width
// with blanks and put no separator between them (a line break in a field becomes a blank).
void writeDelimited(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
// Tab-separated text for the clipboard, quoted as above.
QString clipboardText(const ExportSource& source, const ExportSettings& settings);

void writeHtml(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writeXml(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
// A CREATE TABLE (when missing) for "Relay10" and one INSERT per record, in one transaction.
// Numbers are written as their texts, so running the script gives back the texts stored.
void writeSql(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writeSylk(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writeDif(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writeLdif(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writeRtf(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writePdf(const ExportSource& source, const ExportSettings& settings, QIODevice& out);
void writeSpss(const ExportSource& source, const ExportSettings& settings, QIODevice& out);

void writeXlsx(const ExportSource& source, const ExportSettings& settings, const QString& path);
// Whether the workbook at `path` holds its sheet whole: `rows` rows, ended as a sheet ends.
bool workbookSheetComplete(const QString& path, qint64 rows);
void writeDbf(const ExportSource& source, const ExportSettings& settings, const QString& path);
void writeParadox(const ExportSource& source, const ExportSettings& settings, const QString& path);

} // namespace records
