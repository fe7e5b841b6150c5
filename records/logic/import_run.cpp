#include "import_run.h"

#include "db/relay_database.h"

#include "clock.h"

#include <QLocale>

namespace records {

namespace {

// The values of one row for fields 1 to 96; throws RecordError for a stamp that is none.
QVariantList rowValues(const QStringList& columns)
{
    QVariantList values;
    values.reserve(PositionalFieldCount);
    for (int k = 0; k < PositionalFieldCount; ++k)
        values.append(columns.value(k));
    const QString text = values[0].toString();
    if (!text.isEmpty()) {
        // The stamp is stored as the wall-clock time it reads. Handing it over as a UTC
        // date-time keeps it exactly that and spares a time-zone look-up per record.
        const auto wall = readWallClock(text);
        // toStorage refuses the text with the message that names the field and the value.
        values[0] =
            wall ? QVariant(QDateTime(wall->first, wall->second, Qt::UTC)) : toStorage(0, text);
    }
    return values;
}

// Reads a run of 1 to `most` digits at `pos`; -1 when there is none.
int digits(QStringView t, qsizetype& pos, int most)
{
    int value = 0;
    int n = 0;
    while (pos < t.size() && n < most && t[pos].isDigit()) {
        value = value * 10 + t[pos].digitValue();
        ++pos;
        ++n;
    }
    return n ? value : -1;
}

// Year/month/day with "/" or "-", then optionally " " or "T" and hours:minutes, seconds and
// milliseconds (the export's form, ISO 8601 and the stored form). Anything else: nothing.
std::optional<std::pair<QDate, QTime>> readNumericStamp(QStringView t)
{
    qsizetype pos = 0;
    const auto separator = [&](std::initializer_list<char16_t> allowed) {
        if (pos >= t.size())
            return false;
        for (char16_t c : allowed)
            if (t[pos] == c) {
                ++pos;
                return true;
            }
        return false;
    };
    const qsizetype yearStart = pos;
    const int y = digits(t, pos, 4);
    if (pos - yearStart != 4 || !separator({u'/', u'-'}))
        return std::nullopt;
    const QChar dateSep = t[pos - 1];
    const int mo = digits(t, pos, 2);
    if (mo < 0 || pos >= t.size() || t[pos] != dateSep)
        return std::nullopt;
    ++pos;
    const int d = digits(t, pos, 2);
    const QDate date(y, mo, d);
    if (d < 0 || !date.isValid())
        return std::nullopt;
    if (pos == t.size())
        return std::make_pair(date, QTime(0, 0));
    if (!separator({u' ', u'T'}))
        return std::nullopt;
    const int h = digits(t, pos, 2);
    if (h < 0 || !separator({u':'}))
        return std::nullopt;
    const int mi = digits(t, pos, 2);
    int s = 0;
    int ms = 0;
    if (mi >= 0 && separator({u':'})) {
        s = digits(t, pos, 2);
        if (s >= 0 && separator({u'.'})) {
            const qsizetype msStart = pos;
            ms = digits(t, pos, 3);
            if (ms >= 0)
                for (qsizetype n = pos - msStart; n < 3; ++n)
                    ms *= 10;
        }
    }
    const QTime time(h, mi, s, ms);
    if (mi < 0 || s < 0 || ms < 0 || pos != t.size() || !time.isValid())
        return std::nullopt;
    return std::make_pair(date, time);
}

// Where a date-time format has its two-digit year "yy": its place among the format's numeric
// fields, and its offset in the format. Quoted text and month or day names are no numeric
// fields.
struct TwoDigitYear {
    int field;
    qsizetype at;
};
std::optional<TwoDigitYear> twoDigitYear(QStringView format)
{
    int field = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            i = format.indexOf(u'\'', i + 1);
            if (i < 0)
                return std::nullopt;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        const qsizetype n = j - i;
        if (c == u'y') {
            if (n == 2)
                return TwoDigitYear{field, i};
            ++field;
        } else if (QStringView(u"dMhHmsz").contains(c) && !((c == u'd' || c == u'M') && n > 2)) {
            ++field;
        }
        i = j;
    }
    return std::nullopt;
}

// `text` with the two digits of numeric field `field` written as the year of that ending that
// lies within 50 years of today (the earlier one when both do); `text` itself when that field
// is not two digits long. Qt would read them as 1900 to 1999, and so refuse 29.02.00 as well.
QString withFullYear(const QString& text, int field)
{
    int k = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j].isDigit())
            ++j;
        if (k++ == field) {
            if (j - i != 2)
                break;
            const int today = suite::Clock::now().date().year();
            int year = today - today % 100 + QStringView(text).mid(i, 2).toInt();
            if (year > today + 49)
                year -= 100;
            else if (year < today - 50)
                year += 100;
            return text.left(i) + QString::number(year) + text.mid(j);
        }
        i = j;
    }
    return text;
}

// The locale's short date and time format, or its short date format alone. A format with a
// two-digit year takes the year in two digits or in four.
std::optional<std::pair<QDate, QTime>> readShortFormat(const QString& text, const QLocale& locale)
{
    for (const bool withTime : {true, false}) {
        QString format = withTime ? locale.dateTimeFormat(QLocale::ShortFormat)
                                  : locale.dateFormat(QLocale::ShortFormat);
        QString input = text;
        if (const auto year = twoDigitYear(format)) {
            input = withFullYear(text, year->field);
            format.replace(year->at, 2, QStringLiteral("yyyy"));
        }
        const QDateTime t = withTime ? locale.toDateTime(input, format)
                                     : QDateTime(locale.toDate(input, format), QTime(0, 0));
        if (t.isValid())
            return std::make_pair(t.date(), t.time());
    }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<QDate, QTime>> readWallClock(const QString& input, const QLocale& locale)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto numeric = readNumericStamp(text))
        return numeric;
    // Twelve-hour clock, ISO 8601 with a zone, and the system's own short format.
    static const char* const formats[] = {"yyyy/M/d h:m:s AP", "yyyy/M/d h:m AP"};
    QDateTime t;
    for (const char* f : formats) {
        t = QDateTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return std::make_pair(t.date(), t.time());
    }
    t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (t.isValid())
        return std::make_pair(t.date(), t.time());
    return readShortFormat(text, locale);
}

int importTotal(const CsvDocument& doc, bool headingLine)
{
    return std::max(0, doc.rowCount() - (headingLine ? 1 : 0));
}

int importProgress(int r, int rows)
{
    if (rows < 2)
        return 100;
    const qint64 num = qint64(r) * 100;
    const qint64 den = rows - 1;
    qint64 q = num / den;
    const qint64 twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        ++q;
    return int(q);
}

QDateTime parseImportDateTime(const QString& input, const QLocale& locale)
{
    const auto wall = readWallClock(input, locale);
    return wall ? QDateTime(wall->first, wall->second) : QDateTime();
}

ImportOutcome importRecords(RelayDatabase& db, const CsvDocument& doc, const ImportOptions& options,
                            const ImportProgressFn& progress)
{
    ImportOutcome outcome;
    const int first = options.headingLine ? 1 : 0;
    const int rows = doc.rowCount();
    int row = -1; // the row being stored; none while the transaction begins or commits
    try {
        RelayDatabase::Transaction transaction(db);
        for (row = first; row < rows; ++row) {
            QVariantList values = rowValues(doc.fields(row));
            const qint64 rowid = options.overwrite && values[0].typeId() == QMetaType::QDateTime
                                     ? db.rowidOfStamp(values[0].toDateTime())
                                     : -1;
            if (rowid >= 0) {
                QList<QPair<int, QVariant>> changes;
                changes.reserve(PositionalFieldCount);
                for (int k = 0; k < PositionalFieldCount; ++k)
                    changes.append({k, values[k]});
                db.update(rowid, changes);
                ++outcome.replaced;
            } else {
                db.insert(values);
                ++outcome.added;
            }
            if (progress)
                progress(row - first + 1, importProgress(row, rows));
        }
        transaction.commit();
    } catch (const RecordError& e) {
        outcome.ok = false;
        outcome.error =
            row >= first && row < rows
                ? QStringLiteral("Line %1: %2").arg(doc.lineNumber(row)).arg(e.message())
                : e.message();
        outcome.added = outcome.replaced = 0;
    }
    return outcome;
}

} // namespace records
