#include "gui/mail_text/charset_text.h"

#include <QStringDecoder>

#ifdef _WIN32
#include <string>
#include <windows.h>
#endif

namespace gryndle {

namespace {

// The charset to decode with: UTF-16 and UTF-32 without a byte-order mark are
// big-endian (RFC 2781), where Qt would take the host's order.
QByteArray ByteOrdered(const QByteArray& charset, QByteArrayView bytes) {
    const bool utf16 = charset.compare("UTF-16", Qt::CaseInsensitive) == 0;
    const bool utf32 = charset.compare("UTF-32", Qt::CaseInsensitive) == 0;
    if (!utf16 && !utf32)
        return charset;
    const QByteArray bom16Little("\xFF\xFE", 2);
    const QByteArray bom16Big("\xFE\xFF", 2);
    const QByteArray bom32Little("\xFF\xFE\0\0", 4);
    const QByteArray bom32Big("\0\0\xFE\xFF", 4);
    const bool marked = utf16 ? bytes.startsWith(bom16Little) || bytes.startsWith(bom16Big)
                              : bytes.startsWith(bom32Little) || bytes.startsWith(bom32Big);
    if (marked)
        return charset;
    return utf16 ? QByteArrayLiteral("UTF-16BE") : QByteArrayLiteral("UTF-32BE");
}

#ifdef _WIN32
// Qt for Windows without ICU decodes only the UTF forms and Latin-1; the
// system's own code pages decode the other charsets that mail uses.
std::optional<UINT> CodePageOf(const QByteArray& charset) {
    const QByteArray name = charset.toLower();
    struct Named {
        const char* Name;
        UINT CodePage;
    };
    static const Named named[] = {
        {"us-ascii", 20127},    {"koi8-r", 20866}, {"koi8-u", 21866},    {"shift_jis", 932},
        {"sjis", 932},          {"x-sjis", 932},   {"windows-31j", 932}, {"euc-jp", 20932},
        {"iso-2022-jp", 50220}, {"gb2312", 936},   {"gbk", 936},         {"x-gbk", 936},
        {"gb18030", 54936},     {"big5", 950},     {"euc-kr", 949},      {"ks_c_5601-1987", 949},
        {"ibm866", 866},        {"cp866", 866},    {"windows-874", 874}, {"tis-620", 874},
    };
    for (const Named& entry : named)
        if (name == entry.Name)
            return entry.CodePage;
    bool numbered = false;
    if (name.startsWith("windows-125") && name.size() == 12) {
        const int number = name.mid(8).toInt(&numbered);
        if (numbered)
            return static_cast<UINT>(number);
    }
    if (name.startsWith("iso-8859-")) {
        const int part = name.mid(9).toInt(&numbered);
        if (numbered && part >= 2 && part <= 15 && part != 12)
            return static_cast<UINT>(28590 + part);
    }
    return std::nullopt;
}

std::optional<QString> DecodeWithCodePage(UINT codePage, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return QString();
    // The ISO-2022 code pages take no flags; the others report a broken character.
    const DWORD flags = codePage == 50220 ? 0 : MB_ERR_INVALID_CHARS;
    const int size = static_cast<int>(bytes.size());
    const int wide = MultiByteToWideChar(codePage, flags, bytes.constData(), size, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring decoded(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.constData(), size, decoded.data(), wide) != wide)
        return std::nullopt;
    return QString::fromStdWString(decoded);
}
#endif

} // namespace

std::optional<QString> DecodeInCharset(const QByteArray& charset, QByteArrayView bytes) {
    const QByteArray ordered = ByteOrdered(charset, bytes);
    // Stateless: a character cut off at the end is an error, not silently held back.
    QStringDecoder decoder(ordered.constData(), QStringConverter::Flag::Stateless);
#ifdef _WIN32
    if (!decoder.isValid()) {
        if (std::optional<UINT> codePage = CodePageOf(ordered))
            return DecodeWithCodePage(*codePage, bytes);
    }
#endif
    if (!decoder.isValid())
        return std::nullopt;
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace gryndle
