#include "core/review/log/name_packing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace gryndle {
namespace {

// Names of every length, of name characters in both letter cases and of
// bytes no name holds: each form packs them as the plain one does, and
// refuses the same ones.
TEST(NamePacking, EveryFormPacksAsThePlainOne) {
    std::mt19937 random(11);
    const std::vector<TNamePacking> forms = FoldedNamePackings();
    const TNamePacking plain = forms.back();
    const std::string usual =
        " !#$%&'()-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_`abcdefghijklmnopqrstuvwxyz{}~";
    for (int round = 0; round < 20000; ++round) {
        char name[32] = {};
        const std::size_t length = random() % 31;
        for (std::size_t i = 0; i < length; ++i) {
            name[i] = random() % 40 == 0 ? static_cast<char>(random() % 256) : usual[random() % usual.size()];
            if (name[i] == '\0')
                name[i] = 'x';
        }
        std::uint64_t expected[3] = {};
        const bool packs = plain(name, length, expected);
        for (TNamePacking pack : forms) {
            std::uint64_t words[3] = {};
            ASSERT_EQ(pack(name, length, words), packs) << std::string(name, length);
            if (packs) {
                ASSERT_EQ(words[0], expected[0]) << std::string(name, length);
                ASSERT_EQ(words[1], expected[1]) << std::string(name, length);
                ASSERT_EQ(words[2], expected[2]) << std::string(name, length);
            }
        }
    }
}

// The greatest digits in every place, a refused byte at either end, a name too long.
TEST(NamePacking, EdgesOfTheName) {
    for (TNamePacking pack : FoldedNamePackings()) {
        char name[32] = {};
        std::uint64_t words[3] = {};
        std::memset(name, '~', 30);
        ASSERT_TRUE(pack(name, 30, words));
        EXPECT_EQ(words[0], 16985107389382393855u); // 56^11 - 1
        EXPECT_EQ(words[1], 16985107389382393855u);
        EXPECT_EQ(words[2], 96717311574015u); // 56^8 - 1
        name[0] = '/';
        EXPECT_FALSE(pack(name, 30, words));
        name[0] = '~';
        name[29] = '\x80';
        EXPECT_FALSE(pack(name, 30, words));
        EXPECT_TRUE(pack(name, 29, words));
        char empty[32] = {};
        ASSERT_TRUE(pack(empty, 0, words));
        EXPECT_EQ(words[0] | words[1] | words[2], 0u);
        std::memset(name, 'a', 31);
        EXPECT_FALSE(pack(name, 31, words));
    }
}

} // namespace
} // namespace gryndle
