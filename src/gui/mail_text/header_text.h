#pragma once
// Header texts shown decoded: the bytes as UTF-8 where they are that, else in
// the charset the message declares, else in the user's fallback charset
// (Latin-1 unless chosen), then MIME encoded words decoded, so a reader sees
// "Rechnung", "Grüße" and "[광고]" instead of "=?UTF-8?B?UmVjaG51bmc=?=",
// replacement characters and "[±¤°í]". One decoding for every place a header
// value shows: the captions, the header pane, the details cells and Find.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace gryndle {

// The charsets that 8-bit header bytes which are not UTF-8 are read in, in turn.
struct THeaderCharsets {
    // The message's own (its Content-Type's, else its first text part's); empty when it declares none.
    QByteArray Declared;
    QByteArray Fallback = "ISO-8859-1";
};

// The bytes as UTF-8 when they are valid UTF-8, else in the first charset of
// charsets that is known, reads ASCII as ASCII and takes them, else in Latin-1. Bytes that end with
// the local cut mark were cut by the reader: a character the cut fell inside
// is left out and the text ends with "…".
QString HeaderText(const std::string& bytes, const THeaderCharsets& charsets);

// HeaderText with every encoded word decoded (DecodeEncodedWordsOnOneLine): a
// control character or line break that a decoded word carries shows as a blank.
QString DecodedHeaderText(const std::string& bytes, const THeaderCharsets& charsets);

// The fallback charsets offered, those this Qt can decode, Latin-1 first.
QStringList FallbackCharsets();

} // namespace gryndle
