/*
 * Compares the searches for ".MSG", alone or together with a single byte, with their plain loops
 * on random short texts. The plain loops are the measure: whatever they return, the other forms
 * must return too.
 */
#include "core/review/log/dot_msg_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace gryndle {
namespace {

// Random texts of the letters of ".MSG" in either case, among others.
TEST(DotMsgScans, FindWhatThePlainLoopsFind) {
    std::mt19937 random(3);
    const std::string alphabet = ".mMsSgGx\r\n\x1a";
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // Lengths run from 0 to 159, so empty texts occur too.
        for (std::size_t length = random() % 160; length > 0; --length)
            text += alphabet[random() % alphabet.size()];
        const char* begin = text.data();
        EXPECT_EQ(FindDotMsg(begin, text.size()), FindDotMsgPlain(begin, text.size()));
        EXPECT_EQ(FindDotMsgOrByte(begin, text.size(), '\x1a'),
                  FindDotMsgOrBytePlain(begin, text.size(), '\x1a'));
        for (TDotMsgOrByteSearch search : DotMsgOrByteForms())
            EXPECT_EQ(search(begin, text.size(), '\x1a'), FindDotMsgOrBytePlain(begin, text.size(), '\x1a'));
    }
}

} // namespace
} // namespace gryndle
