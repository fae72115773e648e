// The listing kept by the folder's stamp alone, as where the system tells no
// changes (Windows, network shares, overlays): a change made by another
// program at any moment of a refresh's check of the folder is in the listing
// that refresh leaves, or in the next one's, never hidden longer. The changes
// are made at the seam of the check; ramfs and an overlay stand in for file
// systems without a feed, and an ext3 of small inodes for one that stamps
// whole seconds, where the test may mount them.

#include "core/platform/files/files.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace gryndle {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;
using testkit::WriteFile;

// A folder where the quarantine lies: a fresh one of the temporary folder's
// file system, or one of a file system mounted for the test's life.
class QuarantineFolder {
public:
    enum class TKind { Temporary, Ramfs, Overlay, WholeSeconds };

    explicit QuarantineFolder(TKind kind) : kind_(kind) {
        switch (kind) {
        case TKind::Temporary:
            folder_ = dir_.Path();
            mounted_ = true;
            break;
#ifndef _WIN32
        case TKind::Ramfs:
            folder_ = dir_.Path();
            mounted_ = mount("ramfs", folder_.c_str(), "ramfs", 0, nullptr) == 0;
            break;
        case TKind::Overlay: {
            for (const char* part : {"lower", "upper", "work", "merged"})
                fs::create_directory(dir_ / part);
            folder_ = dir_ / "merged";
            const std::string options = "lowerdir=" + (dir_ / "lower") + ",upperdir=" + (dir_ / "upper") +
                                        ",workdir=" + (dir_ / "work");
            mounted_ = mount("overlay", folder_.c_str(), "overlay", 0, options.c_str()) == 0;
            break;
        }
        case TKind::WholeSeconds: {
            // Inodes of 128 bytes keep no nanoseconds.
            folder_ = dir_ / "mounted";
            fs::create_directory(folder_);
            const std::string image = dir_ / "ext3.img";
            const std::string make = "mkfs.ext3 -q -F -I 128 '" + image + "' 64M >/dev/null 2>&1";
            const std::string mountIt = "mount -o loop '" + image + "' '" + folder_ + "' >/dev/null 2>&1";
            mounted_ = std::system(make.c_str()) == 0 && std::system(mountIt.c_str()) == 0;
            break;
        }
#else
        default:
            break;
#endif
        }
    }
    ~QuarantineFolder() {
#ifndef _WIN32
        if (mounted_ && kind_ != TKind::Temporary)
            umount2(folder_.c_str(), MNT_DETACH);
#endif
    }
    QuarantineFolder(const QuarantineFolder&) = delete;
    QuarantineFolder& operator=(const QuarantineFolder&) = delete;

    bool Mounted() const {
        return mounted_;
    }
    std::string Folder() const {
        return folder_ + platform::PathDelim;
    }
    std::string operator/(const std::string& name) const {
        return Folder() + name;
    }

private:
    TempDir dir_;
    TKind kind_;
    std::string folder_;
    bool mounted_ = false;
};

const char* KindName(QuarantineFolder::TKind kind) {
    switch (kind) {
    case QuarantineFolder::TKind::Temporary:
        return "the temporary folder's file system";
    case QuarantineFolder::TKind::Ramfs:
        return "ramfs";
    case QuarantineFolder::TKind::Overlay:
        return "an overlay";
    case QuarantineFolder::TKind::WholeSeconds:
        return "an ext3 that stamps whole seconds";
    }
    return "";
}

std::string KindTestName(const testing::TestParamInfo<QuarantineFolder::TKind>& info) {
    static const char* const names[] = {"Temporary", "Ramfs", "Overlay", "WholeSeconds"};
    return names[static_cast<int>(info.param)];
}

TMessageNames FullListing(const QuarantineFolder& folder) {
    TMessageNames names;
    EXPECT_TRUE(ListQuarantineSorted(names, folder.Folder()));
    return names;
}

// What another program does to the folder: the injection number n adds a
// pair on even n and renames the last pair added on odd n.
void ChangeFolder(const std::string& folder, int n) {
    const std::string added = folder + "N" + std::to_string(n - n % 2);
    if (n % 2 == 0) {
        WriteFile(added + ".RCP", "");
        WriteFile(added + ".MSG", "");
        return;
    }
    fs::rename(added + ".MSG", added + "R.MSG");
    fs::rename(added + ".RCP", added + "R.RCP");
}

// The seam's state: where the next change is made, and whether it was.
struct Injection {
    std::string Folder;
    TLookPoint At = TLookPoint::AfterCheck;
    int Number = 0;
    bool Armed = false;
    bool Made = false;
};
Injection injection;

void InjectChange(TLookPoint point) {
    if (!injection.Armed || point != injection.At)
        return;
    injection.Armed = false;
    injection.Made = true;
    ChangeFolder(injection.Folder, injection.Number);
}

class LookHook {
public:
    explicit LookHook(const std::string& folder) {
        injection = Injection{};
        injection.Folder = folder;
        SetFolderLookHook(InjectChange);
    }
    ~LookHook() { SetFolderLookHook(nullptr); }
    LookHook(const LookHook&) = delete;
    LookHook& operator=(const LookHook&) = delete;

    // The next refresh makes change number n at point, if it comes there.
    void Arm(TLookPoint point, int n) {
        injection.At = point;
        injection.Number = n;
        injection.Armed = true;
        injection.Made = false;
    }
    bool Made() const { return injection.Made; }
};

// One refresh as the cycle runs it: the folder's check, then the listing.
void Refresh(TQuarantineListing& listing, TMessageNames& names, const QuarantineFolder& folder) {
    EXPECT_TRUE(listing.Usable(folder.Folder()));
    listing.Refresh(names, folder.Folder());
}

class StampOnlyListing : public testing::TestWithParam<QuarantineFolder::TKind> {
protected:
    void SetUp() override {
        folder_ = std::make_unique<QuarantineFolder>(GetParam());
        if (!folder_->Mounted())
            GTEST_SKIP() << "cannot mount " << KindName(GetParam()) << " here";
        for (const char* name : {"A.MSG", "A.RCP", "B.MSG", "B.RCP"})
            WriteFile(*folder_ / name, "");
    }
    // Without the system's feed everywhere: the stamp alone decides.
    TQuarantineListing listing_{TQuarantineListing::TChanges::Stamped};
    std::unique_ptr<QuarantineFolder> folder_;
};

constexpr int Injections = 300;

// A change made right after the check that the folder takes files, before
// the stamp is looked at, is in that refresh's listing; so is one made after
// the look, before the probe file of a refresh that lists.
TEST_P(StampOnlyListing, AChangeAtTheCheckIsInThatRefreshsListing) {
    const QuarantineFolder& folder = *folder_;
    LookHook hook(folder.Folder());
    TMessageNames names;
    Refresh(listing_, names, folder);
    int made[2] = {0, 0};
    for (int n = 0; n < 2 * Injections; ++n) {
        const bool atProbeFile = n % 4 >= 2;
        if (atProbeFile) // another change, seen by the look, has the refresh list
            WriteFile(folder / ("S" + std::to_string(n) + ".MSG"), "");
        hook.Arm(atProbeFile ? TLookPoint::BeforeProbeFile : TLookPoint::AfterCheck, n);
        Refresh(listing_, names, folder);
        if (!hook.Made()) { // the refresh listed without a check of its own: change the folder now
            ChangeFolder(folder.Folder(), n);
            Refresh(listing_, names, folder);
        } else {
            ++made[atProbeFile];
        }
        ASSERT_EQ(names, FullListing(folder))
            << "change " << n << (atProbeFile ? " before the probe file" : " after the check");
    }
    if (GetParam() != QuarantineFolder::TKind::WholeSeconds) {
        EXPECT_GT(made[0], Injections / 2) << "the listing was seldom kept by its stamp";
    }
    EXPECT_GT(made[1], Injections / 2);
}

// A change made after the refresh's look, while it reads the log, is in the
// next refresh's listing.
TEST_P(StampOnlyListing, AChangeAfterTheLookIsInTheNextRefreshsListing) {
    const QuarantineFolder& folder = *folder_;
    TMessageNames names;
    Refresh(listing_, names, folder);
    for (int n = 0; n < Injections; ++n) {
        const TMessageNames before = FullListing(folder);
        ASSERT_TRUE(listing_.Usable(folder.Folder()));
        ChangeFolder(folder.Folder(), n);
        listing_.Refresh(names, folder.Folder());
        ASSERT_TRUE(names == before || names == FullListing(folder)) << "change " << n;
        Refresh(listing_, names, folder);
        ASSERT_EQ(names, FullListing(folder)) << "change " << n << ", the refresh after";
    }
}

// Another program that changes the folder while it is refreshed: once it
// stops, the next refresh lists what it left.
TEST_P(StampOnlyListing, ARefreshAfterASecondWriterStopsListsWhatItLeft) {
    const QuarantineFolder& folder = *folder_;
    TMessageNames names;
    std::mt19937 random(7);
    for (int round = 0; round < Injections; ++round) {
        std::atomic<bool> writing{true};
        const int first = 2 * round * 8;
        std::thread writer([&] {
            for (int n = first; n < first + 8 && writing; ++n) {
                ChangeFolder(folder.Folder(), n);
                std::this_thread::yield();
            }
        });
        for (int i = static_cast<int>(random() % 3); i >= 0; --i)
            Refresh(listing_, names, folder);
        writing = false;
        writer.join();
        Refresh(listing_, names, folder);
        ASSERT_EQ(names, FullListing(folder)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, StampOnlyListing,
                         testing::Values(QuarantineFolder::TKind::Temporary, QuarantineFolder::TKind::Ramfs,
                                         QuarantineFolder::TKind::Overlay,
                                         QuarantineFolder::TKind::WholeSeconds),
                         KindTestName);

} // namespace
} // namespace gryndle
