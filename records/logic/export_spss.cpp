// SPSS data file (.sav) through libreadstat. Numbers become numeric variables with as many
// decimals as the column's values have, the time stamp an SPSS date-time, Booleans and texts
// string variables ("True"/"False"). SPSS files record their character set; ours is UTF-8.
#include "export_writers.h"

#include <QDate>

#include <readstat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace records {

namespace {

// Frees the readstat writer on every way out of writeSpss, including the ExportError thrown at its
// end.
struct WriterFree {
    void operator()(readstat_writer_t* w) const { readstat_writer_free(w); }
};

// Passed to readstat as the context of every writeBytes call. error keeps the first failure the
// device reported.
struct Sink {
    QIODevice* device;
    QString error;
};

ssize_t writeBytes(const void* data, size_t len, void* ctx)
{
    auto* sink = static_cast<Sink*>(ctx);
    const qint64 n = sink->device->write(static_cast<const char*>(data), qint64(len));
    // A short write records the device's reason once and returns -1, so the readstat call that
    // asked for the write fails.
    if (n != qint64(len)) {
        if (sink->error.isEmpty())
            sink->error = sink->device->errorString();
        return -1;
    }
    return ssize_t(n);
}

// SPSS counts date-times in seconds from the start of 14 October 1582.
double spssSeconds(const QDateTime& t)
{
    static const qint64 epoch = QDate(1582, 10, 14).toJulianDay();
    // Counts whole days since the epoch times 86,400, then adds the seconds of the day: one day
    // and 1.5 s after the epoch gives 86,401.5.
    return double(t.date().toJulianDay() - epoch) * 86400.0 +
           t.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace

// Walks the source twice: first to size and type each column, then to write. Both walks must give
// the same rows, because the row count from the first walk is declared before writing.
void writeSpss(const ExportSource& source, const ExportSettings&, QIODevice& device)
{
    const QList<ExportColumn>& columns = source.columns();
    std::vector<int> width(columns.size(), 1), whole(columns.size(), 1),
        decimals(columns.size(), 0);
    std::vector<bool> numeric(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c)
        numeric[c] = columns[c].kind == Kind::Number || columns[c].kind == Kind::DateTime;
    long rows = 0;
    source.forEachRow([&](const QStringList& values) {
        ++rows;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // at requires every row to hold a value for each column.
            const QString& v = values.at(c);
            // For "-12.345" the dot is at index 3, so d = 3 and whole = 7 - 4 = 3, with the sign
            // counted as a place.
            if (columns[c].kind == Kind::Number && !v.isEmpty() && exportNumber(v)) {
                const qsizetype dot = v.indexOf(u'.');
                const int d = dot < 0 ? 0 : int(v.size() - dot - 1);
                decimals[c] = std::max(decimals[c], d);
                whole[c] = std::max(whole[c], int(v.size()) - (d ? d + 1 : 0));
            } else if (columns[c].kind == Kind::DateTime && !v.isEmpty() &&
                       !parseExportStamp(v).isValid()) {
                numeric[c] = false; // a stamp that is no date-time keeps its text
            } else if (columns[c].kind == Kind::Number && !v.isEmpty()) {
                // A number column holding any text that is not a plain decimal becomes a string
                // variable.
                numeric[c] = false;
            }
            // Width is counted in UTF-8 bytes for every kind, but only string variables use it.
            width[c] = std::max(width[c], int(v.toUtf8().size()));
        }
        return true;
    });

    Sink sink{&device, {}};
    std::unique_ptr<readstat_writer_t, WriterFree> writer(readstat_writer_init());
    readstat_set_data_writer(writer.get(), writeBytes);
    readstat_writer_set_file_label(writer.get(), "Relay10");
    std::vector<readstat_variable_t*> vars(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QByteArray name = columns[c].name.toUtf8();
        if (numeric[c]) {
            vars[c] =
                readstat_add_variable(writer.get(), name.constData(), READSTAT_TYPE_DOUBLE, 0);
            if (columns[c].kind == Kind::DateTime) {
                readstat_variable_set_format(vars[c], "DATETIME23.3");
            } else {
                // For the "-12.345" column, 3 + 3 + 1 = 7 is raised to 8, giving F8.3. The width
                // stays between 8 and 40, and the decimals stay at most 16.
                const int w = std::min(40, std::max(8, whole[c] + decimals[c] + 1));
                const QByteArray f =
                    QStringLiteral("F%1.%2").arg(w).arg(std::min(decimals[c], 16)).toLatin1();
                readstat_variable_set_format(vars[c], f.constData());
            }
        } else {
            vars[c] = readstat_add_variable(writer.get(), name.constData(), READSTAT_TYPE_STRING,
                                            size_t(std::min(width[c], 32767)));
        }
    }
    readstat_error_t e = readstat_begin_writing_sav(writer.get(), &sink, rows);
    source.forEachRow([&](const QStringList& values) {
        // After the first failure the walk stops instead of going on.
        if (e != READSTAT_OK)
            return false;
        e = readstat_begin_row(writer.get());
        for (qsizetype c = 0; c < columns.size() && e == READSTAT_OK; ++c) {
            const QString& v = values.at(c);
            if (v.isEmpty()) {
                e = readstat_insert_missing_value(writer.get(), vars[c]);
            } else if (!numeric[c]) {
                e = readstat_insert_string_value(writer.get(), vars[c],
                                                 v.toUtf8().left(32767).constData());
            } else if (columns[c].kind == Kind::DateTime) {
                // The column stayed numeric only if every non-empty stamp parsed in the first
                // walk, so this parse works on the same rows.
                e = readstat_insert_double_value(writer.get(), vars[c],
                                                 spssSeconds(parseExportStamp(v)));
            } else {
                e = readstat_insert_double_value(writer.get(), vars[c],
                                                 exportNumber(v).value_or(0));
            }
        }
        if (e == READSTAT_OK)
            e = readstat_end_row(writer.get());
        return e == READSTAT_OK;
    });
    if (e == READSTAT_OK)
        e = readstat_end_writing(writer.get());
    // The device's own reason is preferred over readstat's message when writeBytes recorded one.
    if (e != READSTAT_OK)
        throw ExportError(sink.error.isEmpty() ? QString::fromUtf8(readstat_error_message(e))
                                               : sink.error);
}

} // namespace records
