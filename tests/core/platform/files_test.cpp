/*
 * Exercises wildcard matching, folder searches, exclusive file creation, moves that refuse to
 * replace a target and, off Windows, the errno translation behind the reported codes.
 * MoveErrorCode turns the exception of a failed move into a number, so that success and each kind
 * of failure can be compared in one line. The move tests check the files on both sides as well as
 * the code, within one file system and then, where a second one is at hand, across two.
 */
#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#ifndef _WIN32
#include "core/platform/os_error.h"
#include <cerrno>
#include <sys/stat.h>
#endif

namespace gryndle::platform {
namespace {

using testkit::Exists;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

TEST(MatchesPattern, MatchesWildcardsRegardlessOfLetterCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "*.*" takes "noext" although it has no dot, and "?" needs a character to stand for, so "a?"
    // refuses "a". "x.msg.msg" matches only if the star can reach past the first ".msg".
    const Case cases[] = {
        {"ABC.MSG", "*.msg", true},   {"abc.Msg", "*.msg", true},  {".msg", "*.msg", true},
        {"abc.msgx", "*.msg", false}, {"abc.rcp", "*.msg", false}, {"a.msg.rcp", "*.msg", false},
        {"x.msg.msg", "*.msg", true}, {"noext", "*.*", true},      {".", "*.*", true},
        {"ab", "a?", true},           {"a", "a?", false},          {"aXbYc", "a*b*c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

std::vector<std::string> Search(const std::string& pattern, int mask) {
    std::vector<std::string> names;
    FileSearch search;
    SearchRec found;
    for (bool more = search.FindFirst(pattern, mask, found); more; more = search.FindNext(found))
        names.push_back(found.Name);
    // Folder listings come in no fixed order; sorting by byte value puts "B.MSG" before "a.msg".
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileSearch, ListsMatchingEntriesAndFiltersFoldersByTheMask) {
    TempDir dir;
    WriteFile(dir / "a.msg", "");
    WriteFile(dir / "B.MSG", "");
    WriteFile(dir / "c.rcp", "");
    testkit::MakeFolder(dir / "d.msg");
    EXPECT_EQ(Search(dir / "*.msg", fa::AnyFile), (std::vector<std::string>{"B.MSG", "a.msg", "d.msg"}));
    // The folder d.msg fits the pattern but falls out under this mask, while AnyFile lets it in.
    EXPECT_EQ(Search(dir / "*.msg", fa::Archive), (std::vector<std::string>{"B.MSG", "a.msg"}));
    EXPECT_TRUE(Search(dir / "missing" + PathDelim + "*.msg", fa::AnyFile).empty());
    EXPECT_FALSE(Search(dir / "*.*", fa::AnyFile).empty());
}

TEST(CreateNewFile, CreatesOnceAndThenReportsTheNameTaken) {
    TempDir dir;
    EXPECT_EQ(CreateNewFile(dir / "p.TMP"), CreateResult::Created);
    EXPECT_TRUE(FileExists(dir / "p.TMP"));
    EXPECT_EQ(CreateNewFile(dir / "p.TMP"), CreateResult::NameTaken);
    EXPECT_EQ(CreateNewFile(dir / "missing" + PathDelim + "p.TMP"), CreateResult::Failed);
}

// Gives 0 for a move that went through and the exception's code otherwise. Only EInOutError is
// caught; another exception would fail the test that called.
int MoveErrorCode(const std::string& source, const std::string& target) {
    try {
        MoveFileNoReplace(source, target);
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    }
    return 0;
}

TEST(MoveFileNoReplace, MovesAndReportsTheWindowsCodes) {
    TempDir quarantine, relay;
    WriteFile(quarantine / "A.MSG", "message");
    WriteFile(quarantine / "B.MSG", "mine");
    WriteFile(relay / "B.MSG", "theirs");

    EXPECT_EQ(MoveErrorCode(quarantine / "A.MSG", relay / "A.MSG"), 0);
    EXPECT_FALSE(Exists(quarantine / "A.MSG"));
    EXPECT_EQ(ReadFile(relay / "A.MSG"), "message");

    // A missing source gives 2 and a missing target folder gives 3 below. POSIX rename reports
    // ENOENT for both, so errno alone cannot tell them apart.
    EXPECT_EQ(MoveErrorCode(quarantine / "GONE.MSG", relay / "GONE.MSG"), 2);
    WriteFile(quarantine / "C.MSG", "c");
    EXPECT_EQ(MoveErrorCode(quarantine / "C.MSG", relay / "nowhere" + PathDelim + "C.MSG"), 3);
    EXPECT_TRUE(Exists(quarantine / "C.MSG"));

    // An existing target is never replaced.
    EXPECT_EQ(MoveErrorCode(quarantine / "B.MSG", relay / "B.MSG"), 183);
    // A refused move must leave both files as they were, so the contents are compared and not just
    // the code.
    EXPECT_EQ(ReadFile(relay / "B.MSG"), "theirs");
    EXPECT_EQ(ReadFile(quarantine / "B.MSG"), "mine");
}

#ifndef _WIN32
TEST(WindowsCodeFromErrno, MapsTheErrorsThatTheMessagesNameAndPassesTheRest) {
    EXPECT_EQ(WindowsCodeFromErrno(ENOENT), 2);
    EXPECT_EQ(WindowsCodeFromErrno(ENOTDIR), 3);
    EXPECT_EQ(WindowsCodeFromErrno(EMFILE), 4);
    EXPECT_EQ(WindowsCodeFromErrno(EACCES), 5);
    EXPECT_EQ(WindowsCodeFromErrno(EPERM), 5);
    EXPECT_EQ(WindowsCodeFromErrno(EROFS), 5);
    EXPECT_EQ(WindowsCodeFromErrno(EEXIST), 183);
    EXPECT_EQ(WindowsCodeFromErrno(ENOSPC), ENOSPC);
}

TEST(MoveFileNoReplace, CopiesAcrossFileSystemsWithoutReplacingOrLeavingTemporaries) {
    std::string target = testkit::OtherFileSystemFolder();
    if (target.empty())
        GTEST_SKIP() << "no second file system at hand";
    TempDir quarantine;
    std::filesystem::create_directory(target);
    // 3 << 20 is 3,145,728 bytes, enough that a copy ending early would show in the comparison
    // below.
    std::string body(3 << 20, 'm');
    WriteFile(quarantine / "A.MSG", body);
    WriteFile(quarantine / "B.MSG", "mine");
    WriteFile(target + "/B.MSG", "theirs");

    EXPECT_EQ(MoveErrorCode(quarantine / "A.MSG", target + "/A.MSG"), 0);
    EXPECT_FALSE(Exists(quarantine / "A.MSG"));
    // Compared within EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(ReadFile(target + "/A.MSG") == body);

    EXPECT_EQ(MoveErrorCode(quarantine / "B.MSG", target + "/B.MSG"), 183);
    EXPECT_EQ(ReadFile(quarantine / "B.MSG"), "mine");
    EXPECT_EQ(ReadFile(target + "/B.MSG"), "theirs");
    EXPECT_EQ(MoveErrorCode(quarantine / "B.MSG", target + "/nowhere/B.MSG"), 3);

    // The whole folder is listed, so a temporary file left by the finished copy or by either
    // refused move would show up as an extra name.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(target))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"A.MSG", "B.MSG"}));
    std::filesystem::remove_all(target);
}
#endif

} // namespace
} // namespace gryndle::platform
