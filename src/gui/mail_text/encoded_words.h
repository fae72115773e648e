#pragma once
// Header texts in the MIME encoded-word form (=?charset?Q?...?= and
// =?charset?B?...?=), decoded for reading beside the header as written.

#include <QString>

namespace gryndle {

// The text with every well-formed encoded word replaced by its decoded text.
// Blanks between two encoded words are dropped, and the bytes of adjacent words
// in one charset are decoded together, so a character split over two words
// stays whole (or each word alone, where a stateful charset's words each
// stand whole). A word that is malformed, names a charset Qt does not know, or
// holds bytes that are invalid in its charset stays as written.
QString DecodeEncodedWords(const QString& text);

// DecodeEncodedWords, where the control characters and line breaks that a
// decoded word carries show as blanks: the header line stays the one line it
// was written as. What stands in the text as written is left to the one-line rule of the display.
QString DecodeEncodedWordsOnOneLine(const QString& text);

} // namespace gryndle
