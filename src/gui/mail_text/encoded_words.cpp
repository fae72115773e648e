#include "gui/mail_text/encoded_words.h"

#include "gui/mail_text/charset_text.h"

#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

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

// A run of adjacent words in one charset. Their bytes are decoded together, so
// that a character split over two words stays whole; where that fails, each
// word on its own: a word of a stateful charset such as ISO-2022-JP ends with
// the escape back to ASCII, and the next one's opening escape right after it
// is refused by a strict decoder.
std::optional<QString> DecodeRun(const QByteArray& charset, const std::vector<QByteArray>& words) {
    QByteArray joined;
    for (const QByteArray& word : words)
        joined += word;
    if (std::optional<QString> decoded = DecodeInCharset(charset, joined))
        return decoded;
    if (words.size() < 2)
        return std::nullopt;
    QString decoded;
    for (const QByteArray& word : words) {
        std::optional<QString> part = DecodeInCharset(charset, word);
        if (!part)
            return std::nullopt;
        decoded += *part;
    }
    return decoded;
}

} // namespace

namespace {

// What a decoded word carries that would break or control the line shows as a blank.
QString OnOneLine(QString text) {
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || code == 0x85 || code == 0x2028 || code == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

QString Decoded(const QString& text, bool oneLine) {
    const std::vector<Segment> segments = Split(text);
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
        std::vector<QByteArray> words{first.Word->Bytes};
        qsizetype end = first.End;
        ++k;
        for (;;) {
            std::size_t next = blankAt(k) ? k + 1 : k;
            if (next >= segments.size() || !segments[next].Word ||
                segments[next].Word->Charset.compare(first.Word->Charset, Qt::CaseInsensitive) != 0)
                break;
            words.push_back(segments[next].Word->Bytes);
            end = segments[next].End;
            k = next + 1;
        }
        std::optional<QString> decoded = DecodeRun(first.Word->Charset, words);
        if (decoded)
            pieces.push_back({oneLine ? OnOneLine(*decoded) : *decoded, true, false});
        else
            pieces.push_back({text.mid(first.Start, end - first.Start), false, false});
    }

    QString result;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        // Blanks between two decoded words belong to neither.
        bool between = pieces[k].Blank && k > 0 && pieces[k - 1].Decoded && k + 1 < pieces.size() &&
                       pieces[k + 1].Decoded;
        if (!between)
            result += pieces[k].Text;
    }
    return result;
}

} // namespace

QString DecodeEncodedWords(const QString& text) {
    return Decoded(text, false);
}

QString DecodeEncodedWordsOnOneLine(const QString& text) {
    return Decoded(text, true);
}

} // namespace gryndle
