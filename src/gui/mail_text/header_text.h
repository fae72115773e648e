#pragma once
// Header texts shown decoded: the bytes as UTF-8 where they are that, else in
// the user's fallback charset (Latin-1 unless chosen), then MIME encoded words
// decoded, so a reader sees "Rechnung" and "Grüße" instead of
// "=?UTF-8?B?UmVjaG51bmc=?=" and replacement characters.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace gryndle {

// The bytes as UTF-8 when they are valid UTF-8, else in the fallback charset;
// a charset that is unknown or cannot take the bytes gives Latin-1.
QString HeaderText(const std::string& bytes, const QByteArray& fallbackCharset);

// HeaderText with every encoded word decoded, on one line: a control
// character or line break that a decoded word carries shows as a blank.
QString DecodedHeaderText(const std::string& bytes, const QByteArray& fallbackCharset);

// The fallback charsets offered, those this Qt can decode, Latin-1 first.
QStringList FallbackCharsets();

} // namespace gryndle
