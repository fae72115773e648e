/*
 * Checks ApplyNameChanges, which updates a list of names in descending order from two lists, the
 * names that stand and the names that are gone, and returns whether the list changed. The first
 * test runs hand-made cases. The second compares random input with sets ordered by the same
 * comparison.
 */
#include "core/review/quarantine/name_changes.h"
#include "core/review/quarantine/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace gryndle {
namespace {

using Names = std::vector<std::string>;

// Turns the three-way comparison into the strict order that std::set needs. A negative result puts
// a first, so walking such a set gives the greatest name first.
struct Greater {
    bool operator()(const std::string& a, const std::string& b) const {
        return CompareNamesDescending(a, b) < 0;
    }
};

TEST(ApplyNameChanges, TakesGoneNamesOutAndPutsStandingOnesInOnce) {
    const struct {
        const char* What;
        Names Before;
        // The standing names come first, the gone ones second: {{"D"}, {"B"}} on C, B, A puts D in
        // front and takes B out, giving D, C, A.
        TNameChanges Changes;
        Names After;
        bool Changed;
    } cases[] = {
        {"nothing told", {"B", "A"}, {}, {"B", "A"}, false},
        {"into an empty listing", {}, {{"C", "A"}, {}}, {"C", "A"}, true},
        {"all gone", {"B", "A"}, {{}, {"B", "A"}}, {}, true},
        {"at either end and between", {"D", "B"}, {{"E", "C", "A"}, {}}, {"E", "D", "C", "B", "A"}, true},
        {"standing and listed already", {"B", "A"}, {{"B"}, {}}, {"B", "A"}, false},
        {"gone and never listed", {"B", "A"}, {{}, {"C"}}, {"B", "A"}, false},
        {"renamed", {"C", "B", "A"}, {{"D"}, {"B"}}, {"D", "C", "A"}, true},
        {"a prefix of a listed name", {"AB", "A"}, {{"ABC"}, {"A"}}, {"ABC", "AB"}, true},
        {"high bytes above plain ones", {"z"}, {{"\xe9"}, {}}, {"\xe9", "z"}, true},
    };
    for (const auto& c : cases) {
        Names names = c.Before;
        EXPECT_EQ(ApplyNameChanges(names, c.Changes), c.Changed) << c.What;
        EXPECT_EQ(names, c.After) << c.What;
    }
}

// Against a set of names: any listing, any changes, the order of a fresh sort.
TEST(ApplyNameChanges, GivesWhatAFreshListingWould) {
    std::mt19937 random(11);
    // Six characters and at most four of them to a name keep the names few, so that changes also
    // hit names already listed.
    const std::string alphabet = "AaB0.\xe9";
    auto name = [&] {
        std::string made;
        for (std::size_t length = 1 + random() % 4; length > 0; --length)
            made += alphabet[random() % alphabet.size()];
        return made;
    };
    for (int round = 0; round < 300; ++round) {
        std::set<std::string, Greater> listed;
        for (std::size_t count = random() % 60; count > 0; --count)
            listed.insert(name());
        std::set<std::string, Greater> standing;
        std::set<std::string, Greater> gone;
        for (std::size_t count = random() % 20; count > 0; --count) {
            const std::string touched = name();
            // A name goes into one of the two sets at most, so the expected result does not depend
            // on whether removals or additions come first.
            if (!standing.count(touched) && !gone.count(touched))
                (random() % 2 ? standing : gone).insert(touched);
        }
        std::set<std::string, Greater> expected = listed;
        for (const std::string& goneName : gone)
            expected.erase(goneName);
        expected.insert(standing.begin(), standing.end());

        Names names(listed.begin(), listed.end());
        const bool changed = ApplyNameChanges(
            names, {Names(standing.begin(), standing.end()), Names(gone.begin(), gone.end())});
        EXPECT_EQ(names, Names(expected.begin(), expected.end())) << "round " << round;
        // A standing name already listed, or a gone one that never was, leaves the sets equal and
        // must not count as a change.
        EXPECT_EQ(changed, expected != listed) << "round " << round;
    }
}

} // namespace
} // namespace gryndle
