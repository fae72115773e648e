/*
 * Header bytes become text by trying decoders in order, UTF-8, then the fallback charset, then
 * Latin-1, which has a character for every byte and so cannot fail; encoded words are looked for
 * only in that text.
 */
#include "gui/mail_text/header_text.h"

#include "gui/mail_text/encoded_words.h"

#include <QStringDecoder>

namespace gryndle {

QString HeaderText(const std::string& bytes, const QByteArray& fallbackCharset) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    // UTF-8 is tried first because its strict byte patterns seldom occur by chance in other
    // charsets, whereas a single-byte charset accepts nearly anything.
    if (!utf8.hasError())
        return text;
    QStringDecoder fallback(fallbackCharset.constData(), QStringConverter::Flag::Stateless);
    if (fallback.isValid()) {
        text = fallback.decode(view);
        if (!fallback.hasError())
            return text;
    }
    return QString::fromLatin1(view);
}

QString DecodedHeaderText(const std::string& bytes, const QByteArray& fallbackCharset) {
    QString text = DecodeEncodedWords(HeaderText(bytes, fallbackCharset));
    // Runs after the decoding, since a word can carry "=0A" where the raw header had no line
    // break. Tabs become blanks as well, and the length stays the same.
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || code == 0x85 || code == 0x2028 || code == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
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
