/*
 * Decodes the relay's actual-data fields into scaled decimal text and derives the Actual page
 * values from them. Decode maps each field letter through a table to a member, a scale and an
 * offset, and stores offset + scale * byte via SetDecimal. The derived methods read those texts
 * back with IntOf, so they see whatever the last Decode left. CurrentAmps, BitsText and the
 * padding helpers are static and work only on the values passed in.
 */
#include "prosess.h"

#include "conversions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zkfront {

namespace {

// Counts decimal digits; m = 0 counts as one digit.
int digitCount(quint64 m) {
    int d = 1;
    while (m >= 10) {
        m /= 10;
        ++d;
    }
    return d;
}

quint64 pow10(int e) {
    quint64 r = 1;
    while (e-- > 0)
        r *= 10;
    return r;
}

} // namespace

void TzkProsess::Decode(char letter, char d1, char d2, char d3) {
    // Stored value = offset + scale * byte.
    struct Row {
        char letter;
        QString TzkProsess::*field;
        int scale;
        int offset;
    };
    // Example: 'A' with "030" stores 100 - 30 = 70. 'C' with "300" takes 300 mod 256 = 44 and
    // stores 4 * 44 = 176.
    static constexpr Row Rows[] = {
        {'A', &TzkProsess::ThermalCapRemaining_, -1, 100}, // the relay reports capacity used
        {'C', &TzkProsess::IRed_, 4, 0},
        {'D', &TzkProsess::IWhite_, 4, 0},
        {'E', &TzkProsess::IBlue_, 4, 0},
        {'F', &TzkProsess::MinLoadSetting_, 4, 0},
        {'H', &TzkProsess::VoltageRaw_, 1, 0},
        {'I', &TzkProsess::EarthLeakage_, 10, 0},
        {'L', &TzkProsess::TripFlags1_, 1, 0},
        {'M', &TzkProsess::TripFlags2_, 1, 0},
        {'R', &TzkProsess::Unbalance_, 1, 0},
        {'W', &TzkProsess::PTC3_, 20, 0},
        {'X', &TzkProsess::PTC2_, 20, 0},
        {'Y', &TzkProsess::PTC1_, 20, 0},
        {'a', &TzkProsess::AlarmFlags1_, 1, 0},
        {'b', &TzkProsess::AlarmFlags2_, 1, 0},
        {'c', &TzkProsess::DigitalInputs_, 1, 0},
        {'l', &TzkProsess::RelayStatus_, 1, 0},
        {'s', &TzkProsess::RelayModel_, 1, 0},
    };
    // Letters not in the table change nothing.
    for (const Row& row : Rows) {
        if (row.letter == letter) {
            SetDecimal(this->*row.field, row.offset + row.scale * TripletByte(d1, d2, d3));
            return;
        }
    }
}

QString TzkProsess::DigitalInputs() const {
    return BitsText(IntOf(DigitalInputs_));
}

QString TzkProsess::MaxPhaseCurrent() const {
    return QString::number(std::max({IntOf(IRed_), IntOf(IWhite_), IntOf(IBlue_)}));
}

QString TzkProsess::CalcTripTime(const QString& curveClassText) const {
    // Example: curve class "10" with 70 remaining gives 7.0, so "7". With 25 remaining it gives
    // 2.5, which rounds to the even "2".
    if (IntOf(MaxPhaseCurrent()) <= 100)
        return QString(NoTripMark);
    const double remaining = IntOf(ThermalCapRemaining_) / 100.0;
    const double x = IntOf(curveClassText) * remaining;
    // Halves go to the even neighbour (default rounding mode).
    return QString::number(static_cast<qint64>(std::nearbyint(x)));
}

QString TzkProsess::CurrentAmps(const QString& percent, const QString& maxLoad,
                                const QString& model) {
    // A 32-bit product; out-of-range texts wrap instead of overflowing.
    const qint32 p = static_cast<qint32>(static_cast<quint32>(IntOf(percent)) *
                                         static_cast<quint32>(IntOf(maxLoad)) *
                                         static_cast<quint32>(IntOf(model)));
    // Amperes are p / 10000; work on the exact integer in units of 0.1 mA so that rounding
    // is decimal (halves away from zero) and never depends on binary fractions.
    const bool negative = p < 0;
    // Negating in 64 bits turns the most negative 32-bit value positive without overflow.
    quint64 m = negative ? quint64(-qint64(p)) : quint64(p);

    int d = digitCount(m);
    // Rounds the magnitude to three significant digits, halves up: 123456 (12.3456 A) becomes
    // 123000.
    if (d > 3) { // three significant digits
        const quint64 unit = pow10(d - 3);
        m = (m + unit / 2) / unit * unit;
    }

    const QString point = QLocale().decimalPoint();
    const QString sign = negative && m != 0 ? QStringLiteral("-") : QString();
    // m is in units of 0.1 mA, so 1000 A is 10,000,000.
    if (m >= 1000 * 10000ULL) {
        // 1000 A and above: "1.02E3", mantissa without trailing zeros.
        d = digitCount(m);
        // Example: m = 10,200,000 has 8 digits, so q = 102, the mantissa is "1" and the decimals
        // are "02". The exponent is 8 - 1 - 4 = 3, giving "1.02E3".
        const quint64 q = m / pow10(d - 3);
        QString mantissa = QString::number(q / 100);
        QString decimals = QString::number(q % 100).rightJustified(2, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        if (!decimals.isEmpty())
            mantissa += point + decimals;
        return sign + mantissa + QLatin1Char('E') + QString::number(d - 1 - 4);
    }
    // Below 1000 A, rounds to hundredths of an ampere, halves up: 123000 gives 1230, so "12.30".
    const quint64 hundredths = (m + 50) / 100;
    return sign + QString::number(hundredths / 100) + point +
           QString::number(hundredths % 100).rightJustified(2, QLatin1Char('0'));
}

QString TzkProsess::BitsText(int value) {
    QString text;
    // Only bits 4..0 are read, so 0x13 gives "10011".
    for (int bit = 4; bit >= 0; --bit)
        text += (value >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

bool TzkProsess::AlarmWithoutTrip() const {
    // Masking bit 0 of the first alarm byte leaves out the in-service bit that CoolingCondition
    // reads.
    const bool alarm = (IntOf(AlarmFlags1_) & 0xFE) != 0 || IntOf(AlarmFlags2_) != 0;
    return alarm && IntOf(TripFlags1_) == 0 && IntOf(TripFlags2_) == 0;
}

bool TzkProsess::CoolingCondition() const {
    const bool inService = IntOf(AlarmFlags1_) & 1;
    const bool overCurrentTrip = IntOf(TripFlags1_) & 1;
    // Example: with the over-current trip bit set and the in-service bit clear, a remaining
    // capacity of 70 gives true and 71 gives false.
    return !inService && overCurrentTrip && IntOf(ThermalCapRemaining_) <= 70;
}

QString TzkProsess::DigitsToByte(char d1, char d2, char d3) {
    return QString::number(TripletByte(d1, d2, d3));
}

QString TzkProsess::PadTo3(const QString& text) {
    return zkfront::PadTo3(text);
}

QString TzkProsess::PadTo4(const QString& text) {
    return ZeroFill(text, 4);
}

} // namespace zkfront
