/*
 * Decodes the counter, fault-record and start-up fields of the relay line and renders them as
 * texts. The decoders read triplets of digit characters through at(), which yields '\0' past the
 * end. A short field therefore gives ill-formed triplets (-1) rather than reads beyond the data.
 * Flags and counters are two bytes joined high byte first. Dates and times are BCD and pass
 * through decodeDateTime's limits. The text methods all go through Record(n), which maps an n
 * outside 1..4 to one shared empty record.
 */
#include "faults.h"

#include "conversions.h"

#include <QLocale>

namespace zkfront {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Character i of a field, '\0' past its end.
char at(QByteArrayView d, qsizetype i) {
    return i < d.size() ? d[i] : '\0';
}

int digitsAt(QByteArrayView d, qsizetype i) {
    return TzkFaults::DigitsToInt(at(d, i), at(d, i + 1), at(d, i + 2));
}

// Date and time bytes (BCD) from offset i: year, month, day, hour, minute. Each replaces
// its field only when well formed and below its limit.
template <typename T> void decodeDateTime(QByteArrayView d, qsizetype i, T& target) {
    // The pointer table lets one loop fill both FaultRecord and DateStamp, since they share member
    // names. Limits are exclusive, so a month of 13 or a minute of 60 keeps the old value.
    int* const fields[] = {&target.Year, &target.Month, &target.Day, &target.Hour, &target.Minute};
    const int limits[] = {100, 13, 32, 24, 60};
    for (int k = 0; k < 5; ++k, i += 3) {
        // Example: "035" is 35, which is 0x23, so it reads as 23. An ill-formed triplet gives -1
        // and fails x >= 0.
        const int x = TzkFaults::BcdDigitsToInt(at(d, i), at(d, i + 1), at(d, i + 2));
        if (x >= 0 && x < limits[k])
            *fields[k] = x;
    }
}

QString digits(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Applies a QDate-style pattern to raw numbers, so that dates the calendar would refuse
// (31 February, or all zeros) still read as recorded.
QString formatDate(const QString& format, int year, int month, int day) {
    // Walks the pattern one run of equal letters at a time. A doubled quote outputs one quote, and
    // a single quote toggles literal mode. Runs of y, M or d outside quotes are replaced, and
    // every other character is copied singly.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\'')) {
                out += c;
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (quoted || (c != QLatin1Char('y') && c != QLatin1Char('M') && c != QLatin1Char('d'))) {
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('y')) {
            // A run of three y consumes two. The leftover single y is copied as the letter itself,
            // so "yyy" with year 2024 gives "24y".
            const qsizetype n = run >= 4 ? 4 : (run >= 2 ? 2 : run);
            out += n == 4 ? digits(year, 4) : (n == 2 ? digits(year % 100, 2) : QString(c));
            i += n;
        } else {
            const int value = c == QLatin1Char('M') ? month : day;
            // Runs longer than two are taken two at a time, so "MMM" with month 3 gives "033".
            const qsizetype n = run >= 2 ? 2 : 1;
            out += n == 2 ? digits(value, 2) : QString::number(value);
            i += n;
        }
    }
    return out;
}

QString dateText(const QString& format, int year, int month, int day) {
    // The year is two digits offset by 2000. A zero month or day zeroes all three fields, so the
    // default pattern reads "0000/00/00".
    if (month == 0 || day == 0)
        return formatDate(format, 0, 0, 0);
    return formatDate(format, 2000 + year, month, day);
}

// The separator between hours and minutes in the locale's short time format.
QString timeSeparator() {
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Takes the character after the first h/H run when it is neither a letter nor a quote. A
    // format "HH.mm" gives "."; every other case falls back to ':'.
    qsizetype i = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (i < 0)
        return QStringLiteral(":");
    while (i < format.size() && format[i].toLower() == QLatin1Char('h'))
        ++i;
    if (i < format.size() && !format[i].isLetter() && format[i] != QLatin1Char('\''))
        return QString(format[i]);
    return QStringLiteral(":");
}

QString timeText(int hour, int minute) {
    if (hour > 23 || minute >= 60)
        return QStringLiteral("00:00");
    // Example: hour 0 gives "12 AM", 12 gives "12 PM" and 13 gives "01 PM".
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return digits(hour12, 2) + timeSeparator() + digits(minute, 2) +
           (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

const FaultRecord NoRecord{};

} // namespace

void TzkFaults::DecodeCounter(char letter, QByteArrayView d) {
    int* counter = nullptr;
    switch (letter) {
    case 'e':
        counter = &RunHours_;
        break;
    case 'f':
        counter = &TripFaults_;
        break;
    case 'g':
        counter = &StartUps_;
        break;
    default:
        return;
    }
    const int hi = digitsAt(d, 0);
    // Example: "001" and "044" give 1 * 256 + 44 = 300. A half that is -1 counts as 0.
    const int lo = digitsAt(d, 3);
    *counter = (hi < 0 ? 0 : hi) * 256 + (lo < 0 ? 0 : lo);
}

void TzkFaults::DecodeFaultRecord(char letter, QByteArrayView d) {
    if (letter < 'h' || letter > 'k')
        return;
    // Letters 'h'..'k' select Records_[0]..Records_[3].
    FaultRecord& record = Records_[letter - 'h'];
    const int hi = digitsAt(d, 0);
    // Flags need both halves well formed. The date and time from offset 6 are decoded in either
    // case.
    if (hi >= 0) {
        const int lo = digitsAt(d, 3);
        if (lo >= 0)
            record.Flags = hi * 256 + lo;
    }
    decodeDateTime(d, 6, record);
}

void TzkFaults::DecodeStartUp(char /*letter*/, QByteArrayView d) {
    decodeDateTime(d, 0, StartUpStamp_);
}

const FaultRecord& TzkFaults::Record(int n) const {
    return n >= 1 && n <= 4 ? Records_[n - 1] : NoRecord;
}

QString TzkFaults::FaultText(int n) const {
    const int flags = Record(n).Flags;
    // Bit 12 is tested first so it wins over any lower bit. Otherwise the scan runs upward over
    // bits 0..14, so bit 15 is never named.
    if (flags & (1 << 12))
        return FaultNames[12];
    for (int bit = 0; bit < 15; ++bit) {
        if (flags & (1 << bit))
            return FaultNames[bit];
    }
    return QString();
}

void TzkFaults::FaultList(int n, QStringList& lines) const {
    // Bit 12 comes first, then 14 and 13, then 11 down to 0.
    static constexpr int Order[] = {12, 14, 13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const int flags = Record(n).Flags;
    lines.clear();
    lines << QString::number(n);
    for (int bit : Order) {
        if (flags & (1 << bit))
            lines << FaultNames[bit];
    }
}

QString TzkFaults::FaultDate(int n, const QString& format) const {
    const FaultRecord& r = Record(n);
    return dateText(format, r.Year, r.Month, r.Day);
}

QString TzkFaults::FaultTime(int n) const {
    const FaultRecord& r = Record(n);
    return timeText(r.Hour, r.Minute);
}

QString TzkFaults::StartUpDate(const QString& format) const {
    return dateText(format, StartUpStamp_.Year, StartUpStamp_.Month, StartUpStamp_.Day);
}

QString TzkFaults::StartUpTime() const {
    return timeText(StartUpStamp_.Hour, StartUpStamp_.Minute);
}

QString TzkFaults::CounterTo6Digits(const QString& text) {
    int x = 0;
    if (!ParseInt(text, x))
        x = 0;
    // The unsigned shift gives the high byte; for 300 the high byte is 1 and the low byte is 44,
    // giving "001044".
    const quint32 high = static_cast<quint32>(x) >> 8;
    return PadTo3(QString::number(high)) + PadTo3(QString::number(x % 256));
}

QString TzkFaults::PadTo3(const QString& text) {
    return zkfront::PadTo3(text);
}

int TzkFaults::DigitsToInt(char d1, char d2, char d3) {
    if (!isDigit(d1) || !isDigit(d2) || !isDigit(d3))
        return -1;
    return (d1 - '0') * 100 + (d2 - '0') * 10 + (d3 - '0');
}

int TzkFaults::BcdDigitsToInt(char d1, char d2, char d3) {
    const int n = DigitsToInt(d1, d2, d3);
    // Each triplet is read as hex nibbles: tens = n / 16 and units = n % 16, with no check that
    // the unit is below 10.
    return n < 0 ? -1 : (n / 16) * 10 + n % 16;
}

} // namespace zkfront
