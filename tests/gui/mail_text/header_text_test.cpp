// Header values of real mail as the display and the details view read them:
// raw 8-bit bytes in the charset the message declares, encoded words of every
// charset, and what is left when the bytes fit no declared charset.

#include "core/review/message/message_pair.h"
#include "core/review/message/message_summary.h"
#include "gui/mail_text/header_text.h"
#include "gui/platform/local_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gryndle {
namespace {

struct Shape {
    const char* Name;
    std::string Message;
    QString Subject;
    // Whether the caption shows the same: it shows the subject's first line only.
    bool OnOneLine = true;
};

void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.Name;
}

class RealMailHeaders : public ::testing::TestWithParam<Shape> {};

TEST_P(RealMailHeaders, ReadAsTheMessageDeclaresThemOnTheCaptionAndInTheDetails) {
    const Shape& shape = GetParam();
    const TSummaryLimits limits{};
    const TMessageSummary summary = SummarizeMessage(shape.Message, std::nullopt, limits);
    EXPECT_EQ(DecodedHeaderText(summary.Subject, {QByteArray::fromStdString(summary.DeclaredCharset)}),
              shape.Subject);
    if (shape.OnOneLine) {
        const TMessageContent content = ReadMessageText(shape.Message);
        EXPECT_EQ(DecodedHeaderText(content.Subject, {QByteArray::fromStdString(content.DeclaredCharset)}),
                  "Subject: " + shape.Subject);
    }
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const std::string KoreanSubject = "Subject: [\xB1\xA4\xB0\xED] \xBF\xE4\xC1\xF2 \xB6\xDF\xB4\xC2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Shapes, RealMailHeaders,
    ::testing::Values(
        Shape{"EucKrInTheHeader",
              "Content-Type: text/plain; charset=\"EUC-KR\"\r\n" + KoreanSubject + "\r\nb\r\n",
              U("[광고] 요즘 뜨는")},
        Shape{"KsC5601InTheFirstTextPart",
              KoreanSubject +
                  "Content-Type: multipart/alternative; boundary=\"p\"\r\n\r\n--p\r\n"
                  "Content-Type: text/plain;\r\n\tcharset=\"ks_c_5601-1987\"\r\n\r\nb\r\n--p--\r\n",
              U("[광고] 요즘 뜨는")},
        Shape{"Gb2312", "Subject: \xC4\xE3\xBA\xC3\r\nContent-Type: text/html; charset=gb2312\r\n\r\n",
              U("你好")},
        Shape{"Iso88599",
              "Content-Type: text/plain; charset=iso-8859-9\r\nSubject: Te\xFE"
              "ekk\xFCrler\r\n\r\n",
              U("Teşekkürler")},
        Shape{"Utf8BytesUnderAnotherDeclaredCharset",
              "Content-Type: text/plain; charset=euc-kr\r\nSubject: Gr\xC3\xBC\xC3\x9F"
              "e\r\n\r\n",
              U("Grüße")},
        Shape{"BytesTheDeclaredCharsetCannotTakeFallBack",
              "Content-Type: text/plain; charset=us-ascii\r\nSubject: \xE9t\xE9\r\n\r\n", U("été")},
        Shape{"AnUnknownDeclaredCharsetFallsBack",
              "Content-Type: text/plain; charset=x-no-such\r\nSubject: \xE9t\xE9\r\n\r\n", U("été")},
        // A header is ASCII: a charset that reads ASCII as other letters is no charset for it.
        Shape{"Utf16DeclaredFallsBack",
              "Content-Type: text/plain; charset=UTF-16\r\nSubject: \xE9t\xE9\r\n\r\n", U("été")},
        Shape{"EbcdicDeclaredFallsBack",
              "Content-Type: text/plain; charset=IBM037\r\nSubject: \xE9t\xE9\r\n\r\n", U("été")},
        Shape{"EncodedWordsBesideRawBytes",
              "Content-Type: text/plain; charset=euc-kr\r\nSubject: \xB1\xA4 =?UTF-8?Q?caf=C3=A9?=\r\n\r\n",
              U("광 café")},
        // Each word ends with the escape back to ASCII; the next begins with its own.
        Shape{"StatefulWordsFoldedOverTwoLines",
              "Subject: =?iso-2022-jp?B?GyRCJCIkJBsoQg==?=\r\n\t=?ISO-2022-JP?B?GyRCJCYkKBsoQg==?=\r\n\r\n",
              U("あいうえ"), false}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.Name); });

TEST(HeaderText, LeavesOutACharacterTheReaderCutButTakesNoOtherTextAsCut) {
    const std::string cutMark = LocalCutMark();
    EXPECT_EQ(HeaderText("caf\xC3\xA9\xC3" + cutMark, {}), U("café…"));
    EXPECT_EQ(HeaderText("\xB1\xA4\xB0" + cutMark, {"euc-kr"}), U("광…"));
    EXPECT_EQ(HeaderText("caf\xC3", {}), U("cafÃ")) << "a whole text ending in half a character is not UTF-8";
}

} // namespace
} // namespace gryndle
