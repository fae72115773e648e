/*
 * Checks, against real folders, that a folder feed tells each change of entries once or else gives
 * up openly. Watch starts the feed and says whether the folder can be watched at all; Take then
 * returns the names changed since the previous call, an empty list if there are none. Once changes
 * may have been missed, Take returns nullopt and the watch is over until Watch is called again.
 * The tests run tables of changes through that cycle, then try folders that Watch has to refuse.
 */
#include "core/platform/folder_watch/folder_feed.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;
using testkit::WriteFile;
using Names = std::vector<std::string>;

// Every way an entry comes, goes or changes its name is told, by the names
// concerned; writing into a file changes no entry and tells nothing.
TEST(TFolderFeed, TellsEveryEntryAddedRemovedOrRenamed) {
    const struct {
        const char* What;
        std::function<void(const TempDir& dir, const TempDir& elsewhere)> Make;
        // The names are expected in sorted order, not in the order of events: renaming A.RCP to
        // A.MSG tells A.MSG first.
        Names Told;
    } cases[] = {
        {"a file made",
         [](const TempDir& dir, const TempDir&) { WriteFile(dir / "NEW.MSG", "x"); },
         {"NEW.MSG"}},
        {"a file removed", [](const TempDir& dir, const TempDir&) { fs::remove(dir / "A.MSG"); }, {"A.MSG"}},
        {"a file renamed",
         [](const TempDir& dir, const TempDir&) { fs::rename(dir / "A.MSG", dir / "B.msg"); },
         {"A.MSG", "B.msg"}},
        {"a file renamed over another",
         [](const TempDir& dir, const TempDir&) { fs::rename(dir / "A.RCP", dir / "A.MSG"); },
         {"A.MSG", "A.RCP"}},
        {"a file moved out",
         [](const TempDir& dir, const TempDir& elsewhere) { fs::rename(dir / "A.MSG", elsewhere / "A.MSG"); },
         {"A.MSG"}},
        {"a file moved in",
         [](const TempDir& dir, const TempDir& elsewhere) {
             // Made outside the watched folder, so the rename is the only change the feed can see.
             WriteFile(elsewhere / "IN.MSG", "");
             fs::rename(elsewhere / "IN.MSG", dir / "IN.MSG");
         },
         {"IN.MSG"}},
        {"a folder made",
         [](const TempDir& dir, const TempDir&) { fs::create_directory(dir / "F.MSG"); },
         {"F.MSG"}},
        {"a link made",
         [](const TempDir& dir, const TempDir&) { fs::create_symlink("nowhere", dir / "L.MSG"); },
         {"L.MSG"}},
        {"a second name made",
         [](const TempDir& dir, const TempDir&) { fs::create_hard_link(dir / "A.MSG", dir / "H.MSG"); },
         {"H.MSG"}},
        {"a file written", [](const TempDir& dir, const TempDir&) { WriteFile(dir / "A.MSG", "more"); }, {}},
        {"a file within a folder made",
         [](const TempDir& dir, const TempDir&) { WriteFile(dir / "SUB" + "/INNER.MSG", ""); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir dir;
        TempDir elsewhere;
        // These entries exist before Watch is called, so the first Take must not tell them.
        WriteFile(dir / "A.MSG", "");
        WriteFile(dir / "A.RCP", "");
        fs::create_directory(dir / "SUB");
        TFolderFeed feed;
        ASSERT_TRUE(feed.Watch(dir.Folder()));
        EXPECT_EQ(feed.Take(dir.Folder()), Names{}) << "nothing changed yet";
        c.Make(dir, elsewhere);
        EXPECT_EQ(feed.Take(dir.Folder()), c.Told);
        EXPECT_EQ(feed.Take(dir.Folder()), Names{}) << "told once";
        // An ordinary change must not end the watch, even one that told no names.
        EXPECT_TRUE(feed.Watching());
    }
}

// Whatever may leave a change untold ends the watch: the folder moved or
// removed, its path naming another folder, the system's queue overflowing.
TEST(TFolderFeed, EndsWhereAChangeMayGoUntold) {
    const struct {
        const char* What;
        std::function<void(const TempDir& parent)> Make;
    } cases[] = {
        {"the folder moved", [](const TempDir& parent) { fs::rename(parent / "Q", parent / "MOVED"); }},
        {"the folder removed", [](const TempDir& parent) { fs::remove_all(parent / "Q"); }},
        {"the folder replaced",
         [](const TempDir& parent) {
             // Afterwards the path leads to a folder again, but to a different one, so finding
             // that the path still exists is not enough.
             fs::rename(parent / "Q", parent / "OLD");
             fs::create_directory(parent / "Q");
         }},
        {"its path's link pointed elsewhere",
         [](const TempDir& parent) {
             // Nothing happens to Q itself in this case. Only the link in the watched path
             // changes, so events from Q cannot reveal it.
             fs::create_directory(parent / "OTHER");
             fs::remove(parent / "LINK");
             fs::create_directory_symlink(parent / "OTHER", parent / "LINK");
         }},
        {"more changes than the system keeps",
         [](const TempDir& parent) {
             std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
             // Stands if the limit's file cannot be opened, since a stream that has already failed
             // leaves the variable alone.
             int queued = 16384;
             limit >> queued;
             // Keeps the test from making more than about a million files. A failed assertion
             // leaves just this lambda, and the checks after it still run.
             ASSERT_LE(queued, 1 << 20);
             // Runs one time more than the limit: 16385 files for a limit of 16384. Each new file
             // causes at least one event and nothing is taken meanwhile, so the queue must
             // overflow.
             for (int i = 0; i <= queued; ++i) {
                 const std::string name = parent / "Q" + "/" + std::to_string(i) + ".MSG";
                 const int made = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
                 ASSERT_GE(made, 0);
                 close(made);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TempDir parent;
        fs::create_directory(parent / "Q");
        fs::create_directory_symlink(parent / "Q", parent / "LINK");
        // The folder is watched through the link, so the same table can change either the folder
        // or the way to it.
        const std::string watched = parent / "LINK" + "/";
        TFolderFeed feed;
        ASSERT_TRUE(feed.Watch(watched));
        c.Make(parent);
        EXPECT_EQ(feed.Take(watched), std::nullopt);
        EXPECT_FALSE(feed.Watching());
        EXPECT_EQ(feed.Take(watched), std::nullopt) << "until watched again";
    }
}

// A file system that others may change unheard is not watched: nothing can be
// told of it for sure.
TEST(TFolderFeed, WatchesOnlyWhereEveryChangeIsHeard) {
    TFolderFeed feed;
    EXPECT_FALSE(feed.Watch("/proc/self/"));
    EXPECT_FALSE(feed.Watching());
    TempDir dir;
    // A path that is missing or names a plain file is refused by the return value, without an
    // exception.
    EXPECT_FALSE(feed.Watch(dir / "missing" + "/"));
    WriteFile(dir / "FILE", "");
    EXPECT_FALSE(feed.Watch(dir / "FILE"));
}

// A folder whose names are stored encrypted changes every name when its key
// comes or goes, unheard: it is not watched. Made on a small ext4 of its own
// whose new folders are all encrypted (root, with loop devices, only).
TEST(TFolderFeed, DoesNotWatchAFolderWhoseNamesAreEncrypted) {
    TempDir dir;
    const std::string image = dir / "ext4.img";
    const std::string mounted = dir / "mounted";
    fs::create_directory(mounted);
    WriteFile(image, "");
    // Extends the empty file to 32 MiB, the size of the file system made in it.
    fs::resize_file(image, 32 << 20);
    const std::string make = "mkfs.ext4 -q -O encrypt '" + image + "' >/dev/null 2>&1";
    const std::string mount =
        "mount -o loop,test_dummy_encryption '" + image + "' '" + mounted + "' 2>/dev/null";
    if (std::system(make.c_str()) != 0 || std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "no encrypting file system can be mounted here";
    fs::create_directory(mounted + "/q");
    TFolderFeed feed;
    // The unencrypted root serves as the control: since it can be watched, the refusal of q comes
    // from its encryption and not from ext4 or the loop mount.
    const bool rootWatched = feed.Watch(mounted + "/");
    const bool encryptedWatched = feed.Watch(mounted + "/q/");
    // Both results are already kept in variables, so the unmounting comes before the checks and
    // while the mount point's parent still exists.
    std::system(("umount '" + mounted + "'").c_str());
    EXPECT_TRUE(rootWatched) << "the same file system, its names in the clear";
    EXPECT_FALSE(encryptedWatched);
}

} // namespace
} // namespace gryndle::platform
