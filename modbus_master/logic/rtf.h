// A small Rich Text reader and writer for the poll configuration file: only the text matters
// (numbers on lines), so formatting is dropped on reading and written plainly.
#pragma once

#include "int_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace pollsim {

// Groups nested deeper than this make the document unreadable as Rich Text.
inline constexpr int MaxRtfDepth = 128;

// A document that starts as Rich Text but cannot be read; text() says why, as a clause that
// names the line where it can ("line 4 has a \' escape without two hex digits").
class RtfBroken : public Refusal {
public:
    using Refusal::Refusal;
};

// The text of a Rich Text document, paragraphs ended by '\n'; empty when `data` does not start
// as Rich Text. Throws RtfBroken when it nests too deep or a \' escape lacks its two hex digits
// (reading on would take the digit for text: "4\'4" is no 44). Reading is linear in the input
// and the text is never longer.
std::optional<QString> rtfToText(QByteArrayView data);

// `text` as a Rich Text document; every '\n' ends a paragraph.
QByteArray textToRtf(const QString& text);

} // namespace pollsim
