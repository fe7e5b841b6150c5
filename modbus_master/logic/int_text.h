// Whole numbers typed into fields. A text that is no whole number raises ConversionError with the
// framework's "'%s' is not a valid integer value"; the handler that asked stops there and the
// window shows the text. A Refusal carries any other reason a command is not carried out.
#pragma once

#include "quoted_text.h"

#include <QString>

#include <stdexcept>

namespace pollsim {

class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

using suite::quoted;

class ConversionError : public Refusal {
public:
    explicit ConversionError(const QString& typed)
        : Refusal(QStringLiteral("'%1' is not a valid integer value").arg(quoted(typed)))
    {
    }
};

// Plain decimal conversion: surrounding blanks are allowed, nothing else (Qt's conversion would
// stop at a NUL and take "3<NUL>4" for 3).
inline int toInt(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || text.contains(QChar(0)))
        throw ConversionError(text);
    return v;
}

// The number in `text`, or 0 when it is none (the count fields' change handlers).
inline int toIntOr0(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// A Modbus request carries at least one value (quantities start at 1): a count below that is
// refused before anything goes on the line.
inline void checkRequestCount(int count)
{
    if (count < 1)
        throw Refusal(
            QStringLiteral("Count %1 is below 1: a Modbus request carries at least one value.")
                .arg(count));
}

// A value that travels as one 16-bit register or address: either spelling of the bits
// (-32768 to 65535) is taken; anything wider is refused rather than cut to 16 bits.
inline int toWord(const QString& text)
{
    const int v = toInt(text);
    if (v < -32768 || v > 65535)
        throw Refusal(QStringLiteral("%1 does not fit in 16 bits (-32768 to 65535)").arg(v));
    return v;
}

} // namespace pollsim
