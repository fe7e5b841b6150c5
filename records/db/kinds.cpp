// Checking values for their fields and turning them into their stored forms and back.
#include "relay_database.h"

#include "quoted_text.h"

#include <QStringView>

#include <cmath>

namespace records {

namespace {

// [+-]? (digits [. digits] | . digits) ([eE] [+-]? digits)?, digits being 0 to 9, and nothing
// else: no blank or line break anywhere, since the record download compares the stored text with
// what the relay sends. Written out, as every number of every record written passes here.
bool isDecimal(QStringView text)
{
    // i is the one read position shared by both lambdas; each advances it past what it accepts.
    qsizetype i = 0;
    // Consumes at most one sign, and none if the next character is not one.
    const auto sign = [&] {
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
    };
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        // Returns how many digits were consumed, so a caller can tell "none" from "some".
        return i - start;
    };
    sign();
    const qsizetype whole = digits();
    // A number needs digits on at least one side of the point: "5." and ".5" pass, "." and "+"
    // fail.
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (digits() == 0 && whole == 0)
            return false;
    } else if (whole == 0) {
        return false;
    }
    // An exponent needs at least one digit after its optional sign: "1e+5" passes, "1e" and "1e-"
    // fail.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        sign();
        if (digits() == 0)
            return false;
    }
    // Anything left over fails, so "1 " or "1,5" is refused.
    return i == text.size();
}

// Text leaves the switch through break and gets "text" after it, as does any value outside the
// four kinds.
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::DateTime:
        return "date and time";
    case Kind::Number:
        return "number";
    case Kind::Boolean:
        return "Boolean (True or False)";
    case Kind::Text:
        break;
    }
    return "text";
}

// The value is quoted in part: an import cell can be megabytes long.
[[noreturn]] void refuse(int field, const QString& value)
{
    // For example "C_RelayModel: 'abc' is not a valid number".
    throw RecordError(QStringLiteral("%1: '%2' is not a valid %3")
                          .arg(fieldName(field), suite::quoted(value),
                               QLatin1String(kindName(fieldKind(field)))));
}

} // namespace

QString stampText(const QDateTime& t)
{
    // Formatting by hand: a stamp is made for every record written and every stamp looked up.
    const QDate d = t.date();
    // Years outside 1 to 9999 do not fit the four digits below, so those and invalid times go
    // through Qt's own formatting.
    if (!t.isValid() || d.year() < 1 || d.year() > 9999)
        return t.toString(QLatin1String(StampFormat));
    const QTime c = t.time();
    // The template's separators stay in place; put only overwrites the digit positions.
    char text[] = "yyyy-MM-dd HH:mm:ss.zzz";
    // Writes exactly width digits from right to left, zero-padding: put(20, 7, 3) writes "007"
    // into the milliseconds.
    const auto put = [&text](int at, int value, int width) {
        for (int k = width - 1; k >= 0; --k, value /= 10)
            text[at + k] = char('0' + value % 10);
    };
    put(0, d.year(), 4);
    put(5, d.month(), 2);
    put(8, d.day(), 2);
    put(11, c.hour(), 2);
    put(14, c.minute(), 2);
    put(17, c.second(), 2);
    put(20, c.msec(), 3);
    // sizeof counts the terminating NUL, which is left out.
    return QString::fromLatin1(text, sizeof text - 1);
}

QDateTime parseStamp(const QString& text)
{
    // Tried in order and the first that parses wins; the shorter forms let imported stamps without
    // seconds or without a time still be read.
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm",        "yyyy-MM-dd"};
    // Blanks around an imported stamp would otherwise make every format fail.
    const QString t = text.trimmed();
    for (const char* f : formats) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // An invalid result, which toStorage refuses.
    return {};
}

QVariant toStorage(int field, const QVariant& value)
{
    // Null and empty text both store as null whatever the field's kind, so an empty import cell
    // never reaches the checks below.
    if (value.isNull())
        return {};
    const Kind kind = fieldKind(field);
    const int type = value.typeId();
    if (type == QMetaType::QString && value.toString().isEmpty())
        return {};

    switch (kind) {
    case Kind::Text:
        return value.toString();
    case Kind::DateTime: {
        // A bare date stands for the start of its day.
        QDateTime t = type == QMetaType::QDateTime ? value.toDateTime()
                      : type == QMetaType::QDate   ? value.toDate().startOfDay()
                                                   : parseStamp(value.toString());
        if (!t.isValid())
            refuse(field, value.toString());
        return stampText(t);
    }
    case Kind::Number: {
        // Doubles are written in the shortest form that reads back to the same value, e.g. 0.1 as
        // "0.1"; infinity and NaN are refused.
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d))
                refuse(field, value.toString());
            return QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        // Integer types need no check: their text form is always plain digits with an optional
        // minus.
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
            type == QMetaType::ULongLong)
            return value.toString();
        // Any other type is judged by its text and stored exactly as written, so "1.50" stays
        // "1.50".
        const QString text = value.toString();
        if (!isDecimal(text))
            refuse(field, text);
        return text;
    }
    case Kind::Boolean: {
        // Booleans are stored as 1 or 0; text must be True or False in any letter case, so "1" or
        // "yes" is refused.
        if (type == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        const QString text = value.toString();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return 1;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return 0;
        refuse(field, text);
    }
    }
    return {};
}

QString displayText(int field, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    // Any nonzero stored number reads as True.
    if (fieldKind(field) == Kind::Boolean)
        return stored.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    return stored.toString();
}

} // namespace records
