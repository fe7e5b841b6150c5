// What an export writes and how: the formats the record list can be written in, and the
// settings that the quick export, the set-up dialog and the wizard share.
#pragma once

#include "checked_file.h"

#include <QList>
#include <QString>

namespace records {

enum class ExportFormat {
    Text,  // delimited text (or fixed-width columns)
    Excel, // Office Open XML workbook (.xlsx)
    Html,
    Xml,
    Sql,       // CREATE TABLE and INSERT statements for a "Relay10" table
    Clipboard, // tab-separated text on the clipboard, no file
    Pdf,       // a printed table
    DBase,     // dBase III table (.dbf)
    Rtf,       // RTF document; Word opens it as it is
    Sylk,
    Dif,
    Ldif,
    Paradox, // Paradox table (.db), as the older record system keeps its records
    Spss,    // SPSS data file (.sav)
};

enum class Charset {
    Ansi, // Windows-1252
    Utf8,
};

struct ExportSettings {
    ExportFormat format = ExportFormat::Text;
    QString fileName;
    QChar separator = QLatin1Char(',');
    bool fieldNames = true; // first line (or header row) holds the field names
    bool fixedWidth = false;
    Charset charset = Charset::Ansi;

    friend bool operator==(const ExportSettings&, const ExportSettings&) = default;
};

struct ExportFormatInfo {
    ExportFormat format;
    const char* name;      // shown in the set-up dialog and the wizard
    const char* extension; // with the dot; empty for the clipboard
};

// Every format offered, in the order the dialogs list them.
const QList<ExportFormatInfo>& exportFormats();
const ExportFormatInfo& formatInfo(ExportFormat format);
// `fileName` with its extension replaced by the format's (unchanged for the clipboard). An
// extension that already is the format's, in any case ("SMExport.TXT"), stays as it is.
QString withFormatExtension(const QString& fileName, ExportFormat format);

// Whether the character-set choice decides how text is stored, and Windows-1252 then loses
// what it cannot hold. HTML, XML and RTF write such letters as character references, and the
// workbook, PDF, LDIF, SPSS and the clipboard are Unicode whatever the setting.
bool charsetMatters(ExportFormat format);
// Paradox tables always hold Windows-1252 text: the older system reads nothing else.
bool ansiOnly(ExportFormat format);

// An export could not be written; reason() says why, for the user ("No space left on device").
using ExportError = suite::WriteError;

} // namespace records
