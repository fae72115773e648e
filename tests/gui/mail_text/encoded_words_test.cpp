/*
 * Runs a table of header texts through DecodeEncodedWords and compares each result with the text a
 * reader should see. Each row is a Case that becomes a test of its own, so one failing row does
 * not hide the others. The rows cover charsets and byte orders, the joining of neighbouring words,
 * and malformed words, which must come back as written.
 */
#include "gui/mail_text/encoded_words.h"

#include <gtest/gtest.h>

namespace gryndle {
namespace {

struct Case {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* Name;
    QString Text;
    // Equals Text in the rows where nothing may be decoded.
    QString Decoded;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Name;
}

class DecodeEncodedWordsTest : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeEncodedWordsTest, Decodes) {
    EXPECT_EQ(DecodeEncodedWords(GetParam().Text), GetParam().Decoded);
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Words, DecodeEncodedWordsTest,
    ::testing::Values(
        Case{"PlainText", U("Subject: Hello"), U("Subject: Hello")},
        Case{"QUtf8", U("Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?="), U("Subject: Grüße aus Köln")},
        Case{"QLowerCaseHexAndNames", U("=?utf-8?q?caf=c3=a9?="), U("café")},
        Case{"BUtf8", U("Subject: =?UTF-8?B?R3LDvMOfZQ==?= ok"), U("Subject: Grüße ok")},
        Case{"BWithoutPadding", U("=?UTF-8?B?R3LDvMOfZQ?="), U("Grüße")},
        Case{"Latin1", U("From: =?ISO-8859-1?Q?J=F6rg?= <j@example>"), U("From: Jörg <j@example>")},
        Case{"Windows1252", U("=?windows-1252?Q?=80_5?="), U("€ 5")},
        Case{"Koi8r", U("=?KOI8-R?B?8NLJ18XU?="), U("Привет")},
        Case{"ShiftJis", U("=?Shift_JIS?B?g26DjYFb?="), U("ハロー")},
        // Without a byte-order mark, UTF-16 and UTF-32 are big-endian.
        Case{"Utf16WithoutMarkIsBigEndian", U("=?UTF-16?B?2D3eAA==?="), U("\U0001F600")},
        Case{"Utf16WithLittleEndianMark", U("=?utf-16?B?//492ADe?="), U("\U0001F600")},
        Case{"Utf16BigEndian", U("=?UTF-16BE?B?2D3eAA==?="), U("\U0001F600")},
        Case{"Utf16LittleEndian", U("=?UTF-16LE?B?PdgA3g==?="), U("\U0001F600")},
        Case{"Utf32WithoutMarkIsBigEndian", U("=?UTF-32?B?AAH2AA==?="), U("\U0001F600")},
        Case{"Utf32WithLittleEndianMark", U("=?UTF-32?B?//4AAAD2AQA=?="), U("\U0001F600")},
        Case{"LanguageAfterCharset", U("=?UTF-8*en?Q?Hi?="), U("Hi")},
        Case{"AdjacentWordsDropTheBlanksBetween", U("=?UTF-8?Q?a?= =?UTF-8?Q?b?=\t =?ISO-8859-1?Q?c?="),
             U("abc")},
        Case{"StatefulWordsEachEndInAscii",
             U("=?ISO-2022-JP?B?GyRCJCIkJBsoQg==?= =?ISO-2022-JP?B?GyRCJCQbKEI=?="), U("あいい")},
        Case{"CharacterSplitOverTwoWords", U("=?UTF-8?B?w6k=?= =?UTF-8?Q?=C3?= =?UTF-8?Q?=A9?="), U("éé")},
        Case{"BlanksBeforeAndAfterPlainTextStay", U("Re: =?UTF-8?Q?a?= and =?UTF-8?Q?b?= end"),
             U("Re: a and b end")},
        Case{"UnderscoreIsABlankOnlyInQ", U("=?UTF-8?Q?a_b?= a_b"), U("a b a_b")},
        Case{"EmptyEncodedText", U("x=?UTF-8?Q?\?=y"), U("xy")},
        Case{"UnknownCharsetStays", U("=?X-NOSUCH?Q?abc?= =?UTF-8?Q?d?="), U("=?X-NOSUCH?Q?abc?= d")},
        Case{"UnknownEncodingStays", U("=?UTF-8?X?abc?="), U("=?UTF-8?X?abc?=")},
        Case{"BadHexStays", U("=?UTF-8?Q?a=G1?="), U("=?UTF-8?Q?a=G1?=")},
        Case{"CutEscapeStays", U("=?UTF-8?Q?a=4?="), U("=?UTF-8?Q?a=4?=")},
        Case{"BadBase64Stays", U("=?UTF-8?B?R3!s?="), U("=?UTF-8?B?R3!s?=")},
        Case{"LoneBase64CharacterStays", U("=?UTF-8?B?R?="), U("=?UTF-8?B?R?=")},
        Case{"InvalidUtf8Stays", U("=?UTF-8?Q?=FF=FE?="), U("=?UTF-8?Q?=FF=FE?=")},
        Case{"CutUtf8CharacterStays", U("=?UTF-8?Q?=C3?= x"), U("=?UTF-8?Q?=C3?= x")},
        Case{"UnclosedWordStays", U("=?UTF-8?Q?abc"), U("=?UTF-8?Q?abc")},
        Case{"BlankInsideStays", U("=?UTF-8?Q?a b?="), U("=?UTF-8?Q?a b?=")},
        Case{"EmptyCharsetStays", U("=??Q?a?="), U("=??Q?a?=")},
        Case{"MalformedBeforeAGoodWord", U("=?=?UTF-8?Q?ok?="), U("=?ok")},
        Case{"EndsInsideTheOpening", U("abc=?"), U("abc=?")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace gryndle
