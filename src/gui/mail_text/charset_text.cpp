#include "gui/mail_text/charset_text.h"

#include <QStringDecoder>

#include <algorithm>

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

// Whether bytes in a UTF-16 or UTF-32 form are sound: whole units, surrogates
// in pairs, no value past U+10FFFF. Qt's own decoders of these forms put a
// replacement character for a broken unit and report no error.
bool SoundUtfForm(const QByteArray& charset, QByteArrayView bytes) {
    const QByteArray name = charset.toUpper();
    const bool utf16 = name.startsWith("UTF-16");
    if (!utf16 && !name.startsWith("UTF-32"))
        return true;
    const qsizetype unit = utf16 ? 2 : 4;
    if (bytes.size() % unit != 0)
        return false;
    // The order a byte-order mark gives, else the one the name gives; big-endian without either.
    bool little = name.endsWith("LE");
    if (bytes.size() >= unit && !name.endsWith("LE") && !name.endsWith("BE"))
        little = static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
    auto valueAt = [&](qsizetype at) {
        char32_t value = 0;
        for (qsizetype i = 0; i < unit; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[at + (little ? unit - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    for (qsizetype at = 0; at < bytes.size(); at += unit) {
        const char32_t value = valueAt(at);
        if (!utf16) {
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            return false;
        } else if (value >= 0xD800 && value <= 0xDBFF) {
            at += unit;
            if (at >= bytes.size() || valueAt(at) < 0xDC00 || valueAt(at) > 0xDFFF)
                return false;
        }
    }
    return true;
}

#ifdef _WIN32
// Qt for Windows without ICU decodes only the UTF forms and Latin-1; the
// system's own code pages decode the other charsets that mail uses.
constexpr UINT IsoJapaneseCodePage = 50220;

std::optional<UINT> CodePageOf(const QByteArray& charset) {
    const QByteArray name = charset.toLower();
    struct Named {
        const char* Name;
        UINT CodePage;
    };
    static const Named named[] = {
        {"us-ascii", 20127},     {"koi8-r", 20866}, {"koi8-u", 21866},
        {"shift_jis", 932},      {"sjis", 932},     {"x-sjis", 932},
        {"windows-31j", 932},    {"euc-jp", 20932}, {"iso-2022-jp", IsoJapaneseCodePage},
        {"gb2312", 936},         {"gbk", 936},      {"x-gbk", 936},
        {"gb18030", 54936},      {"big5", 950},     {"euc-kr", 949},
        {"ks_c_5601-1987", 949}, {"ibm866", 866},   {"cp866", 866},
        {"windows-874", 874},    {"tis-620", 874},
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

// ISO-2022-JP as Shift_JIS (code page 932, which every Windows has): the
// system's own ISO-2022 code pages are missing from some (wine among them).
// ASCII and JIS Roman stand as they are; each pair of JIS X 0208 bytes after
// ESC $ B or ESC $ @ becomes its Shift_JIS pair. Any other byte or escape is no ISO-2022-JP.
std::optional<QByteArray> ShiftJisOfIsoJapanese(QByteArrayView bytes) {
    QByteArray shiftJis;
    bool doubleByte = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B) {
            const QByteArrayView escape = bytes.sliced(i + 1, std::min<qsizetype>(2, bytes.size() - i - 1));
            if (escape == "$B" || escape == "$@")
                doubleByte = true;
            else if (escape == "(B" || escape == "(J")
                doubleByte = false;
            else
                return std::nullopt;
            i += 2;
        } else if (c >= 0x80) {
            return std::nullopt;
        } else if (!doubleByte) {
            shiftJis += static_cast<char>(c);
        } else {
            if (i + 1 >= bytes.size())
                return std::nullopt;
            const auto second = static_cast<unsigned char>(bytes[++i]);
            if (c < 0x21 || c > 0x7E || second < 0x21 || second > 0x7E)
                return std::nullopt;
            shiftJis += static_cast<char>(((c + 1) >> 1) + (c <= 0x5E ? 0x70 : 0xB0));
            shiftJis += static_cast<char>(second + ((c & 1) != 0 ? (second < 0x60 ? 0x1F : 0x20) : 0x7E));
        }
    }
    return shiftJis;
}

std::optional<QString> DecodeWithCodePage(UINT codePage, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return QString();
    if (codePage == IsoJapaneseCodePage) {
        const std::optional<QByteArray> shiftJis = ShiftJisOfIsoJapanese(bytes);
        if (!shiftJis)
            return std::nullopt;
        return DecodeWithCodePage(932, *shiftJis);
    }
    // The system takes an 8-bit byte as US-ASCII by its low seven bits.
    if (codePage == 20127 && std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }))
        return std::nullopt;
    const DWORD flags = MB_ERR_INVALID_CHARS;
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
    if (!SoundUtfForm(ordered, bytes))
        return std::nullopt;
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
