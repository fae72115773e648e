#include "core/review/log/dot_msg_scan.h"
#include "core/review/quarantine/name_order.h"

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

// Runs of name characters of every length up to a few blocks, stopped by
// bytes of every kind no name holds, or by the low end.
TEST(DotMsgScans, FindWhereANameRunBeginsAsThePlainLoopFinds) {
    std::mt19937 random(7);
    const std::vector<TNameRunSearch> forms = NameRunForms();
    const TNameRunSearch plain = forms.back();
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t length = random() % 80;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(random() % 12 == 0 ? random() % 256 : 'A' + random() % 26);
        const std::size_t low = length == 0 ? 0 : random() % (length + 1);
        const std::size_t end = low + (length == low ? 0 : random() % (length - low + 1));
        for (TNameRunSearch search : forms)
            ASSERT_EQ(search(text.data(), low, end), plain(text.data(), low, end)) << round;
    }
    // Every byte, where the fast forms look at sixteen at once.
    for (int c = 0; c < 256; ++c) {
        const std::string text = std::string(16, 'n') + static_cast<char>(c) + std::string(15, 'n');
        for (TNameRunSearch search : forms) {
            EXPECT_EQ(search(text.data(), 0, text.size()),
                      IsNameChar(static_cast<unsigned char>(c)) ? 0u : 17u)
                << c;
        }
    }
}

} // namespace
} // namespace gryndle
