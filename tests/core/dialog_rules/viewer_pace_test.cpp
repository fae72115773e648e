#include "core/dialog_rules/viewer_pace.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace gryndle {
namespace {

constexpr std::size_t Smallest = 32 * 1024;
constexpr std::size_t Largest = 256 * 1024;

// The part sizes the pace takes over the given number of parts, each of which
// takes the time that cost gives for its bytes.
std::vector<std::size_t> Parts(const std::function<double(std::size_t)>& cost, int parts) {
    TViewerPace pace(Smallest, Largest, 256, 16 * 1024);
    std::vector<std::size_t> sizes;
    for (int i = 0; i < parts; ++i) {
        sizes.push_back(pace.PartBytes());
        pace.Measured(pace.PartBytes(), cost(pace.PartBytes()));
    }
    sizes.push_back(pace.PartBytes());
    return sizes;
}

TEST(TViewerPace, QuickPartsDoubleUpToTheLargestAndTheLinesWithThem) {
    TViewerPace pace(Smallest, Largest, 256, 16 * 1024);
    EXPECT_EQ(pace.PartBytes(), Smallest);
    EXPECT_EQ(pace.PartLines(), 256u);
    pace.Measured(Smallest, 1);
    EXPECT_EQ(pace.PartBytes(), 2 * Smallest);
    EXPECT_EQ(pace.PartLines(), 512u);
    for (int i = 0; i < 10; ++i)
        pace.Measured(pace.PartBytes(), 1);
    EXPECT_EQ(pace.PartBytes(), Largest);
    EXPECT_EQ(pace.PartLines(), 16u * 1024);
}

TEST(TViewerPace, ASlowPartShrinksTheNextToTheTargetAtOnceButNotBelowTheSmallest) {
    TViewerPace pace(Smallest, Largest, 256, 16 * 1024);
    for (int i = 0; i < 4; ++i)
        pace.Measured(pace.PartBytes(), 1);
    ASSERT_EQ(pace.PartBytes(), Largest);
    // A part four times too slow, as text that the layout finds harder starts.
    pace.Measured(Largest, 4 * ViewerPartMilliseconds);
    EXPECT_EQ(pace.PartBytes(), Largest / 4);
    pace.Measured(pace.PartBytes(), 100 * ViewerPartMilliseconds);
    EXPECT_EQ(pace.PartBytes(), Smallest);
    EXPECT_EQ(pace.PartLines(), 256u);
}

// What a part costs the text box: the layout of its last block, and each byte.
struct TCase {
    const char* shape;
    double fixed;
    double perMegabyte;
    std::size_t settles; // the part size the pace settles at
};

TEST(TViewerPace, SettlesAtTheLargestPartThatKeepsToTheTarget) {
    const TCase cases[] = {
        // A long line without break points: its last block's layout costs
        // most of the time however big the part, so the parts grow.
        {"one long line", 12, 20, Largest},
        {"bytes that cost most", 1, 200, 125829},
        {"a last block that alone takes too long", 40, 20, Smallest},
    };
    for (const TCase& c : cases) {
        const auto cost = [&](std::size_t bytes) {
            return c.fixed + c.perMegabyte * static_cast<double>(bytes) / (1 << 20);
        };
        const std::vector<std::size_t> sizes = Parts(cost, 20);
        EXPECT_NEAR(static_cast<double>(sizes.back()), static_cast<double>(c.settles),
                    0.02 * static_cast<double>(c.settles))
            << c.shape;
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            EXPECT_LE(sizes[i], 2 * sizes[i - 1]) << c.shape << ": a part at most twice the one before";
            // After the first parts, none takes longer than twice the target.
            if (i > 2 && c.fixed < ViewerPartMilliseconds) {
                EXPECT_LE(cost(sizes[i]), 2 * ViewerPartMilliseconds) << c.shape;
            }
        }
    }
}

} // namespace
} // namespace gryndle
