/*
 * Checks file and folder tests, erasing, and the probe that finds out whether a folder can be
 * written, all on real temporary folders. The probe takes its file names from NextTempName, whose
 * counter is shared by the whole process. Tests that depend on exact names therefore set the
 * counter first and read its position afterwards through the next name.
 */
#include "core/platform/files/files.h"
#include "core/support/fileutils.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

using testkit::Exists;
using testkit::TempDir;
using testkit::WriteFile;

// The iterator leaves out "." and ".." and gives no fixed order, so callers use only the number of
// names.
std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    return names;
}

// Runs first in this program: the counter of a new process starts at 0.
TEST(NextTempName, CountsFromOneInANewProcess) {
    EXPECT_EQ(NextTempName(), "00000001.TMP");
    EXPECT_EQ(NextTempName(), "00000002.TMP");
}

TEST(NextTempName, WrapsItsLow24BitsAndKeepsTheOthers) {
    SetTempNameCounter(16777214);
    // 16777214 + 1 is 0xFFFFFF, the largest value of 24 bits; the next step wraps to 0 without a
    // carry into bit 24.
    EXPECT_EQ(NextTempName(), "16777215.TMP");
    EXPECT_EQ(NextTempName(), "00000000.TMP");
    // Bits 24 to 30 are carried over; the name keeps the last eight digits.
    SetTempNameCounter(0x01000000 + 5);
    // The low bits go from 5 to 6 and bit 24 adds 16777216, which gives 16777222.
    EXPECT_EQ(NextTempName(), "16777222.TMP");
    SetTempNameCounter(0);
}

TEST(PlainFileExists, HoldsForFilesOnly) {
    TempDir dir;
    WriteFile(dir / "a.msg", "x");
    // A folder with a file's extension shows that the kind of entry decides, not its name.
    testkit::MakeFolder(dir / "b.msg");
    EXPECT_TRUE(PlainFileExists(dir / "a.msg"));
    EXPECT_FALSE(PlainFileExists(dir / "b.msg"));
    EXPECT_FALSE(PlainFileExists(dir / "missing.msg"));
    // Both patterns would match a.msg if they were expanded, but a name with wildcards counts as
    // no file.
    EXPECT_FALSE(PlainFileExists(dir / "*.*"));
    EXPECT_FALSE(PlainFileExists(dir / "a.ms?"));
    EXPECT_FALSE(PlainFileExists(""));
}

#ifndef _WIN32
TEST(PlainFileExists, RefusesFifosAndDevicesButFollowsLinksToFiles) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.log").c_str(), 0600), 0);
    WriteFile(dir / "real.log", "x");
    ASSERT_EQ(symlink((dir / "real.log").c_str(), (dir / "link.log").c_str()), 0);
    EXPECT_FALSE(PlainFileExists(dir / "pipe.log"));
    EXPECT_FALSE(PlainFileExists("/dev/null"));
    EXPECT_TRUE(PlainFileExists(dir / "link.log"));
}
#endif

TEST(EraseIfPresent, ErasesFilesAndLeavesEverythingElse) {
    TempDir dir;
    WriteFile(dir / "a.msg", "x");
    testkit::MakeFolder(dir / "b.msg");
    EraseIfPresent(dir / "a.msg");
    EraseIfPresent(dir / "b.msg");
    EraseIfPresent(dir / "missing");
    // This pattern matches the folder that is still there, and it has to survive.
    EraseIfPresent(dir / "*");
    EXPECT_FALSE(Exists(dir / "a.msg"));
    EXPECT_TRUE(Exists(dir / "b.msg"));
}

TEST(DirectoryPresent, HoldsForExistingFoldersWithOrWithoutDelimiter) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    EXPECT_TRUE(DirectoryPresent(dir.Path()));
    EXPECT_TRUE(DirectoryPresent(dir.Folder()));
    EXPECT_FALSE(DirectoryPresent(""));
    EXPECT_FALSE(DirectoryPresent(dir / "file"));
    EXPECT_FALSE(DirectoryPresent(dir / "missing"));
}

TEST(DirIsWritable, ProbesWithoutLeavingAnything) {
    TempDir dir;
    EXPECT_TRUE(DirIsWritable(dir.Path()));
    EXPECT_TRUE(DirIsWritable(dir.Folder()));
    // The probe's own file must be gone once the call returns.
    EXPECT_TRUE(Entries(dir).empty());
    EXPECT_FALSE(DirIsWritable(""));
    EXPECT_FALSE(DirIsWritable(dir / "missing"));
}

TEST(DirIsWritable, AdvancesTheCounterAlsoWhenTheProbeFails) {
    TempDir dir;
    SetTempNameCounter(40);
    EXPECT_FALSE(DirIsWritable(dir / "missing"));
    // The failed probe used up 41, so the next name is 42.
    EXPECT_EQ(NextTempName(), "00000042.TMP");
    EXPECT_FALSE(DirIsWritable(""));
    // An empty path is refused before a name is taken: 43 follows 42 directly.
    EXPECT_EQ(NextTempName(), "00000043.TMP");
}

TEST(DirIsWritable, SkipsNamesThatAreTakenAndNeverTouchesThem) {
    TempDir dir;
    SetTempNameCounter(100);
    WriteFile(dir / "00000101.TMP", "someone else's");
    testkit::MakeFolder(dir / "00000102.TMP");
    // 101 is a file and 102 a folder, so the probe moves on to 103 and the next free number is
    // 104.
    EXPECT_TRUE(DirIsWritable(dir.Path()));
    EXPECT_EQ(testkit::ReadFile(dir / "00000101.TMP"), "someone else's");
    EXPECT_TRUE(Exists(dir / "00000102.TMP"));
    EXPECT_EQ(Entries(dir).size(), 2u);
    EXPECT_EQ(NextTempName(), "00000104.TMP");
}

#ifndef _WIN32
TEST(DirIsWritable, NeverFollowsALinkUnderTheProbeName) {
    TempDir dir;
    TempDir elsewhere;
    SetTempNameCounter(200);
    // The link's target does not exist, so an ordinary creating open would follow the link and
    // make the file in the other folder.
    ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (dir / "00000201.TMP").c_str()), 0);
    EXPECT_TRUE(DirIsWritable(dir.Path()));
    EXPECT_FALSE(Exists(elsewhere / "victim"));
    EXPECT_TRUE(Exists(dir / "00000201.TMP"));
}

TEST(DirIsWritable, IsFalseForAFolderThatCannotBeWritten) {
    // Root is not held back by permission bits, so the folder below would still be writable.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    TempDir dir;
    // 0500 lets the owner list and enter the folder but not create entries in it.
    chmod(dir.Path().c_str(), 0500);
    EXPECT_FALSE(DirIsWritable(dir.Path()));
}
#endif

} // namespace
} // namespace gryndle
