/*
 * Checks that the byte searches return the same pointer as their plain counterparts, on thousands
 * of short random texts.
 */
#include "core/platform/text/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace gryndle::platform {
namespace {

// Random texts of the bytes the searches look for, among others.
TEST(ByteScans, FindWhatThePlainLoopsFind) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(3);
    const std::string alphabet = ".mMsSgGx\r\n\x1a";
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // Lengths run from 0 to 159, so empty texts come up too.
        for (std::size_t length = random() % 160; length > 0; --length)
            text += alphabet[random() % alphabet.size()];
        const char* begin = text.data();
        const char* end = begin + text.size();
        EXPECT_EQ(FindFirstOf3(begin, end, '\n', '\r', '\x1a'),
                  FindFirstOf3Plain(begin, end, '\n', '\r', '\x1a'));
        EXPECT_EQ(FindLastOf2(begin, end, '\r', '\n'), FindLastOf2Plain(begin, end, '\r', '\n'));
    }
}

} // namespace
} // namespace gryndle::platform
