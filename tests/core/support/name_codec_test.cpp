/*
 * Converts names between bytes and UTF-16 so that any byte string survives the trip. Valid UTF-8
 * is decoded; each byte that is not part of it becomes the lone low surrogate 0xDC00 plus the
 * byte, so 0xE9 gives 0xDCE9. Encoding turns these escapes back into their bytes.
 */
#include "core/support/name_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace gryndle {
namespace {

TEST(NameCodec, DecodesUtf8AndEscapesEveryOtherByte) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // A refused sequence is escaped byte by byte. U+10080 is the pair D800 DC80, so the encoder
    // must recognise pairs before escapes, or DC80 would come back as the single byte 0x80.
    const Case cases[] = {
        {"", u""},
        {"mail.log", u"mail.log"},
        {"caf\xc3\xa9", u"caf\u00e9"},
        {"caf\xe9", u"caf\xdce9"},                         // Latin-1
        {"\xe5\xb9\xb4", u"\u5e74"},                       // three bytes
        {"\xf0\x9f\x93\xa7", u"\U0001F4E7"},               // four bytes: a surrogate pair
        {"\xf0\x90\x82\x80", u"\U00010080"},               // its low half looks like an escape
        {"\xc0\xaf", u"\xdcc0\xdcaf"},                     // overlong "/"
        {"\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf"},           // overlong, three bytes
        {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"}, // beyond U+10FFFF
        {"\xe2\x82", u"\xdce2\xdc82"},                     // cut short at the end
        {"\xe2\x82x", u"\xdce2\xdc82x"},                   // cut short by a plain byte
        {"a\xff\xfe"
         "b",
         u"a\xdcff\xdcfe"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideFromBytes(c.bytes), c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(BytesFromWide(c.text), c.bytes) << testing::PrintToString(c.bytes);
    }
}

TEST(NameCodec, EveryByteStringComesBackUnchanged) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // The braces make a string of exactly two bytes, zero bytes included.
            const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(BytesFromWide(WideFromBytes(bytes)), bytes) << first << " " << second;
        }
    }
    // The fixed seed gives the same engine output in each run, and up to 12 bytes leave room for
    // three- and four-byte sequences that the pairs above cannot form.
    std::mt19937 random(14);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 12);
    for (int i = 0; i < 200000; ++i) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : bytes)
            c = static_cast<char>(byte(random));
        ASSERT_EQ(BytesFromWide(WideFromBytes(bytes)), bytes) << testing::PrintToString(bytes);
    }
}

TEST(NameCodec, TypedTextBecomesItsUtf8) {
    EXPECT_EQ(BytesFromWide(u"C:\\Programme\\M\u00fcll"), "C:\\Programme\\M\xc3\xbcll");
    EXPECT_EQ(WideFromBytes(BytesFromWide(u"\u65e5\u672c \U0001F600")), u"\u65e5\u672c \U0001F600");
    // Lone surrogates that no decoding gives: the replacement character.
    EXPECT_EQ(BytesFromWide(u"a\xd800z"), "a\xef\xbf\xbdz");
    // 0xDC41 would stand for the byte 0x41, but plain ASCII is never escaped, so this is no
    // escape.
    EXPECT_EQ(BytesFromWide(u"\xdc41"), "\xef\xbf\xbd");
    EXPECT_EQ(BytesFromWide(u"\xd800"), "\xef\xbf\xbd");
}

} // namespace
} // namespace gryndle
