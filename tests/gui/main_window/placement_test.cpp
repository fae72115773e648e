// The main window's placement: outer bounds (frame included) stored and
// restored as they are, and the size limits on every system.

#include "gui/main_window/window_limits.h"
#include "testkit/gui/main_window_fixture.h"

#include <QScreen>

namespace gryndle {

// Stands outside the unnamed namespace: GoogleTest finds it by argument-dependent lookup, which
// does not look into unnamed namespaces.
void PrintTo(const TBounds& b, std::ostream* out) {
    *out << "(" << b.Left << ", " << b.Top << ") " << b.Width << " x " << b.Height;
}

namespace {

using testkit::MainWindowTest;
using testkit::PlacementKeyPath;

// The size is brought within the limits first, then the position is moved so that this size fits.
// For a left of 900 and a width of 700 the window ends at the right edge: 1024 - 700 = 324, and
// likewise 740 - 520 = 220 for the top. The rows with 0x7fffffff also rule out adding position and
// size in a 32-bit int, which would overflow.
TEST(FitOnWorkArea, KeepsBoundsWithinTheLimitsAndOnTheWorkArea) {
    const TBounds area{0, 0, 1024, 740};
    const struct {
        TBounds stored;
        TBounds fitted;
    } cases[] = {
        {{10, 20, 700, 520}, {10, 20, 700, 520}},
        {{10, 20, 0x7fffffff, 0x7fffffff}, {0, 0, 1024, 740}},
        {{10, 20, 100, 100}, {10, 20, 600, 480}},
        {{-5000, -5000, 700, 520}, {0, 0, 700, 520}},
        {{0x7fffffff, 0x7fffffff, 700, 520}, {324, 220, 700, 520}},
        {{900, 600, 700, 520}, {324, 220, 700, 520}},
        {{-0x7fffffff - 1, 5, -20, 500}, {0, 5, 600, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitOnWorkArea(c.stored, area), c.fitted);
    // A work area smaller than the smallest size: the window fills it.
    EXPECT_EQ(FitOnWorkArea({50, 50, 700, 520}, {100, 0, 500, 400}), (TBounds{100, 0, 500, 400}));
}

// The primary screen without the space that panels and taskbars reserve.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST_F(MainWindowTest, StoresAndRestoresTheOuterBounds) {
    MainWindow& first = Create();
    QRect created = first.frameGeometry();
    EXPECT_EQ(created.size(), QSize(638, 480)) << "the outer size as designed";
    // Without a frame the inner and outer sizes are equal, and the test could not tell which of
    // them is stored.
    EXPECT_NE(first.geometry().size(), created.size()) << "the test needs a frame";
    EXPECT_EQ(created.center(), WorkArea().center());
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Width"), 638);
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Height"), 480);
    first.close();

    // Written only after the first window is closed, because closing stores that window's own
    // placement and would overwrite these values.
    registry_.PutDWord(PlacementKeyPath, "Left", 40);
    registry_.PutDWord(PlacementKeyPath, "Top", 30);
    registry_.PutDWord(PlacementKeyPath, "Width", 700);
    registry_.PutDWord(PlacementKeyPath, "Height", 520);
    MainWindow& second = Create();
    EXPECT_EQ(second.frameGeometry(), QRect(40, 30, 700, 520));
    second.close();
    for (auto [name, value] : {std::pair{"Left", 40}, {"Top", 30}, {"Width", 700}, {"Height", 520}})
        EXPECT_EQ(registry_.DWord(PlacementKeyPath, name), value) << name;
}

TEST_F(MainWindowTest, BringsAStoredPlacementBackWithinTheLimits) {
    const struct {
        std::int32_t left, top, width, height;
    } cases[] = {
        {10, 10, 0x7fffffff, 0x7fffffff},
        {-5000, -5000, 700, 520},
        {0x7fffffff, 100, 700, 520},
        {10, 10, 1, 1},
        {10, 10, -700, -520},
    };
    for (const auto& c : cases) {
        // Closing the window of the previous pass stored its corrected placement, so all four
        // values are set again for each case.
        registry_.PutDWord(PlacementKeyPath, "Left", c.left);
        registry_.PutDWord(PlacementKeyPath, "Top", c.top);
        registry_.PutDWord(PlacementKeyPath, "Width", c.width);
        registry_.PutDWord(PlacementKeyPath, "Height", c.height);
        MainWindow& form = Create();
        QRect outer = form.frameGeometry();
        EXPECT_TRUE(WorkArea().contains(outer)) << c.left << " " << c.width;
        // The limits hold for the outer size, frame included; the cases with sizes of 1 and below
        // zero end at this minimum.
        EXPECT_GE(outer.width(), MinWindowWidth);
        EXPECT_GE(outer.height(), MinWindowHeight);
        form.close();
    }
}

TEST_F(MainWindowTest, KeepsTheWindowWithinItsLimits) {
    MainWindow& form = Create();
    // resize sets the size inside the frame, while the limits apply to the outer size, hence the
    // checks on frameGeometry.
    form.resize(100, 100);
    EXPECT_EQ(form.frameGeometry().size(), QSize(MinWindowWidth, MinWindowHeight));
    form.resize(5000, 5000);
    EXPECT_EQ(form.frameGeometry().size(), WorkArea().size());
    // Called directly with a screen size of its own, so these limits are checked without a real
    // screen of 1920 x 1080.
    TMinMaxInfo limits = MainWindowLimits(1920, 1080);
    EXPECT_EQ(limits.ptMaxPosition.x, 1);
    EXPECT_EQ(limits.ptMaxPosition.y, 1);
    EXPECT_EQ(limits.ptMaxSize.x, 1920);
    EXPECT_EQ(limits.ptMinTrackSize.y, 480);
    EXPECT_EQ(limits.ptMaxTrackSize.y, 1080);
}

} // namespace
} // namespace gryndle
