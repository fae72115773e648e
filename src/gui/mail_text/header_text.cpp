#include "gui/mail_text/header_text.h"

#include "gui/mail_text/charset_text.h"
#include "gui/mail_text/encoded_words.h"
#include "gui/platform/local_text.h"

#include <QHash>
#include <QStringDecoder>

#include <optional>

namespace gryndle {

namespace {

// A cut text may end inside a character of up to four bytes: the rest of it is left out.
constexpr qsizetype CutCharacterBytes = 3;

// The bytes at the end that begin a UTF-8 sequence without finishing it.
qsizetype UnfinishedUtf8(QByteArrayView bytes) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(CutCharacterBytes, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

std::optional<QString> DecodedPart(const QByteArray& charset, QByteArrayView bytes, bool cut) {
    // UTF-8 tells where its characters begin; other charsets are tried a byte at a time.
    const bool utf8 = charset.compare("UTF-8", Qt::CaseInsensitive) == 0;
    const qsizetype droppable = !cut   ? 0
                                : utf8 ? UnfinishedUtf8(bytes)
                                       : std::min(CutCharacterBytes, bytes.size());
    for (qsizetype dropped = 0; dropped <= droppable; ++dropped) {
        if (std::optional<QString> text = DecodeInCharset(charset, bytes.first(bytes.size() - dropped)))
            return text;
    }
    return std::nullopt;
}

// Whether the charset reads ASCII as ASCII. A header is ASCII with some 8-bit
// bytes; a charset a message names that is not (UTF-16, UTF-7, EBCDIC) would
// make every letter of it another.
bool AsciiCompatible(const QByteArray& charset) {
    static QHash<QByteArray, bool> known;
    const QByteArray key = charset.toLower();
    if (auto found = known.constFind(key); found != known.constEnd())
        return *found;
    QByteArray ascii;
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    ascii += "\t\r\n";
    const std::optional<QString> decoded = DecodeInCharset(charset, ascii);
    const bool compatible = decoded && *decoded == QLatin1String(ascii);
    // Names come from outsiders: the cache keeps no more than a few dozen.
    if (known.size() < 64)
        known.insert(key, compatible);
    return compatible;
}

} // namespace

QString HeaderText(const std::string& bytes, const THeaderCharsets& charsets) {
    static const std::string cutMark = LocalCutMark();
    QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const bool cut = bytes.size() > cutMark.size() && bytes.ends_with(cutMark);
    if (cut)
        view.chop(static_cast<qsizetype>(cutMark.size()));
    const QString ending = cut ? QString(QChar(0x2026)) : QString();
    for (const QByteArray& charset : {QByteArray("UTF-8"), charsets.Declared, charsets.Fallback}) {
        if (charset.isEmpty() || !AsciiCompatible(charset))
            continue;
        if (std::optional<QString> text = DecodedPart(charset, view, cut))
            return *text + ending;
    }
    return QString::fromLatin1(view) + ending;
}

QString DecodedHeaderText(const std::string& bytes, const THeaderCharsets& charsets) {
    return DecodeEncodedWordsOnOneLine(HeaderText(bytes, charsets));
}

QStringList FallbackCharsets() {
    static const char* const Offered[] = {"ISO-8859-1",   "windows-1252", "ISO-8859-15", "ISO-8859-2",
                                          "windows-1250", "windows-1251", "KOI8-R",      "ISO-8859-7",
                                          "Shift_JIS",    "EUC-KR",       "GB18030",     "Big5"};
    QStringList charsets;
    for (const char* name : Offered) {
        // Which charsets Qt can decode depends on how it was built, so each name is tried.
        if (QStringDecoder(name).isValid())
            charsets.append(QString::fromLatin1(name));
    }
    return charsets;
}

} // namespace gryndle
