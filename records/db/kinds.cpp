// Checking values for their fields and turning them into their stored forms and back.
#include "relay_database.h"

#include <QRegularExpression>

#include <cmath>

namespace records {

namespace {

bool isDecimal(const QString& text)
{
    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    return decimal.match(text).hasMatch();
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::DateTime: return "date and time";
    case Kind::Number: return "number";
    case Kind::Boolean: return "Boolean (True or False)";
    case Kind::Text: break;
    }
    return "text";
}

[[noreturn]] void refuse(int field, const QString& value)
{
    throw RecordError(QStringLiteral("%1: '%2' is not a valid %3")
                          .arg(fieldName(field), value,
                               QLatin1String(kindName(fieldKind(field)))));
}

} // namespace

QDateTime parseStamp(const QString& text)
{
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm", "yyyy-MM-dd"};
    const QString t = text.trimmed();
    for (const char* f : formats) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QVariant toStorage(int field, const QVariant& value)
{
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
        QDateTime t = type == QMetaType::QDateTime ? value.toDateTime()
                      : type == QMetaType::QDate   ? value.toDate().startOfDay()
                                                   : parseStamp(value.toString());
        if (!t.isValid())
            refuse(field, value.toString());
        return stampText(t);
    }
    case Kind::Number: {
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d))
                refuse(field, value.toString());
            return QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
            type == QMetaType::ULongLong)
            return value.toString();
        const QString text = value.toString();
        if (!isDecimal(text))
            refuse(field, text);
        return text;
    }
    case Kind::Boolean: {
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
    if (fieldKind(field) == Kind::Boolean)
        return stored.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    return stored.toString();
}

} // namespace records
