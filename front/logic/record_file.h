// One fixed-layout record over the start of a data file, as the password, profile and footer
// files of the data folder keep theirs.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace suite {
class CheckedFile;
}

namespace zkfront {

// Writes `record` over the first bytes of the file at `path` through the suite's checked
// writer, so the file is replaced only once all of it was written; a longer file keeps what
// follows the record. The file gets mode 0600, which stands in for the hidden attribute. A file
// that is there but may not be written (read-only) is refused and left as it is, as is a name
// that is no regular file. The folder is made when it is missing. Throws suite::WriteError.
void writeRecordOver(const QString& path, const QByteArray& record);
// The same, with the new file written but not committed: for files written together.
std::unique_ptr<suite::CheckedFile> recordOver(const QString& path, const QByteArray& record);

} // namespace zkfront
