/*
 * Converts stored values to export texts and back: the time-stamp form, a strict check for decimal
 * numbers, and the column list of a relay record. It also gives ExportSource two non-virtual
 * helpers. One builds the name line from columns(), and the other feeds that line before the rows
 * of forEachRow.
 */
#include "export_source.h"

namespace records {

QString exportStampText(const QDateTime& t)
{
    return t.toString(QLatin1String(ExportStampFormat));
}

QDateTime parseExportStamp(const QString& text)
{
    // The export form read by hand: QDateTime::fromString costs more than a whole row.
    if (text.size() == 23 && text[4] == u'/' && text[7] == u'/' && text[10] == u' ' &&
        text[13] == u':' && text[16] == u':' && text[19] == u'.') {
        // Returns -1 on any non-digit. That makes the QDate or QTime below invalid and sends the
        // text on to the slower fallback.
        auto number = [&](int at, int digits) {
            int v = 0;
            for (int i = at; i < at + digits; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    QDateTime t = QDateTime::fromString(text, QLatin1String(ExportStampFormat));
    if (!t.isValid())
        t = QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return t;
}

std::optional<double> exportNumber(const QString& text)
{
    // Plain decimal text only ("-3", "0.50", "1e-5"): "inf", "nan" and hexadecimal never reach
    // a typed column.
    int i = 0;
    const int n = int(text.size());
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    // isDigit alone also accepts digits of other scripts; the test for < 128 keeps only 0 to 9.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++digits;
    }
    // At least one digit must stand before or after the point: ".5" and "5." pass, while "-" and
    // "." do not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left over rejects the text, as in "1.5x" or "12 ".
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QList<ExportColumn> recordColumns()
{
    QList<ExportColumn> list;
    list.reserve(FieldCount);
    for (int f = 0; f < FieldCount; ++f)
        list.push_back({fieldName(f), fieldKind(f)});
    return list;
}

QStringList ExportSource::columnNames() const
{
    QStringList names;
    for (const ExportColumn& c : columns())
        names << c.name;
    return names;
}

void ExportSource::forEachLine(bool withNames,
                               const std::function<void(const QStringList&, bool)>& visit) const
{
    if (withNames)
        visit(columnNames(), true);
    // This walk never stops early, because visit has no way to end it.
    forEachRow([&](const QStringList& values) {
        visit(values, false);
        return true;
    });
}

} // namespace records
