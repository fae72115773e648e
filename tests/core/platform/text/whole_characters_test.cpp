// Where names and texts are bytes of any value (POSIX), a cut keeps sound
// UTF-8 sequences whole and leaves every other byte a character of its own.

#include "core/platform/text/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace gryndle::platform {
namespace {

TEST(WholeCharactersLength, CutsBeforeAUtf8SequenceTheLimitFallsInside) {
    struct Case {
        const char* What;
        std::string Text;
        std::size_t Limit;
        std::size_t Length;
    };
    const Case cases[] = {
        {"ASCII", "abcdef", 3, 3},
        {"past the end", "ab", 5, 2},
        {"between two characters", "a\xC3\xA9\xC3\xA9", 3, 3},
        {"inside a two-byte one", "a\xC3\xA9\xC3\xA9", 4, 3},
        {"inside a three-byte one", "ab\xE2\x80\xA6", 4, 2},
        {"after its first byte of four", "ab\xF0\x9F\x98\x80", 3, 2},
        {"before its last byte of four", "ab\xF0\x9F\x98\x80", 5, 2},
        {"a combining mark", "Z\xCC\x81\xCC\x81", 4, 3},
        // Bytes that are no sound sequence are characters of their own.
        {"Latin-1", "caf\xE9\xE9", 4, 4},
        {"a lead byte without its continuation", "a\xC3z", 2, 2},
        {"stray continuation bytes", "a\x80\x80\x80\x80", 3, 3},
        {"an overlong form", "a\xE0\x80\x80", 2, 2},
        {"a surrogate", "a\xED\xA0\x80", 2, 2},
        {"the text ends inside the sequence", "a\xE2\x80", 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeCharactersLength(c.Text, c.Limit), c.Length) << c.What;
}

} // namespace
} // namespace gryndle::platform
