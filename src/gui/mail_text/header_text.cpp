#include "gui/mail_text/header_text.h"

#include "gui/mail_text/charset_text.h"
#include "gui/mail_text/encoded_words.h"
#include "gui/platform/local_text.h"

#include <QStringDecoder>

#include <optional>

namespace gryndle {

namespace {

// A cut text may end inside a character of up to four bytes: the rest of it is left out.
constexpr qsizetype CutCharacterBytes = 3;

std::optional<QString> DecodedPart(const QByteArray& charset, QByteArrayView bytes, bool cut) {
    const qsizetype droppable = cut ? std::min(CutCharacterBytes, bytes.size()) : 0;
    for (qsizetype dropped = 0; dropped <= droppable; ++dropped) {
        if (std::optional<QString> text = DecodeInCharset(charset, bytes.first(bytes.size() - dropped)))
            return text;
    }
    return std::nullopt;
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
        if (charset.isEmpty())
            continue;
        if (std::optional<QString> text = DecodedPart(charset, view, cut))
            return *text + ending;
    }
    return QString::fromLatin1(view) + ending;
}

QString DecodedHeaderText(const std::string& bytes, const THeaderCharsets& charsets) {
    QString text = DecodeEncodedWords(HeaderText(bytes, charsets));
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
        if (QStringDecoder(name).isValid())
            charsets.append(QString::fromLatin1(name));
    }
    return charsets;
}

} // namespace gryndle
