// Runs one export: the writer of the chosen format on the whole source. A file is written under
// a temporary name beside the target and renamed over it only when complete, so a failed export
// leaves no half-written file (and an older file of that name stays as it was).
#pragma once

#include "export_format.h"
#include "export_source.h"

#include <optional>

namespace records {

// Throws ExportError with the reason when the export fails.
void runExport(const ExportSource& source, const ExportSettings& settings);

// The first record holding text that Windows-1252 cannot hold, when the settings would store it
// in that character set: its 0-based row and its values.
struct CharsetProblem {
    int row = -1;
    QStringList values;
};
std::optional<CharsetProblem> firstCharsetProblem(const ExportSource& source,
                                                  const ExportSettings& settings);

} // namespace records
