/*
 * Exercises wildcard matching, folder searches, exclusive file creation and, off Windows, the
 * translation of errno values to Windows error codes. The matcher is checked on plain strings,
 * while the search and creation tests work on real entries in a TempDir of their own. Search
 * drives one TFileSearch from FindFirst through FindNext and sorts what it collects, so the
 * expectations do not hang on the order in which a folder lists its entries.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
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
    // A star may stand for nothing (".msg") and must be able to stretch past an early match
    // ("x.msg.msg"), while "?" takes exactly one character, so "a?" refuses "a". "*.*" also takes
    // names without a dot, as "noext" shows.
    const Case cases[] = {
        {"ABC.MSG", "*.msg", true},   {"abc.Msg", "*.msg", true},  {".msg", "*.msg", true},
        {"abc.msgx", "*.msg", false}, {"abc.rcp", "*.msg", false}, {"a.msg.rcp", "*.msg", false},
        {"x.msg.msg", "*.msg", true}, {"noext", "*.*", true},      {".", "*.*", true},
        {"ab", "a?", true},           {"a", "a?", false},          {"aXbYc", "a*b*c", true},
        {"msg", "*.msg", false},      {"", "*.msg", false},        {"anything", "*", true},
        {"a.mSg", "*.MSG", true},     {"a.msh", "*.ms?", true},    {"a.b.msg", "*.*.msg", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

std::vector<std::string> Search(const std::string& pattern, int mask) {
    std::vector<std::string> names;
    TFileSearch search;
    TSearchRec found;
    for (bool more = search.FindFirst(pattern, mask, found); more; more = search.FindNext(found))
        names.push_back(found.Name);
    // The order is by byte value, so "B.MSG" comes before "a.msg" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TFileSearch, ListsMatchingEntriesAndFiltersFoldersByTheMask) {
    TempDir dir;
    WriteFile(dir / "a.msg", "");
    WriteFile(dir / "B.MSG", "");
    WriteFile(dir / "c.rcp", "");
    testkit::MakeFolder(dir / "d.msg");
    EXPECT_EQ(Search(dir / "*.msg", fa::AnyFile), (std::vector<std::string>{"B.MSG", "a.msg", "d.msg"}));
    EXPECT_EQ(Search(dir / "*.msg", fa::Archive), (std::vector<std::string>{"B.MSG", "a.msg"}));
    // A missing folder gives an empty result, not an exception.
    EXPECT_TRUE(Search(dir / "missing" + PathDelim + "*.msg", fa::AnyFile).empty());
    EXPECT_FALSE(Search(dir / "*.*", fa::AnyFile).empty());
}

TEST(CreateNewFile, CreatesOnceAndThenReportsTheNameTaken) {
    TempDir dir;
    EXPECT_EQ(CreateNewFile(dir / "p.TMP"), TCreateResult::Created);
    EXPECT_TRUE(FileExists(dir / "p.TMP"));
    EXPECT_EQ(CreateNewFile(dir / "p.TMP"), TCreateResult::NameTaken);
    // A missing parent folder must stay distinct from a taken name.
    EXPECT_EQ(CreateNewFile(dir / "missing" + PathDelim + "p.TMP"), TCreateResult::Failed);
    EXPECT_TRUE(EntryExists(dir / "p.TMP"));
    EXPECT_FALSE(EntryExists(dir / "q.TMP"));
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
    // ENOSPC has no Windows code assigned here, so its own number comes back.
    EXPECT_EQ(WindowsCodeFromErrno(ENOSPC), ENOSPC);
}
#endif

} // namespace
} // namespace gryndle::platform
