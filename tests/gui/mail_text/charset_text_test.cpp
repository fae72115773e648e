// Charsets a message may declare that do not read ASCII as ASCII, and bytes
// the UTF forms cannot take.

#include "gui/mail_text/charset_text.h"
#include "gui/mail_text/encoded_words.h"
#include "gui/mail_text/header_text.h"

#include <gtest/gtest.h>

#include <string>

namespace gryndle {
namespace {

// A message whose body is UTF-16 or EBCDIC declares so in its Content-Type; a
// Latin-1 name in its From line read in that charset turns the whole line,
// the address with it, into other letters.
TEST(HeaderText, ReadsRawBytesOnlyInACharsetThatKeepsAsciiAsItIs) {
    const std::string from = "From: Jos\xE9 <jose@example.com>";
    for (const char* declared :
         {"UTF-16", "utf-16le", "UTF-16BE", "UTF-32", "UTF-32LE", "IBM037", "ibm-1047", "cp875"}) {
        EXPECT_EQ(HeaderText(from, {declared}).toStdString(), "From: Jos\u00E9 <jose@example.com>")
            << declared;
    }
}

TEST(DecodeInCharset, GivesNoTextForBytesTheUtfFormsCannotTake) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"UTF-16", QByteArray("abc")},         // half a unit at the end
        {"UTF-16", QByteArray("\xD8\x00", 2)}, // a lone surrogate
        {"UTF-16BE", QByteArray("\xDC\x00\x00\x41", 4)},
        {"UTF-32", QByteArray("\x00\x11\x00\x00", 4)}, // beyond U+10FFFF
        {"UTF-32", QByteArray("abcde")},
    };
    for (const auto& [charset, bytes] : cases)
        EXPECT_EQ(DecodeInCharset(charset, bytes), std::nullopt)
            << charset << " " << bytes.toHex().constData();
    EXPECT_EQ(DecodeEncodedWords("=?UTF-16?B?YWJj?="), "=?UTF-16?B?YWJj?=")
        << "a word of odd length stays as written";
}

} // namespace
} // namespace gryndle
