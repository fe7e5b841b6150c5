// The rows an import reads: a table of named columns whose rows stand in the order they are to
// be copied. The older Paradox table (source_table.h) is the one the program uses.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace recmigrate {

// The source could not be opened or one of its values cannot be read. The message is for the
// user.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

class SourceRows {
public:
    virtual ~SourceRows() = default;

    virtual int rowCount() const = 0;
    // Column of a field; names are compared without regard to letter case.
    virtual std::optional<int> column(const QString& name) const = 0;
    // The value of one field in the kinds of the record table: a null QVariant when the field is
    // empty, a QDateTime for dates and time stamps, otherwise text (numbers as decimal text,
    // logicals as "True"/"False"). Throws SourceError when the value cannot be read.
    virtual QVariant value(int row, int column) const = 0;
};

} // namespace recmigrate
