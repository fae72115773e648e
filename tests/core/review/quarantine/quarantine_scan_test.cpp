#include "core/platform/files/files.h"
#include "core/review/quarantine/name_order.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/support/fileutils.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "testkit/failing_allocation.h"

#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

TEST(ScanQuarantine, ListsMessageFilesOfAnyLetterCaseGreatestFirst) {
    TempDir dir;
    for (const char* name : {"abc.msg", "ABD.msg", "ABB.MSG", "x.rcp", "y.txt", "z.Msg"})
        WriteFile(dir / name, "");
    testkit::MakeFolder(dir / "FOLDER.MSG");
    TMessageNames names;
    ScanQuarantine(names, dir.Folder());
    SortMessageNames(names);
    EXPECT_EQ(names, (TMessageNames{"z.Msg", "abc.msg", "FOLDER.MSG", "ABD.msg", "ABB.MSG"}));
}

TEST(ScanQuarantine, KeepsWholeNamesListedCutAndReplacesTheLastListing) {
    TempDir dir;
    const std::string longName = "0123456789012345678901234567890123456789.MSG";
    WriteFile(dir / longName, "");
    TMessageNames names{"stale.msg"};
    ScanQuarantine(names, dir.Folder());
    EXPECT_EQ(names, (TMessageNames{longName})) << "file operations use the whole name";
    EXPECT_EQ(ListedName(names[0]), longName.substr(0, 30));

    TempDir empty;
    ScanQuarantine(names, empty.Folder());
    EXPECT_TRUE(names.empty());
    ScanQuarantine(names, empty / "missing" + platform::PathDelim);
    EXPECT_TRUE(names.empty());
}

TEST(SortMessageNames, SortsAsOneComparisonOfWholeNamesWould) {
    std::mt19937 random(23);
    // Names alike in their first eight bytes and beyond, prefixes of each other, high bytes.
    const std::string alphabet = "Qq0.mMsg\xe9~ ";
    for (std::size_t count : {0, 1, 7, 1000, 70000}) {
        TMessageNames names;
        for (std::size_t i = 0; i < count; ++i) {
            std::string name = random() % 2 ? "QUEUED00" : "";
            for (std::size_t length = random() % 12; length > 0; --length)
                name += alphabet[random() % alphabet.size()];
            names.push_back(name);
        }
        TMessageNames expected = names;
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return CompareNamesDescending(a, b) < 0;
        });
        SortMessageNames(names);
        EXPECT_EQ(names, expected) << count;
    }
}

// A stamp tells a later change once the clock is past the step it counts in:
// a change within the same step would leave it as it is.
TEST(StampTellsLaterChanges, OnlyAStampBelowTheSecondWhoseStepTheClockHasPassed) {
    constexpr std::int64_t Second = 1000000000;
    constexpr std::int64_t At = 1700000000 * Second;
    const struct {
        std::int64_t Stamp, Clock;
        bool Tells;
    } cases[] = {
        {At + 123456789, At + 123456790, true}, // 1 ns steps
        {At + 123456789, At + 5 * Second, true},
        {At + 123456789, At + 123456789, false}, // the same tick
        {At + 123456789, At, false},             // a stamp ahead of the clock
        {At + 123456700, At + 123456750, false}, // 100 ns steps, as on Windows
        {At + 123456700, At + 123456800, true},
        {At + 120000000, At + 125000000, false}, // 10 ms steps, as on exFAT
        {At + 120000000, At + 129999999, false},
        {At + 120000000, At + 130000000, true},
        {At + 100000000, At + 150000000, false}, // 100 ms steps
        {At + 100000000, At + 200000000, true},
        {At, At + 9 * Second, false}, // whole seconds
    };
    for (const auto& c : cases)
        EXPECT_EQ(StampTellsLaterChanges({1, 2, c.Stamp}, c.Clock), c.Tells) << c.Stamp << " at " << c.Clock;
}

// The listing read and sorted in blocks on two cores is the listing read
// whole and sorted, however the blocks fall: names alike in their first
// sixteen bytes and beyond, in any letter case, a folder among them.
TEST(ListQuarantineSorted, GivesTheOrderOfOneSortedListing) {
    TempDir dir;
    std::mt19937 random(5);
    const std::string alphabet = "Qq0m~ ";
    for (int i = 0; i < 300; ++i) {
        std::string name = random() % 2 ? "QUEUED0000000000" : "";
        for (std::size_t length = random() % 6; length > 0; --length)
            name += alphabet[random() % alphabet.size()];
        WriteFile(dir / (name + (random() % 2 ? ".MSG" : ".msg")), "");
        WriteFile(dir / (name + ".RCP"), "");
    }
    testkit::MakeFolder(dir / "FOLDER.MSG");
    TMessageNames expected;
    ScanQuarantine(expected, dir.Folder());
    SortMessageNames(expected);
    // Fewer where letter case makes no other name.
    ASSERT_GT(expected.size(), 100u);
    for (std::size_t blockSize : {1, 7, 64, 1 << 15}) {
        TMessageNames names{"stale.msg"};
        EXPECT_TRUE(ListQuarantineSorted(names, dir.Folder(), blockSize)) << "blocks of " << blockSize;
        EXPECT_EQ(names, expected) << "blocks of " << blockSize;
    }
    TMessageNames names{"stale.msg"};
    EXPECT_FALSE(ListQuarantineSorted(names, dir / "missing" + platform::PathDelim));
    EXPECT_TRUE(names.empty());
}

// One refresh as the cycle runs it: the stamp, the probe file, the listing.
bool Refresh(TQuarantineListing& listing, TMessageNames& names, const TempDir& dir) {
    EXPECT_TRUE(listing.Usable(dir.Folder()));
    return listing.Refresh(names, dir.Folder());
}

// Whether the system tells this folder's changes, so that a refresh looks
// again at the names told instead of listing.
bool ChangesAreTold(const TempDir& dir) {
    platform::TFolderFeed feed;
    return feed.Watch(dir.Folder());
}

// Whatever changes the folder right after a listing, within the same second or
// the same tick of the clock, the next refresh lists it; a change whose stamp
// looks as before (a coarse or late file system) is seen by the next refresh
// where the system tells the folder's changes, and otherwise by the next full
// listing, at most FullListingEvery refreshes on.
TEST(TQuarantineListing, AChangedFolderIsAlwaysSeenByTheNextFullListing) {
    namespace fs = std::filesystem;
    struct Change {
        const char* What;
        std::function<void(const TempDir&)> Make;
        TMessageNames After;
    };
    const Change changes[] = {
        {"a pair added",
         [](const TempDir& dir) {
             WriteFile(dir / "C.MSG", "");
             WriteFile(dir / "C.RCP", "");
         },
         {"C.MSG", "B.MSG", "A.MSG"}},
        {"a pair removed",
         [](const TempDir& dir) {
             fs::remove(dir / "B.MSG");
             fs::remove(dir / "B.RCP");
         },
         {"A.MSG"}},
        {"a pair renamed",
         [](const TempDir& dir) {
             fs::rename(dir / "B.MSG", dir / "D.MSG");
             fs::rename(dir / "B.RCP", dir / "D.RCP");
         },
         {"D.MSG", "A.MSG"}},
    };
#ifdef _WIN32
    // The C++ library here cannot set a folder's time; the stamp is not put back.
    const std::vector<bool> hiding{false};
#else
    const std::vector<bool> hiding{false, true};
#endif
    for (const Change& change : changes) {
        for (bool hidden : hiding) {
            SCOPED_TRACE(std::string(change.What) + (hidden ? ", its stamp put back" : ""));
            TempDir dir;
            for (const char* name : {"A.MSG", "A.RCP", "B.MSG", "B.RCP"})
                WriteFile(dir / name, "");
            TQuarantineListing listing;
            TMessageNames names;
            EXPECT_TRUE(Refresh(listing, names, dir));
            ASSERT_EQ(names, (TMessageNames{"B.MSG", "A.MSG"}));
            const int listings = listing.Listings();
            const fs::file_time_type stamp = fs::last_write_time(dir.Path());
            change.Make(dir);
            if (!hidden) {
                EXPECT_TRUE(Refresh(listing, names, dir));
                EXPECT_EQ(names, change.After);
                continue;
            }
            fs::last_write_time(dir.Path(), stamp);
            if (ChangesAreTold(dir)) {
                EXPECT_TRUE(Refresh(listing, names, dir));
                EXPECT_EQ(names, change.After);
                EXPECT_EQ(listing.Listings(), listings) << "brought up to date, not listed";
                EXPECT_EQ(listing.Updates(), 1);
                continue;
            }
            int refreshes = 0;
            while (names != change.After && refreshes < TQuarantineListing::FullListingEvery) {
                Refresh(listing, names, dir);
                ++refreshes;
            }
            EXPECT_EQ(names, change.After) << "after " << refreshes << " refreshes";
            EXPECT_EQ(listing.Listings(), listings + 1);
        }
    }
}

// Nothing changed: the listing is kept, on file systems whose stamps tell;
// another folder is listed at once.
TEST(TQuarantineListing, KeepsTheListingOfAnUnchangedFolder) {
    TempDir dir;
    WriteFile(dir / "A.MSG", "");
    TQuarantineListing listing;
    TMessageNames names;
    Refresh(listing, names, dir);
    const std::optional<platform::TFolderStamp> stamp = platform::StampFolder(dir.Path());
    ASSERT_TRUE(stamp.has_value());
    if (stamp->ChangedNs % 1000000000 == 0)
        GTEST_SKIP() << "this file system stamps whole seconds: every refresh lists";
    for (int i = 1; i < TQuarantineListing::FullListingEvery; ++i)
        EXPECT_FALSE(Refresh(listing, names, dir));
    EXPECT_EQ(listing.Listings(), 1);
    EXPECT_FALSE(Refresh(listing, names, dir)) << "listed again, nothing changed";
    EXPECT_EQ(listing.Listings(), 2);
    EXPECT_EQ(names, (TMessageNames{"A.MSG"}));

    TempDir other;
    WriteFile(other / "B.MSG", "");
    EXPECT_TRUE(Refresh(listing, names, other));
    EXPECT_EQ(names, (TMessageNames{"B.MSG"}));
}

// A refresh whose log cannot be read keeps nothing of its listing: the names
// stay as they were, and the next refresh lists what changed meanwhile.
TEST(TQuarantineListing, AnAbandonedListingChangesNothing) {
    TempDir dir;
    WriteFile(dir / "A.MSG", "");
    TQuarantineListing listing;
    TMessageNames names;
    Refresh(listing, names, dir);
    WriteFile(dir / "B.MSG", "");
    ASSERT_TRUE(listing.Usable(dir.Folder()));
    listing.Start(names, dir.Folder());
    listing.Abandon();
    EXPECT_EQ(names, (TMessageNames{"A.MSG"}));
    EXPECT_EQ(listing.Listings(), 1);
    EXPECT_THROW(listing.Finish(names), std::logic_error);
    EXPECT_TRUE(Refresh(listing, names, dir));
    EXPECT_EQ(names, (TMessageNames{"B.MSG", "A.MSG"}));
}

#ifndef _WIN32
// While it stands, this process can open no more files, as when its table of
// open files is full.
class NoFileOpens {
public:
    NoFileOpens() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // The lowest free descriptor: every one below it is taken.
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowest);
        rlimit none = saved_;
        none.rlim_cur = static_cast<rlim_t>(lowest);
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFileOpens() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFileOpens(const NoFileOpens&) = delete;
    NoFileOpens& operator=(const NoFileOpens&) = delete;

private:
    rlimit saved_{};
};

// A listing that could not read the folder lacks names that neither the stamp
// nor the system's feed will tell, since nothing changes the folder: the next
// refresh lists it again.
TEST(TQuarantineListing, AFolderThatCouldNotBeReadIsListedAgain) {
    TempDir dir;
    WriteFile(dir / "A.MSG", "");
    TQuarantineListing listing;
    TMessageNames names;
    ASSERT_TRUE(listing.Usable(dir.Folder()));
    {
        NoFileOpens full;
        listing.Start(names, dir.Folder());
        listing.Finish(names);
    }
    ASSERT_EQ(names, TMessageNames{}) << "the folder was read after all";
    Refresh(listing, names, dir);
    EXPECT_EQ(names, (TMessageNames{"A.MSG"}));
}
#endif

#ifndef _WIN32
// Whichever allocation fails while the names are brought up to date, they stay
// as they were, and the refresh after it still gives what a fresh listing
// does, though the failed one spent the changes told.
TEST(TQuarantineListing, AnUpdateOutOfMemoryLeavesTheNamesAndListsWholeNext) {
    if (!ChangesAreTold(TempDir()))
        GTEST_SKIP() << "the system does not tell this folder's changes: nothing is brought up to date";
    // Longer than a string holds in itself: every copy of one allocates.
    const std::string first = "QUEUED00000000000001.MSG";
    const std::string second = "QUEUED00000000000002.MSG";
    const std::string third = "QUEUED00000000000003.MSG";
    const std::string fourth = "QUEUED00000000000004.MSG";
    for (long failing = 0;; ++failing) {
        ASSERT_LT(failing, 100) << "the update never got through";
        TempDir dir;
        WriteFile(dir / first, "");
        WriteFile(dir / third, "");
        TQuarantineListing listing;
        TMessageNames names;
        Refresh(listing, names, dir);
        // No room to spare: one name more needs more.
        names.shrink_to_fit();
        WriteFile(dir / second, "");
        WriteFile(dir / fourth, "");
        std::filesystem::remove(dir / first);
        const TMessageNames before = names;
        ASSERT_TRUE(listing.Usable(dir.Folder()));
        listing.Start(names, dir.Folder());
        bool failed = false;
        {
            testkit::FailingAllocation fails(failing);
            try {
                listing.Finish(names);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        if (failed)
            EXPECT_EQ(names, before) << "allocation " << failing << " failed";
        else
            EXPECT_EQ(listing.Updates(), 1) << "brought up to date";
        Refresh(listing, names, dir);
        ASSERT_EQ(names, (TMessageNames{fourth, third, second})) << "allocation " << failing << " failed";
        if (!failed)
            break;
    }
}
#endif

// Folders, links, names that cannot match, letter cases: the names to look
// again at, made at random into a folder the refreshes follow.
void ChangeAtRandom(const TempDir& dir, std::mt19937& random) {
    namespace fs = std::filesystem;
    static const char* const endings[] = {".MSG", ".msg", ".Msg", ".RCP", ".MSGX", ""};
    const std::string name = std::string(1, "ABCDEFGH"[random() % 8]) + endings[random() % 6];
    const std::string other = std::string(1, "ABCDEFGH"[random() % 8]) + endings[random() % 6];
    std::error_code ignored; // a change of something not there changes nothing
    switch (random() % 6) {
    case 0:
        std::ofstream(dir / name, std::ios::binary) << "";
        break;
    case 1:
        fs::remove_all(dir / name, ignored);
        break;
    case 2:
        fs::rename(dir / name, dir / other, ignored);
        break;
    case 3:
        fs::create_directory(dir / name, ignored);
        break;
#ifndef _WIN32
    case 4:
        fs::create_symlink("nowhere", dir / name, ignored);
        break;
#endif
    default:
        fs::create_hard_link(dir / other, dir / name, ignored);
        break;
    }
}

// However the folder changes, between refreshes or while one runs, each
// refresh gives what a fresh listing gives once the changes are done, where
// the system tells the changes; elsewhere the stamp may miss a change made
// within the file system's clock tick (the Windows build under wine stamps by
// the kernel's coarse clock and reads a precise one), and the next full
// listing, at most FullListingEvery refreshes on, gives it.
TEST(TQuarantineListing, FollowsEveryChangeAsAFullListingWould) {
    TempDir dir;
    std::mt19937 random(17);
    TQuarantineListing listing;
    TMessageNames names;
    auto fresh = [&] {
        TMessageNames listed;
        ScanQuarantine(listed, dir.Folder());
        SortMessageNames(listed);
        return listed;
    };
    const bool told = ChangesAreTold(dir);
    // The refresh after the changes, and where they are not told those after it up to a full listing.
    auto refreshAfterChanges = [&] {
        Refresh(listing, names, dir);
        for (int refreshes = 1; !told && names != fresh() && refreshes < TQuarantineListing::FullListingEvery;
             ++refreshes)
            Refresh(listing, names, dir);
    };
    for (int round = 0; round < 200; ++round) {
        for (std::size_t count = random() % 4; count > 0; --count)
            ChangeAtRandom(dir, random);
        refreshAfterChanges();
        ASSERT_EQ(names, fresh()) << "round " << round;
    }
    if (told) {
        EXPECT_GT(listing.Updates(), 100);
    }

    // Changes made while a refresh runs, a full listing or not, are seen by
    // the refresh after them.
    for (int round = 0; round < 40; ++round) {
        std::mt19937 changing(static_cast<unsigned>(round));
        std::atomic<bool> refreshed = false;
        std::thread changer([&] {
            for (int i = 0; i < 20 || !refreshed; ++i)
                ChangeAtRandom(dir, changing);
        });
        if (round % 2 == 0)
            listing.Forget();
        Refresh(listing, names, dir);
        refreshed = true;
        changer.join();
        refreshAfterChanges();
        ASSERT_EQ(names, fresh()) << "round " << round;
    }
}

// Where a change may have gone untold, the refresh lists the folder whole:
// more changes than the system keeps, another folder put in the place of the
// listed one, a refresh that failed after it was told the changes.
TEST(TQuarantineListing, ListsWholeWhereAChangeMayHaveGoneUntold) {
    namespace fs = std::filesystem;
    TempDir parent;
    if (!ChangesAreTold(parent))
        GTEST_SKIP() << "the system does not tell this folder's changes: every changed folder is listed";
    const std::string folder = parent / "Q" + platform::PathDelim;
    fs::create_directory(parent / "Q");
    WriteFile(folder + "A.MSG", "");
    TQuarantineListing listing;
    TMessageNames names;
    auto refresh = [&] {
        EXPECT_TRUE(listing.Usable(folder));
        return listing.Refresh(names, folder);
    };
    refresh();
    refresh();
    ASSERT_EQ(listing.Updates(), 1);
    ASSERT_EQ(listing.Listings(), 1);

    // The system keeps some 16,000 changes by default.
    for (int i = 0; i < 20000; ++i)
        WriteFile(folder + "F" + std::to_string(i), "");
    WriteFile(folder + "B.MSG", "");
    EXPECT_TRUE(refresh());
    EXPECT_EQ(names, (TMessageNames{"B.MSG", "A.MSG"}));
    EXPECT_EQ(listing.Listings(), 2);

    fs::rename(parent / "Q", parent / "OLD");
    fs::create_directory(parent / "Q");
    WriteFile(folder + "C.MSG", "");
    EXPECT_TRUE(refresh());
    EXPECT_EQ(names, (TMessageNames{"C.MSG"}));
    EXPECT_EQ(listing.Listings(), 3);

    WriteFile(folder + "D.MSG", "");
    ASSERT_TRUE(listing.Usable(folder));
    listing.Start(names, folder);
    listing.Abandon();
    EXPECT_TRUE(refresh());
    EXPECT_EQ(names, (TMessageNames{"D.MSG", "C.MSG"}));
    EXPECT_EQ(listing.Listings(), 4);
}

} // namespace
} // namespace gryndle
