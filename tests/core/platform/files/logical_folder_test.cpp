/*
 * Checks, off Windows, how the working folder keeps the name by which it was reached when that
 * name runs through a symbolic link. LexicalPath joins and shortens paths as text alone;
 * SetLogicalCurrentFolder moves the process and LogicalCurrentFolder tells the kept path, while
 * CurrentFolder tells the resolved one. The working folder belongs to the whole process, so the
 * fixture saves it and puts it back after each test.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/files/logical_folder.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

namespace gryndle::platform {
namespace {

TEST(LexicalPath, ResolvesDotsByNameNotByDisk) {
    struct Case {
        const char* base;
        const char* path;
        const char* result;
    };
    // A ".." at the root is dropped, so "../../.." from "/srv" ends at "/". The byte \xe9 alone is
    // not valid UTF-8 and must pass through unchanged.
    const Case cases[] = {
        {"/srv", "quarantine", "/srv/quarantine"},
        {"/srv/quarantine", "..", "/srv"},
        {"/srv", "/var//log/", "/var/log"},
        {"/srv", "./a/./b/../c", "/srv/a/c"},
        {"/", "..", "/"},
        {"/srv", "../../..", "/"},
        {"/srv", "", "/srv"},
        {"/caf\xe9", "x", "/caf\xe9/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LexicalPath(c.base, c.path), c.result) << c.base << " " << c.path;
}

// A link "quarantine" to disk/a/spool: the resolved parent of the link's folder is disk/a.
class LogicalFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::MakeFolder(real_ + "/sub");
        ASSERT_EQ(symlink(real_.c_str(), link_.c_str()), 0);
    }
    void TearDown() override { SetCurrentFolder(saved_); }

    std::string saved_ = CurrentFolder();
    testkit::TempDir dir_;
    // Built from dir_, so it has to be declared after it.
    std::string real_ = dir_ / "disk/a/spool";
    std::string link_ = dir_ / "quarantine";
};

TEST_F(LogicalFolderTest, KeepsThePathThatLedToTheFolder) {
    struct Step {
        std::string to;
        std::string logical;
        std::string physical;
    };
    const Step steps[] = {
        {link_, link_, real_},
        {"sub", link_ + "/sub", real_ + "/sub"},
        {"..", link_, real_},
        {"..", dir_.Path(), dir_.Path()}, // back the way the path came, not to disk/a
        {link_ + "/", link_, real_},
        {"../quarantine/sub", link_ + "/sub", real_ + "/sub"},
        {"../../spool", real_, real_}, // no such path by name: resolved by the system, as cd does
    };
    // The steps build on each other: each relative path starts where the step before it ended.
    for (const Step& step : steps) {
        SetLogicalCurrentFolder(step.to);
        EXPECT_EQ(LogicalCurrentFolder(), step.logical) << step.to;
        EXPECT_EQ(CurrentFolder(), step.physical) << step.to;
    }
}

TEST_F(LogicalFolderTest, AKeptPathThatNoLongerNamesTheWorkingFolderIsDropped) {
    SetLogicalCurrentFolder(link_);
    // This moves the process behind the kept path's back, so link_ no longer names the working
    // folder.
    SetCurrentFolder(dir_.Path());
    EXPECT_EQ(LogicalCurrentFolder(), dir_.Path());
    SetLogicalCurrentFolder(link_);
    EXPECT_THROW(SetLogicalCurrentFolder("missing"), EInOutError);
    EXPECT_EQ(LogicalCurrentFolder(), link_) << "a failed move stays where it was";
}

} // namespace
} // namespace gryndle::platform
#endif
