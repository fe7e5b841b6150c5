/*
 * Holds the export formats with their dialog names and extensions, and answers per-format
 * questions from that table: which extension a file name should carry, whether the character set
 * matters and whether only Windows-1252 is allowed.
 */
#include "export_format.h"

#include <QFileInfo>

namespace records {

const QList<ExportFormatInfo>& exportFormats()
{
    // Built on the first call and shared by every caller afterwards.
    static const QList<ExportFormatInfo> list = {
        {ExportFormat::Text, "Text (delimited or fixed width)", ".txt"},
        {ExportFormat::Excel, "Microsoft Excel workbook", ".xlsx"},
        {ExportFormat::Html, "HTML document", ".html"},
        {ExportFormat::Xml, "XML document", ".xml"},
        {ExportFormat::Sql, "SQL script", ".sql"},
        {ExportFormat::Clipboard, "Clipboard", ""},
        {ExportFormat::Pdf, "PDF document", ".pdf"},
        {ExportFormat::DBase, "dBase table", ".dbf"},
        {ExportFormat::Rtf, "RTF / Word document", ".rtf"},
        {ExportFormat::Sylk, "SYLK spreadsheet", ".slk"},
        {ExportFormat::Dif, "DIF spreadsheet", ".dif"},
        {ExportFormat::Ldif, "LDIF directory entries", ".ldif"},
        {ExportFormat::Paradox, "Paradox table", ".db"},
        {ExportFormat::Spss, "SPSS data file", ".sav"},
    };
    return list;
}

const ExportFormatInfo& formatInfo(ExportFormat format)
{
    for (const ExportFormatInfo& info : exportFormats())
        if (info.format == format)
            return info;
    // A format missing from the table falls back to the first entry, Text.
    return exportFormats().front();
}

QString withFormatExtension(const QString& fileName, ExportFormat format)
{
    const QString ext = QString::fromLatin1(formatInfo(format).extension);
    // The clipboard's empty extension or an empty name leaves the name as it is.
    if (ext.isEmpty() || fileName.isEmpty())
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + ext;
    // mid(1) drops the dot, so "SMExport.TXT" for Text keeps its name.
    if (ext.mid(1).compare(suffix, Qt::CaseInsensitive) == 0)
        return fileName;
    // Cuts the old suffix and its dot: "a.b.csv" for Excel gives "a.b.xlsx".
    return fileName.left(fileName.size() - suffix.size() - 1) + ext;
}

bool charsetMatters(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
    case ExportFormat::Sql:
    case ExportFormat::Sylk:
    case ExportFormat::Dif:
    case ExportFormat::DBase:
    case ExportFormat::Paradox:
        return true;
    default:
        return false;
    }
}

bool ansiOnly(ExportFormat format)
{
    return format == ExportFormat::Paradox;
}

} // namespace records
