/*
 * Decodes one settings byte per call into the matching protection field, which is kept as display
 * text. A table maps each letter to a member, a kind, a scale and an allowed range. The triplet's
 * byte is scaled, tested against that range and then written as decimal text, float text or a list
 * entry. Values out of range and unknown letters leave every field as it was. Static helpers turn
 * triplets and numbers into padded text and test option bits.
 */
#include "settings.h"

#include "conversions.h"

#include <QLocale>

#include <array>

namespace zkfront {

namespace {

// Indexed by the byte of field P, so byte 2 gives "380".
const std::array<const char*, 4> LineVoltageTexts{"0", "110", "380", "525"};
// Indexed by the byte of field Z, so byte 0 gives "Manual".
const std::array<const char*, 10> ResetDelayTexts{"Manual", "10sec", "5min", "10min", "20min",
                                                  "30min",  "45min", "1hr",  "3hr",   "6hr"};

// The delays are kept as 32-bit floats, so their texts show that float to 15 significant
// digits (21 x 0.05 reads "1.04999995231628"), with the user's decimal separator.
QString floatText(float value) {
    // QString::number always writes '.', which is why the separator is swapped afterwards.
    QString text = QString::number(static_cast<double>(value), 'g', 15);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

void TzkSettings::Decode(char letter, char d1, char d2, char d3) {
    enum class Kind {
        Integer, // scaled integer
        Delay,   // scaled and held as a 32-bit float; the range test applies to that float
        Code,    // index into a list of texts
    };
    struct Row {
        char letter;
        QString TzkSettings::*field;
        Kind kind;
        double scale;
        double low;
        double high;
    };
    static constexpr Row Rows[] = {
        {'B', &TzkSettings::MaxLoadSetting_, Kind::Integer, 1, 10, 100},
        {'F', &TzkSettings::MinLoadSetting_, Kind::Integer, 4, 20, 100},
        {'G', &TzkSettings::ThermalCurveClass_, Kind::Integer, 1, 5, 35},
        {'J', &TzkSettings::ELTripLevel_, Kind::Integer, 10, 50, 1000},
        {'K', &TzkSettings::ELTripDelay_, Kind::Delay, 50, 100, 1000},
        {'N', &TzkSettings::OptionBits1_, Kind::Integer, 1, 0, 255},
        {'O', &TzkSettings::OptionBits2_, Kind::Integer, 1, 0, 255},
        {'.', &TzkSettings::ExtOptionBits_, Kind::Integer, 1, 0, 255},
        {'P', &TzkSettings::LineVoltage_, Kind::Code, 1, 0, 3},
        {'Q', &TzkSettings::PTCTripDelay_, Kind::Delay, 0.05, 1, 10},
        {'S', &TzkSettings::UnbalTripLevel_, Kind::Integer, 1, 5, 50},
        {'T', &TzkSettings::UnbalTripDelay_, Kind::Delay, 0.05, 1, 10},
        {'U', &TzkSettings::PTCTripLevel_, Kind::Integer, 20, 100, 5100},
        {'V', &TzkSettings::MinLoadTripDelay_, Kind::Delay, 0.05, 1, 10},
        {'Z', &TzkSettings::MinLoadResetDelay_, Kind::Code, 1, 0, 9},
    };
    for (const Row& row : Rows) {
        if (row.letter != letter)
            continue;
        const int v = TripletByte(d1, d2, d3);
        QString& field = this->*row.field;
        switch (row.kind) {
        case Kind::Integer: {
            // With scale 4 on F, byte 10 gives 40 and is kept, while byte 30 gives 120 and is
            // dropped.
            const int value = v * static_cast<int>(row.scale);
            if (value >= row.low && value <= row.high)
                SetDecimal(field, value);
            break;
        }
        case Kind::Delay: {
            // With scale 0.05 on Q, byte 19 gives 0.95, which is below 1 and is dropped; byte 21
            // passes and is stored as its float text.
            const float value = static_cast<float>(v * row.scale);
            if (value >= row.low && value <= row.high)
                field = floatText(value);
            break;
        }
        case Kind::Code:
            // Only P and Z are of this kind. The byte is never negative, so the top bound alone
            // keeps the index inside its list; byte 10 on Z, for example, is dropped.
            if (v <= row.high)
                field = QLatin1String(letter == 'P' ? LineVoltageTexts[v] : ResetDelayTexts[v]);
            break;
        }
        // The first matching row ends the search, whether or not its value was kept.
        return;
    }
}

QString TzkSettings::DigitsToByte(char d1, char d2, char d3) {
    return QString::number(TripletByte(d1, d2, d3));
}

QString TzkSettings::PadTo2(const QString& text) {
    return ZeroFill(text, 2);
}

QString TzkSettings::PadTo3(const QString& text) {
    return zkfront::PadTo3(text);
}

QString TzkSettings::IntTo3ByteStr(int value) {
    return zkfront::IntTo3ByteStr(value);
}

bool TzkSettings::BitTest(const QString& text, int bit) {
    int value = 0;
    // Bits above 30 are refused because 1 << 31 does not fit a positive int. Text "5" with bit 2
    // gives true, and with bit 1 gives false.
    if (bit < 0 || bit > 30 || !ParseInt(text, value))
        return false;
    return (value & (1 << bit)) > 0;
}

} // namespace zkfront
