/*
 * Checks how the charset a message declares is found, first in a single Content-Type value through
 * CharsetParameter, then in whole messages. Each message of the tables goes to both
 * ReadMessageText and SummarizeMessage, and both must give the same DeclaredCharset, with an empty
 * string standing for none found. The remaining test pins when the summary goes on into the body
 * at all. The messages are built in memory, so no test here depends on another or on a file.
 */
#include "core/review/message/declared_charset.h"
#include "core/review/message/message_pair.h"
#include "core/review/message/message_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace gryndle {
namespace {

TEST(CharsetParameter, TakesTheCharsetOfAContentTypeValue) {
    // The parameter's name matches in either letter case, while the charset comes back spelled as
    // written. A semicolon inside quotes ends no parameter: in name="a;charset=x" the x is part of
    // the file name, so iso-8859-9 is the answer.
    const std::pair<const char*, const char*> cases[] = {
        {" text/plain; charset=\"EUC-KR\"", "EUC-KR"},
        {"text/plain;charset=gb2312", "gb2312"},
        {"text/html; format=flowed; CHARSET = ks_c_5601-1987 ;", "ks_c_5601-1987"},
        {"text/plain; name=\"a;charset=x\"; charset=iso-8859-9", "iso-8859-9"},
        {"text/plain; charset=\" utf-8 \" (comment)", "utf-8"},
        {"text/plain; charset=utf-8(comment)", "utf-8"},
        {"text/plain", ""},
        {"text/plain; charset=", ""},
        {"text/plain; charsets=x", ""},
        // A name no charset has is refused, not handed to a decoder.
        {"text/plain; charset=\"a/../b\"", ""},
        {"text/plain; charset=\"EUC KR\"", ""},
    };
    for (const auto& [value, charset] : cases)
        EXPECT_EQ(CharsetParameter(value), charset) << value;
}

// Both readers, the display's and the details view's, find the same charset.
TEST(DeclaredCharset, IsTheHeadersElseTheFirstTextPartsAsBothReadersFindIt) {
    // The raw bytes above 0x7F matter: for a purely ASCII subject the summary would not search the
    // parts, and the cases with the charset in a part would fail for it.
    const std::string eightBit = "Subject: [\xB1\xA4\xB0\xED]\r\n";
    const std::string multipart = "Content-Type: multipart/alternative;\r\n\tboundary=\"b1\"\r\n";
    struct Case {
        const char* What;
        std::string Message;
        const char* Charset;
    };
    // In the multipart case the image part's x-no is passed over because the part is not text, and
    // utf-8 is not reached because an earlier text part has answered.
    const Case cases[] = {
        {"in the header", eightBit + "Content-Type: text/plain; charset=euc-kr\r\n\r\nbody\r\n", "euc-kr"},
        {"on a folded line of the header",
         "Content-Type: text/plain;\r\n charset=\"GB2312\"\r\n" + eightBit + "\r\nbody\r\n", "GB2312"},
        {"in the first text part",
         eightBit + multipart +
             "\r\n--b1\r\nContent-Type: image/gif; charset=x-no\r\n\r\n--b1\r\n"
             "Content-Type: text/plain;\r\n\tcharset=\"ks_c_5601-1987\"\r\n\r\ntext\r\n"
             "--b1\r\nContent-Type: text/html; charset=utf-8\r\n",
         "ks_c_5601-1987"},
        {"the header's before the part's",
         eightBit +
             "Content-Type: text/plain; charset=iso-8859-9\r\n\r\nContent-Type: text/plain; charset=x\r\n",
         "iso-8859-9"},
        {"a folded line of another field is no Content-Type",
         eightBit + "X-Note: a\r\n Content-Type: text/plain; charset=x\r\n\r\n", ""},
        {"none", eightBit + multipart + "\r\n--b1\r\nContent-Type: text/plain\r\n\r\ntext\r\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadMessageText(c.Message).DeclaredCharset, c.Charset) << c.What;
        EXPECT_EQ(SummarizeMessage(c.Message, std::nullopt).DeclaredCharset, c.Charset) << c.What;
    }
}

TEST(DeclaredCharset, IsLookedForInTheBodyOnlyWhereAValueNeedsIt) {
    const std::string body = "\r\n--b1\r\nContent-Type: text/plain; charset=euc-kr\r\n\r\n";
    // The same body is used twice, so only the header value makes the difference: plain ASCII
    // leaves the part's euc-kr unread, two high bytes in From bring it out.
    EXPECT_EQ(SummarizeMessage("Subject: plain\r\n" + body, std::nullopt).DeclaredCharset, "");
    EXPECT_EQ(SummarizeMessage("From: \xB1\xA4 <a@b>\r\n" + body, std::nullopt).DeclaredCharset, "euc-kr");
}

// The caption reads the charset from the display's reader, the details cell
// from the summary's: both look for the first text part as far as the display
// reads the body, so that they never decode one subject two ways.
TEST(DeclaredCharset, IsFoundAsFarIntoTheBodyByTheDisplayAsByTheDetails) {
    const std::string textPart = "--b1\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\ntext\r\n";
    auto lines = [](int count, std::size_t length) {
        std::string text;
        for (int line = 0; line < count; ++line)
            text += std::string(length, 'A') + "\r\n";
        return text;
    };
    const std::string header = "Subject: \xF0\xD2\xC9\xD7\xC5\xD4\r\n"
                               "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n";
    const std::string picture =
        "--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    struct Case {
        const char* What;
        std::string Message;
        const char* Charset;
    };
    // Each case crosses one limit at a time. 120 picture lines pass the hundred the display keeps;
    // 80 lines of 3002 bytes stay below that count but add up to 240160 bytes, so there only the
    // byte limit can hide koi8-r.
    const Case cases[] = {
        {"after a small picture", header + picture + lines(20, 76) + textPart, "koi8-r"},
        {"beyond the body lines the display reads", header + picture + lines(120, 76) + textPart, ""},
        {"beyond the body bytes searched", header + picture + lines(80, 3000) + textPart, ""},
    };
    // As the details view reads its summaries.
    const TSummaryLimits details{.ValueLength = 4096};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadMessageText(c.Message).DeclaredCharset, c.Charset) << c.What;
        EXPECT_EQ(SummarizeMessage(c.Message, std::nullopt, details).DeclaredCharset, c.Charset) << c.What;
    }
}

} // namespace
} // namespace gryndle
