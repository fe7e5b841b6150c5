// Reading delimited text files for the CSV import: the field rule, the text decoding and the
// loaded file as a list of records whose fields are cut out when asked for.
//
// Field rule (one delimiter character: comma, semicolon or TAB):
//   - A field that starts with a double quote is enclosed: the enclosing quotes are removed, ""
//     inside stands for one quote, and delimiters and line breaks inside are part of the field.
//     What follows the closing quote up to the next delimiter is kept as it stands.
//     A quote that is never closed leaves the field as it stands, up to the end of its line.
//   - Any other field runs to the next delimiter outside quotes; its quote characters are kept
//     and each one switches the quote state, so "12, 3" in the middle of a field stays whole.
//   - Consecutive delimiters give empty fields; blanks stay part of the field.
//   - A delimiter that ends the line adds no empty field after it (two at the end add one).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace records {

// Cuts the next field out of `s`, starting at the 1-based position `i`, at the first character
// of `delimiters` outside quotes. Afterwards `i` is the position after that delimiter, or 0 when
// the field ran to the end. `i` outside 1..length, or no delimiters, give an empty field and 0.
QString NextDelimitedToken(const QString& s, const QString& delimiters, int& i);

// All fields of one line by the rules above (an empty line gives one empty field).
QStringList splitDelimitedLine(const QString& line, QChar delimiter);

// The text of an import file: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is
// dropped), otherwise Windows-1252, the code page spreadsheets save "CSV" in.
QString decodeImportText(const QByteArray& bytes);

// A loaded import file. Blank lines (empty or only blanks) are left out; a record whose enclosed
// field holds line breaks spans several lines of the file and counts as one row.
class CsvDocument {
public:
    // Replaces everything with the records of `text`.
    void load(QString text, QChar delimiter);
    void clear();

    int rowCount() const { return int(rows_.size()); }
    // The number of fields of the row with the most fields.
    int columnCount() const { return columns_; }
    QChar delimiter() const { return delimiter_; }
    // The 1-based line of the file on which the row starts.
    int lineNumber(int row) const { return rows_[size_t(row)].line; }
    // The fields of a row. The last row asked for is kept, so reading a row cell by cell
    // cuts it only once.
    const QStringList& fields(int row) const;
    QString field(int row, int column) const { return fields(row).value(column); }

private:
    struct Row {
        qsizetype start;
        qsizetype length;
        int line;
        bool lineOnly; // a quote opened here is never closed: the record is its first line
    };
    QString text_;
    QChar delimiter_ = u',';
    std::vector<Row> rows_;
    int columns_ = 0;
    mutable int cachedRow_ = -1;
    mutable QStringList cached_;
};

} // namespace records
