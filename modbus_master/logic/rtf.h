// A small Rich Text reader and writer for the poll configuration file: only the text matters
// (numbers on lines), so formatting is dropped on reading and written plainly.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace pollsim {

// Groups nested deeper than this make the document unreadable as Rich Text.
inline constexpr int MaxRtfDepth = 128;

// The text of a Rich Text document, paragraphs ended by '\n'; empty when `data` does not start
// as Rich Text or nests too deep. Reading is linear in the input and the text is never longer.
std::optional<QString> rtfToText(QByteArrayView data);

// `text` as a Rich Text document; every '\n' ends a paragraph.
QByteArray textToRtf(const QString& text);

} // namespace pollsim
