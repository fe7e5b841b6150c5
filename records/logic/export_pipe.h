// Reading and writing side by side: the records are read on the calling thread (the database
// connection belongs to it) while a worker thread turns them into bytes and writes the file.
// For writers that walk the rows once; the quick export to delimited text is one.
#pragma once

#include "export_format.h"
#include "export_source.h"

#include <QIODevice>

namespace records {

// Whether `settings` choose a writer that walks the rows once and may run on another thread.
bool writesInOnePass(const ExportSettings& settings);

// Runs `writer` on a worker thread over the rows of `source`, which are read here. Throws what
// either side threw (the reading side's failure first).
void writePipelined(const ExportSource& source, const ExportSettings& settings, QIODevice& out,
                    void (*writer)(const ExportSource&, const ExportSettings&, QIODevice&));

} // namespace records
