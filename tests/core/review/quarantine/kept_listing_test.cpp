// The listing one run keeps for the next: taken by the next run's first
// refresh only while the folder is as it was listed; a changed folder,
// another folder, or a kept file damaged or planted, is listed whole.

#include "core/platform/files/files.h"
#include "core/platform/folder_watch/folder_stamp.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/support/kept_file.h"
#include "testkit/tempdir.h"

#ifndef _WIN32
#include "testkit/failing_allocation.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace gryndle {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;
using testkit::WriteFile;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A quarantine of three pairs, listed by a first run that kept its listing.
class KeptListing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"B.MSG", "a.msg", "C.Msg"})
            WriteFile(quarantine_ / name, "");
        TQuarantineListing first;
        Run(first, first_);
        ASSERT_TRUE(fs::exists(kept_));
        keptBytes_ = ReadAll(kept_);
        // Where the folder's stamp cannot tell every change, nothing is taken on trust.
        const std::optional<platform::TFolderStamp> stamp = platform::StampFolder(Folder());
        trusted_ = stamp && stamp->ChangedNs % 1000000000 != 0 && platform::TakesFilesUnnamed(Folder());
    }
    std::string Folder() const { return quarantine_.Folder(); }
    // One refresh of a run, as the program makes it, the listing kept after.
    void Run(TQuarantineListing& listing, TMessageNames& names) {
        listing.KeepIn(kept_);
        ASSERT_TRUE(listing.Usable(Folder()));
        listing.Start(names, Folder());
        listing.Finish(names);
        listing.Keep(names);
    }
    // What a full listing of the folder gives now.
    TMessageNames Listed() {
        TQuarantineListing fresh;
        TMessageNames names;
        EXPECT_TRUE(fresh.Usable(Folder()));
        fresh.Refresh(names, Folder());
        return names;
    }

    TempDir dir_;
    TempDir quarantine_;
    std::string kept_ = dir_ / "quarantine-listing";
    std::string keptBytes_;
    TMessageNames first_;
    bool trusted_ = false;
};

TEST_F(KeptListing, IsTakenByTheNextRunForTheUnchangedFolder) {
    TQuarantineListing next;
    TMessageNames names;
    Run(next, names);
    EXPECT_EQ(names, first_);
    EXPECT_EQ(names, (TMessageNames{"a.msg", "C.Msg", "B.MSG"}));
    EXPECT_EQ(next.Listings(), trusted_ ? 0 : 1);
    // Taken for as many refreshes as a run keeps its own listing, then listed whole.
    for (int i = 1; i < TQuarantineListing::FullListingEvery; ++i)
        Run(next, names);
    EXPECT_EQ(next.Listings(), 1);
    EXPECT_EQ(names, first_);
}

// Every change to the folder between the runs moves its stamp: the next run lists it.
TEST_F(KeptListing, AFolderChangedBetweenTheRunsIsListedWhole) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a pair added", [&] { WriteFile(quarantine_ / "D.MSG", ""); }},
        {"a message removed", [&] { fs::remove(quarantine_ / "D.MSG"); }},
        {"a message renamed", [&] { fs::rename(quarantine_ / "B.MSG", quarantine_ / "E.MSG"); }},
    };
    for (const auto& [why, change] : changes) {
        change();
        TQuarantineListing next;
        TMessageNames names;
        Run(next, names);
        EXPECT_EQ(next.Listings(), 1) << why;
        EXPECT_EQ(names, Listed()) << why;
    }
}

TEST_F(KeptListing, IsDroppedForAnotherFolderOrWhenDamaged) {
    TempDir other;
    WriteFile(other / "Z.MSG", "");
    TQuarantineListing elsewhere;
    TMessageNames names;
    elsewhere.KeepIn(kept_);
    ASSERT_TRUE(elsewhere.Usable(other.Folder()));
    elsewhere.Refresh(names, other.Folder());
    EXPECT_EQ(names, (TMessageNames{"Z.MSG"}));
    EXPECT_EQ(elsewhere.Listings(), 1);

    auto flipped = [&](std::size_t at) {
        std::string bytes = keptBytes_;
        bytes[at] = static_cast<char>(bytes[at] ^ 1);
        return bytes;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"cut short", keptBytes_.substr(0, keptBytes_.size() - 16)},
        {"a name changed", flipped(keptBytes_.size() - 20)},
        {"its checksum changed", flipped(keptBytes_.size() - 3)},
        {"empty", ""},
    };
    for (const auto& [why, bytes] : cases) {
        std::ofstream(kept_, std::ios::binary | std::ios::trunc) << bytes;
        TQuarantineListing next;
        TMessageNames taken;
        Run(next, taken);
        EXPECT_EQ(next.Listings(), 1) << why;
        EXPECT_EQ(taken, first_) << why;
    }
}

// A kept file whose checksum is right but whose names no listing of the
// folder could give (a path, out of order, twice) is not taken.
TEST_F(KeptListing, NamesNoListingGivesAreNotTaken) {
    const std::optional<platform::TFolderStamp> stamp = platform::StampFolder(Folder());
    ASSERT_TRUE(stamp.has_value());
    const std::vector<std::pair<const char*, TMessageNames>> cases = {
        {"a path", {"a.msg", "../../B.MSG"}},
        {"not a message", {"a.msg", "B.RCP"}},
        {"out of order", {"B.MSG", "a.msg"}},
        {"twice", {"a.msg", "a.msg"}},
    };
    for (const auto& [why, planted] : cases) {
        TKeptFileWriter writer("GRYQLST1", 1);
        writer.Text(Folder());
        writer.Word(stamp->Volume);
        writer.Word(stamp->Folder);
        writer.Word(static_cast<std::uint64_t>(stamp->ChangedNs));
        writer.Word(planted.size());
        for (const std::string& name : planted)
            writer.Text(name);
        ASSERT_TRUE(writer.WriteTo(kept_));
        TQuarantineListing next;
        TMessageNames names;
        Run(next, names);
        EXPECT_EQ(next.Listings(), 1) << why;
        EXPECT_EQ(names, first_) << why;
    }
}

#ifndef _WIN32
// Memory that runs out while the kept listing is read leaves it out as a
// damaged one would be: the folder is listed, the refresh does not fail.
TEST_F(KeptListing, OneThatCannotBeReadIntoMemoryIsLeftOut) {
    int listedAfterAFailure = 0;
    for (long failing = 0; failing < 40; ++failing) {
        // Kept anew each time: the probe file of a refresh that could not
        // take it moved the folder's stamp.
        TQuarantineListing keeper;
        TMessageNames kept;
        Run(keeper, kept);
        TQuarantineListing next;
        next.KeepIn(kept_);
        bool usable = false;
        bool failed = false;
        {
            testkit::FailingAllocation fails(failing);
            try {
                usable = next.Usable(Folder());
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        TMessageNames names;
        if (failed || !usable) {
            EXPECT_TRUE(next.Usable(Folder()));
        }
        next.Refresh(names, Folder());
        EXPECT_EQ(names, first_) << "allocation " << failing;
        listedAfterAFailure += !failed && next.Listings() == 1 && trusted_ ? 1 : 0;
    }
    if (trusted_) {
        EXPECT_GT(listedAfterAFailure, 0)
            << "a failure within the kept listing never left the folder to be listed";
    }
}

TEST_F(KeptListing, IsReadableByItsOwnerOnly) {
    EXPECT_EQ(fs::status(kept_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
#endif

} // namespace
} // namespace gryndle
