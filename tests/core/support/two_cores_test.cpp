#include "core/support/two_cores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace gryndle {
namespace {

// A core held up on its first item leaves every other item to the other
// core (which waits for it to begin that item), and each item is run once.
TEST(ShareOnTwoCores, TheFreeCoreTakesWhatTheHeldOneCannot) {
    constexpr std::size_t Items = 64;
    std::vector<int> coreOf(Items, -1);
    std::vector<std::atomic<int>> runs(Items);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t doneByCore0 = 0;
    bool coreOneBegun = false;
    ShareOnTwoCores(Items, [&](int core, std::size_t item) {
        ++runs[item];
        coreOf[item] = core;
        std::unique_lock lock(mutex);
        if (core == 1) {
            coreOneBegun = true;
            changed.notify_all();
            changed.wait(lock, [&] { return doneByCore0 == Items - 1; });
            return;
        }
        changed.wait(lock, [&] { return coreOneBegun; });
        ++doneByCore0;
        changed.notify_all();
    });
    for (std::size_t item = 0; item < Items; ++item)
        EXPECT_EQ(runs[item].load(), 1) << item;
    EXPECT_EQ(std::count(coreOf.begin(), coreOf.end(), 0), static_cast<std::ptrdiff_t>(Items - 1));
    EXPECT_EQ(std::count(coreOf.begin(), coreOf.end(), 1), 1);
}

// A failing item is raised once both cores stopped, and the items left are
// not begun: each other item takes a while, so the other core could begin
// only a few of them before the failure stops it, where it would otherwise
// go through them all.
TEST(ShareOnTwoCores, RaisesWhatAnItemRaisedAndBeginsNoMore) {
    constexpr std::size_t Items = 1000;
    std::atomic<std::size_t> begun{0};
    EXPECT_THROW(ShareOnTwoCores(Items,
                                 [&](int, std::size_t item) {
                                     ++begun;
                                     if (item == 0)
                                         throw std::runtime_error("unreadable");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 }),
                 std::runtime_error);
    const std::size_t atReturn = begun.load();
    EXPECT_LT(atReturn, Items / 2);
    // Nothing runs on after the call returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(begun.load(), atReturn);
}

} // namespace
} // namespace gryndle
