/*
 * Checks the rules behind the dialogs: turning typed text into a delay, choosing where a file
 * picker opens, listing a folder tree and reading a file for the viewer. Most tests run a table of
 * inputs through one function, with values on both sides of each limit. Those that need files
 * build them in a TempDir first. The viewer tests share ViewerTextOf, which joins the parts that
 * NextPart delivers, so that the result can be compared whatever the part size.
 */
#include "core/dialog_rules/delay_text.h"
#include "core/dialog_rules/directory_tree.h"
#include "core/dialog_rules/picker_start.h"
#include "core/dialog_rules/viewer_text.h"
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gryndle {
namespace {

using platform::PathDelim;
using testkit::TempDir;

TEST(DelayMinutesFromText, ConvertsAsStrToIntThenClamps) {
    // Text that does not convert gives 5, and a number is brought into 1 to 60. So 2147483647
    // still converts and becomes 60, while 2147483648 overflows and gives 5. A leading blank is
    // accepted, a trailing one is not.
    const std::pair<std::string, int> cases[] = {
        {"abc", 5},         {"", 5},           {"7 ", 5},          {"0", 1},
        {"-5", 1},          {"61", 60},        {"1000", 60},       {" 7", 7},
        {"$1E", 30},        {"x1e", 30},       {"0X1E", 30},       {"+12", 12},
        {"12345678901", 5}, {"-", 5},          {"$", 5},           {"0x", 5},
        {"2147483647", 60}, {"2147483648", 5}, {"-2147483648", 1}, {std::string(5000, '9'), 5},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(DelayMinutesFromText(text), minutes) << "[" << text << "]";
}

TEST(StrToInt, TakesHexadecimalUpToThirtyTwoBitsAndNamesTheBadText) {
    // Eight hexadecimal digits may fill all 32 bits, and the pattern is then taken as signed,
    // hence -1; the ninth digit in the last check is too many.
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt("-$10"), -16);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    // Caught by hand rather than with EXPECT_THROW because the message is compared too.
    try {
        StrToInt("7 ");
        ADD_FAILURE() << "converted a trailing blank";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'7 ' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt("$100000000"), EConvertError);
}

TEST(LogFileStart, OpensOnThePresentFolderOfTheCurrentValue) {
    TempDir work;
    testkit::MakeFolder(work / "logs");
    const std::string d(1, PathDelim);
    struct Case {
        std::string value;
        std::string folder;
        std::string name;
    };
    // A relative folder is resolved against the second argument. When the folder does not exist,
    // the name is kept and the folder left empty; a bare name without a folder gives neither.
    const Case cases[] = {
        {work / "logs" + d + "mail.log", work / "logs", "mail.log"},
        {"logs" + d + "mail.log", work.Path() + d + "logs", "mail.log"},
        {"missing" + d + "mail.log", "", "mail.log"},
        {"mail.log", "", ""},
        {"", "", ""},
        {work / "logs" + d, work / "logs", ""},
    };
    for (const Case& c : cases) {
        TLogFileStart start = LogFileStart(c.value, work.Path());
        EXPECT_EQ(start.InitialFolder, c.folder) << c.value;
        EXPECT_EQ(start.FileName, c.name) << c.value;
    }
    // A name of 300 characters is cut to 255.
    EXPECT_EQ(LogFileStart(work / "logs" + d + std::string(300, 'n'), work.Path()).FileName.size(), 255u);
}

TEST(DirectoryTree, ShowsTheWayToTheCurrentFolderAndItsSortedSubfolders) {
    TempDir dir;
    for (const char* name : {"beta", "Alpha", "gamma"})
        testkit::MakeFolder(dir / name);
    testkit::WriteFile(dir / "file.txt", "");
    std::vector<TDirectoryEntry> tree = DirectoryTree(dir.Folder());
    // At least one folder above the current one, the current one itself and its three subfolders.
    ASSERT_GE(tree.size(), 5u);
    EXPECT_EQ(tree.front().Level, 0);
    auto current = std::find_if(tree.begin(), tree.end(), [](const TDirectoryEntry& e) { return e.Current; });
    ASSERT_NE(current, tree.end());
    EXPECT_EQ(current->Path, dir.Path());
    std::vector<std::string> children;
    // Everything after the current entry must be a direct subfolder, so file.txt or a deeper level
    // would show up here.
    for (auto it = current + 1; it != tree.end(); ++it) {
        EXPECT_EQ(it->Level, current->Level + 1);
        children.push_back(it->Name);
    }
    EXPECT_EQ(children, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(ListFolderName(dir.Folder()), dir.Path());
}

// The whole text of a viewer, its parts put together.
std::string ViewerTextOf(TViewerText& text, std::size_t& parts) {
    std::string whole;
    std::string part;
    parts = 0;
    while (text.NextPart(part)) {
        EXPECT_FALSE(part.empty());
        whole += part;
        ++parts;
    }
    EXPECT_FALSE(text.NextPart(part)) << "the end stays the end";
    return whole;
}

TEST(TViewerText, MakesEveryLineBreakALineFeedWhereverThePartsEnd) {
    TempDir dir;
    // The lengths are given because the second piece starts with a NUL, which would otherwise end
    // the string. CR LF counts as one break but LF CR as two, so "\r\r\n\n" becomes three line
    // feeds; NUL and Ctrl-Z pass through as ordinary characters.
    const std::string bytes = std::string("a\r\nb\rc\n\rd\r\r\n\ne", 14) + std::string("\0\x1a\xff\r", 4);
    const std::string text = std::string("a\nb\nc\n\nd\n\n\ne", 12) + std::string("\0\x1a\xff\n", 4);
    testkit::WriteFile(dir / "q.msg", bytes);
    // With parts of one byte, a CR and its LF always fall into different parts, and the pair must
    // still give a single line feed.
    for (std::size_t partSize : {1, 2, 3, 4, 64}) {
        TViewerText viewer(dir / "q.msg", ViewerTextCeiling, partSize);
        std::size_t parts = 0;
        EXPECT_EQ(ViewerTextOf(viewer, parts), text) << "part size " << partSize;
        // The file's size divided by the part size, rounded up: 18 bytes in parts of 4 allow at
        // most 5 parts.
        EXPECT_LE(parts, (bytes.size() + partSize - 1) / partSize);
        EXPECT_FALSE(viewer.GoesOn());
        // Shown counts bytes of the file, 18 here, not the 16 characters that come out.
        EXPECT_EQ(viewer.Shown(), bytes.size());
    }
}

TEST(TViewerText, StopsAtItsCeilingAndTellsHowBigTheFileIs) {
    TempDir dir;
    testkit::WriteFile(dir / "q.msg", std::string(5000, 'x'));
    struct Case {
        std::uint64_t ceiling;
        std::size_t shown;
        bool goesOn;
    };
    // A ceiling equal to the file's size leaves nothing out, so GoesOn turns false at exactly
    // 5000. Parts of 300 do not divide 1000, so that ceiling falls inside a part.
    for (const Case& c :
         {Case{1000, 1000, true}, Case{4999, 4999, true}, Case{5000, 5000, false}, Case{5001, 5000, false}}) {
        TViewerText viewer(dir / "q.msg", c.ceiling, 300);
        std::size_t parts = 0;
        EXPECT_EQ(ViewerTextOf(viewer, parts), std::string(c.shown, 'x')) << c.ceiling;
        EXPECT_EQ(viewer.GoesOn(), c.goesOn) << c.ceiling;
        EXPECT_EQ(viewer.Shown(), c.shown);
        EXPECT_EQ(viewer.FileSize(), 5000u);
    }
    // A size that does not fit in 32 bits must be printed whole.
    EXPECT_EQ(FileGoesOnText(1000, 8589934592u),
              "The file goes on: its first 1000 bytes are shown, of 8589934592 in all.");
}

TEST(TViewerText, StopsAtItsLineCeilingWithPartsOfFewLines) {
    TempDir dir;
    std::string bytes;
    // Each round of three adds "\rx\n\r\r\n", which holds four breaks. The 300 steps make 400,
    // well over the ceiling of 100 set below.
    for (int i = 0; i < 300; ++i)
        bytes += i % 3 == 0 ? "\r" : i % 3 == 1 ? "x\n\r" : "\r\n";
    testkit::WriteFile(dir / "q.msg", bytes);
    // Parts of up to 64 bytes, 100 lines in all and 7 lines a part; as 7 does not divide 100, the
    // total is reached inside a part.
    TViewerText viewer(dir / "q.msg", ViewerTextCeiling, 64, 100, 7);
    std::string part;
    std::string whole;
    while (viewer.NextPart(part)) {
        EXPECT_LE(std::count(part.begin(), part.end(), '\n'), 7);
        whole += part;
    }
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 100);
    EXPECT_EQ(whole.back(), '\n');
    EXPECT_TRUE(viewer.GoesOn());
    EXPECT_EQ(viewer.FileSize(), bytes.size());
    // The bytes shown are exactly those of the 100 line breaks taken.
    TViewerText whole100(dir / "q.msg", viewer.Shown(), 64);
    std::size_t parts = 0;
    EXPECT_EQ(ViewerTextOf(whole100, parts), whole);
}

TEST(TViewerText, AFileThatCannotBeOpenedIsNamedInTheError) {
    TempDir dir;
    try {
        TViewerText viewer(dir / "gone.msg");
        ADD_FAILURE() << "opened a missing file";
    } catch (const EFOpenError& error) {
        // The slash binds tighter than the plus, so the path is built before it is appended to the
        // message.
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + dir / "gone.msg");
    }
}

} // namespace
} // namespace gryndle
