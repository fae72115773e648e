#include "core/platform/files/files.h"
#include "testkit/tempdir.h"
#include "testkit/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;
using testkit::WriteFile;

TEST(EntryStands, AnyKindOfEntryUnderTheNameLinksNotFollowed) {
    TempDir dir;
    WriteFile(dir / "FILE.MSG", "");
    fs::create_directory(dir / "FOLDER.MSG");
    fs::create_symlink("nowhere", dir / "DANGLING.MSG");
    EXPECT_EQ(EntryStands(dir / "FILE.MSG"), true);
    EXPECT_EQ(EntryStands(dir / "FOLDER.MSG"), true);
    EXPECT_EQ(EntryStands(dir / "DANGLING.MSG"), true);
    EXPECT_EQ(EntryStands(dir / "MISSING.MSG"), false);

    // A folder that may be read but not searched does not say whether a name stands in it.
    chmod(dir.Path().c_str(), 0644);
    const int hidden = testkit::RunUnprivileged([&] { return EntryStands(dir / "FILE.MSG") ? 1 : 0; });
    chmod(dir.Path().c_str(), 0700);
    if (hidden < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(hidden, 0);
}

} // namespace
} // namespace gryndle::platform
