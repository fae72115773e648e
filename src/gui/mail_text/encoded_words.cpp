/*
 * Decoding runs in two passes over a header text. Split cuts the text into encoded words, already
 * unpacked to raw bytes, and the plain stretches between them. DecodeEncodedWords then joins the
 * bytes of neighbouring words before it applies a charset, and assembles the output from the
 * resulting pieces. Charsets go through Qt's QStringDecoder, with the Windows code pages as a
 * second source on that platform. A failure in a helper comes back as an empty optional, and the
 * characters concerned reach the output as they were written.
 */
#include "gui/mail_text/encoded_words.h"

#include <QByteArray>
#include <QStringDecoder>

#include <optional>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <string>
#include <windows.h>
#endif

namespace gryndle {

namespace {

// The bytes are still in Charset and not yet text, so that neighbouring words can be joined first.
// ReadEncodedWord never returns an empty Charset.
struct EncodedWord {
    QByteArray Charset;
    QByteArray Bytes;
};

// A stretch of the text: an encoded word, or plain text between words.
struct Segment {
    // Half-open offsets into the text given to Split. Consecutive segments touch and together
    // cover the text without a gap.
    qsizetype Start = 0;
    qsizetype End = 0;
    std::optional<EncodedWord> Word;
};

// What the output is made of: decoded runs of words and text as written.
struct Piece {
    QString Text;
    // Decoded and Blank are never both set: a word that decodes to spaces is not Blank, so it
    // cannot be dropped as a separator.
    bool Decoded = false;
    bool Blank = false;
};

// Space and DEL are outside the range, so a blank inside a would-be word ends the scan and the
// word is rejected.
bool IsPrintableAscii(QChar c) {
    return c.unicode() > 0x20 && c.unicode() < 0x7f;
}

// The characters of a charset name: printable ASCII without those that delimit words.
bool IsTokenChar(QChar c) {
    // The asterisk is not in this list: a language suffix has to pass the scan so that it can be
    // cut off afterwards.
    static constexpr std::string_view Specials = "()<>@,;:\"/[]?.=";
    // The ASCII test comes first, so narrowing the character to char loses nothing.
    return IsPrintableAscii(c) && Specials.find(static_cast<char>(c.unicode())) == std::string_view::npos;
}

// An empty stretch is not blank, and a line break does not count as one: words separated by it are
// not joined.
bool IsBlank(QStringView text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return !text.isEmpty();
}

// Returns -1 for a character that is no hex digit, which makes DecodeQ reject the whole word.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes the Q encoding into bytes: an underscore is byte 0x20, "=" introduces two hex digits, and
// other characters stand for themselves. "a_=C3=BC" gives 61 20 C3 BC, four bytes that become
// three characters once UTF-8 is applied.
std::optional<QByteArray> DecodeQ(const QByteArray& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '_') {
            bytes += ' ';
        } else if (c == '=') {
            // Both digits must be present: in a text of 3 characters "=" passes at index 0 (2 < 3)
            // and fails at index 1 (3 >= 3).
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "=E4" gives 14 * 16 + 4 = 228. The loop's own increment then steps past the second
            // digit.
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

std::optional<QByteArray> DecodeB(const QByteArray& text) {
    // Qt takes a lone sixth bit group as nothing; it cannot end a sound encoding.
    qsizetype unpadded = text.size();
    while (unpadded > 0 && text[unpadded - 1] == '=')
        --unpadded;
    // Four characters carry three bytes; two left over still hold one byte and three hold two, but
    // a single one has only six bits. "QUJDR" has 5 characters, 5 % 4 is 1, and the word is
    // rejected.
    if (unpadded % 4 == 1)
        return std::nullopt;
    // With this option an illegal character fails the decoding. By default Qt would skip it and
    // return bytes for a damaged word.
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

// The encoded word =?charset?encoding?text?= that starts at start, if one does;
// end is set one past its closing "?=".
std::optional<EncodedWord> ReadEncodedWord(const QString& text, qsizetype start, qsizetype& end) {
    // The caller has already matched the "=?" that is skipped here.
    qsizetype i = start + 2;
    const qsizetype charsetStart = i;
    while (i < text.size() && IsTokenChar(text[i]))
        ++i;
    // After the charset come "?", one character for the encoding and another "?". The length is
    // tested before text[i + 2] is read.
    if (i == charsetStart || i + 2 >= text.size() || text[i] != QLatin1Char('?') ||
        text[i + 2] != QLatin1Char('?'))
        return std::nullopt;
    QByteArray charset = text.mid(charsetStart, i - charsetStart).toLatin1();
    // A language may follow the charset after an asterisk.
    if (qsizetype star = charset.indexOf('*'); star >= 0)
        charset.truncate(star);
    // Lower-case q and b are accepted too. With another character bytes stays empty and the word
    // is rejected below.
    const QChar encoding = text[i + 1].toUpper();
    const qsizetype encodedStart = i + 3;
    qsizetype j = encodedStart;
    while (j < text.size() && IsPrintableAscii(text[j]) && text[j] != QLatin1Char('?'))
        ++j;
    if (charset.isEmpty() || j + 1 >= text.size() || text[j] != QLatin1Char('?') ||
        text[j + 1] != QLatin1Char('='))
        return std::nullopt;
    const QByteArray encoded = text.mid(encodedStart, j - encodedStart).toLatin1();
    std::optional<QByteArray> bytes;
    if (encoding == QLatin1Char('Q'))
        bytes = DecodeQ(encoded);
    else if (encoding == QLatin1Char('B'))
        bytes = DecodeB(encoded);
    if (!bytes)
        return std::nullopt;
    // Written only on success, so the caller may use end only when it got a word.
    end = j + 2;
    return EncodedWord{charset, *bytes};
}

// "a =?UTF-8?Q?b?= c" gives plain text [0, 2), a word [2, 15) and plain text [15, 17). Two plain
// segments never follow each other, which DecodeEncodedWords relies on when it looks past a blank.
std::vector<Segment> Split(const QString& text) {
    std::vector<Segment> segments;
    qsizetype plainStart = 0;
    qsizetype i = 0;
    while (i + 1 < text.size()) {
        qsizetype end = 0;
        std::optional<EncodedWord> word;
        if (text[i] == QLatin1Char('=') && text[i + 1] == QLatin1Char('?'))
            word = ReadEncodedWord(text, i, end);
        if (!word) {
            // A failed candidate moves the scan by one character only, so a word that starts
            // inside a malformed one is still found: in "=?=?UTF-8?Q?a?=" it is the one at index
            // 2.
            ++i;
            continue;
        }
        if (i > plainStart)
            segments.push_back({plainStart, i, std::nullopt});
        segments.push_back({i, end, std::move(word)});
        i = end;
        plainStart = end;
    }
    if (plainStart < text.size())
        segments.push_back({plainStart, text.size(), std::nullopt});
    return segments;
}

// The charset to decode with: UTF-16 and UTF-32 without a byte-order mark are
// big-endian (RFC 2781), where Qt would take the host's order.
QByteArray ByteOrdered(const QByteArray& charset, const QByteArray& bytes) {
    // Names that state their order, such as UTF-16LE, do not match and pass through unchanged.
    const bool utf16 = charset.compare("UTF-16", Qt::CaseInsensitive) == 0;
    const bool utf32 = charset.compare("UTF-32", Qt::CaseInsensitive) == 0;
    if (!utf16 && !utf32)
        return charset;
    // The lengths are explicit because the UTF-32 marks contain zero bytes, at which a C string
    // would end.
    const QByteArray bom16Little("\xFF\xFE", 2);
    const QByteArray bom16Big("\xFE\xFF", 2);
    const QByteArray bom32Little("\xFF\xFE\0\0", 4);
    const QByteArray bom32Big("\0\0\xFE\xFF", 4);
    const bool marked = utf16 ? bytes.startsWith(bom16Little) || bytes.startsWith(bom16Big)
                              : bytes.startsWith(bom32Little) || bytes.startsWith(bom32Big);
    if (marked)
        return charset;
    // Without a mark, 00 41 must be read as "A"; in little-endian order it would be U+4100.
    return utf16 ? QByteArrayLiteral("UTF-16BE") : QByteArrayLiteral("UTF-32BE");
}

#ifdef _WIN32
// Qt for Windows without ICU decodes only the UTF forms and Latin-1; the
// system's own code pages decode the other charsets that mail uses.
std::optional<UINT> CodePageOf(const QByteArray& charset) {
    // The table is in lower case and compared exactly, so the name is folded first.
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
    // The prefix has 11 characters, so a size of 12 allows one more digit. The part from index 8
    // is the code page itself: "windows-1251" gives 1251.
    if (name.startsWith("windows-125") && name.size() == 12) {
        const int number = name.mid(8).toInt(&numbered);
        if (numbered)
            return static_cast<UINT>(number);
    }
    if (name.startsWith("iso-8859-")) {
        const int part = name.mid(9).toInt(&numbered);
        // ISO-8859-15 gives 28590 + 15 = 28605. Part 12 was never published, and Qt decodes part 1
        // itself.
        if (numbered && part >= 2 && part <= 15 && part != 12)
            return static_cast<UINT>(28590 + part);
    }
    return std::nullopt;
}

std::optional<QString> DecodeWithCodePage(UINT codePage, const QByteArray& bytes) {
    // MultiByteToWideChar treats a length of zero as an error, which would leave an empty word
    // undecoded.
    if (bytes.isEmpty())
        return QString();
    // The ISO-2022 code pages take no flags; the others report a broken character.
    const DWORD flags = codePage == 50220 ? 0 : MB_ERR_INVALID_CHARS;
    const int size = static_cast<int>(bytes.size());
    // The first call only measures; the second must then fill exactly that many UTF-16 units.
    const int wide = MultiByteToWideChar(codePage, flags, bytes.constData(), size, nullptr, 0);
    if (wide <= 0)
        return std::nullopt;
    std::wstring decoded(static_cast<std::size_t>(wide), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes.constData(), size, decoded.data(), wide) != wide)
        return std::nullopt;
    return QString::fromStdWString(decoded);
}
#endif

std::optional<QString> Decode(const QByteArray& charset, const QByteArray& bytes) {
    const QByteArray ordered = ByteOrdered(charset, bytes);
    // Stateless: a character cut off at the end is an error, not silently held back.
    QStringDecoder decoder(ordered.constData(), QStringConverter::Flag::Stateless);
#ifdef _WIN32
    // The code pages are asked only when Qt does not know the charset. A name that has no code
    // page either falls through to the check below.
    if (!decoder.isValid()) {
        if (std::optional<UINT> codePage = CodePageOf(ordered))
            return DecodeWithCodePage(*codePage, bytes);
    }
#endif
    if (!decoder.isValid())
        return std::nullopt;
    // The conversion runs when the result is assigned to the QString, so hasError has to be asked
    // after this line.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

QString DecodeEncodedWords(const QString& text) {
    const std::vector<Segment> segments = Split(text);
    // False for an index past the end, so the loop below can ask without a check of its own.
    auto blankAt = [&](std::size_t k) {
        return k < segments.size() && !segments[k].Word &&
               IsBlank(QStringView(text).mid(segments[k].Start, segments[k].End - segments[k].Start));
    };
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < segments.size();) {
        const Segment& first = segments[k];
        if (!first.Word) {
            QString plain = text.mid(first.Start, first.End - first.Start);
            pieces.push_back({plain, false, blankAt(k)});
            ++k;
            continue;
        }
        // A run of words in one charset, with only blanks between them, is decoded as one.
        QByteArray bytes = first.Word->Bytes;
        qsizetype end = first.End;
        ++k;
        for (;;) {
            // Looks past at most one blank segment. k advances only when the next word joins the
            // run, so a blank before a word in another charset is left for the outer loop to turn
            // into a piece.
            std::size_t next = blankAt(k) ? k + 1 : k;
            if (next >= segments.size() || !segments[next].Word ||
                segments[next].Word->Charset.compare(first.Word->Charset, Qt::CaseInsensitive) != 0)
                break;
            // "=?UTF-8?Q?=C3?= =?UTF-8?Q?=BC?=" collects C3 BC, one character; either byte alone
            // would be an error.
            bytes += segments[next].Word->Bytes;
            end = segments[next].End;
            k = next + 1;
        }
        // The run succeeds or fails as a whole: one invalid byte leaves all its words, with the
        // blanks between them, as written.
        std::optional<QString> decoded = Decode(first.Word->Charset, bytes);
        if (decoded)
            pieces.push_back({*decoded, true, false});
        else
            pieces.push_back({text.mid(first.Start, end - first.Start), false, false});
    }

    QString result;
    // This needs a pass of its own, because a blank is dropped only if the piece after it was
    // decoded too. A UTF-8 word and an ISO-8859-1 word lose the blank between them; if the second
    // fails to decode, it stays.
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // Blanks between two decoded words belong to neither.
        bool between = pieces[k].Blank && k > 0 && pieces[k - 1].Decoded && k + 1 < pieces.size() &&
                       pieces[k + 1].Decoded;
        if (!between)
            result += pieces[k].Text;
    }
    return result;
}

} // namespace gryndle
