#pragma once
// Bytes of mail decoded in a charset the mail names (an encoded word's, the
// message's Content-Type's, the user's fallback), strictly: bytes the charset
// cannot take give no text rather than a guess.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace gryndle {

// The bytes in the charset; none when the charset is unknown here or the bytes
// are not sound in it, a character cut off at their end included.
std::optional<QString> DecodeInCharset(const QByteArray& charset, QByteArrayView bytes);

} // namespace gryndle
