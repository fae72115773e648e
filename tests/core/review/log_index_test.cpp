/*
 * Checks how log lines become a sorted index of upper-cased message names and how a name is looked
 * up in it. The first tests fix the naming rule and the comparison on which the order rests, the
 * next ones load files from a temporary folder, and the last ones set the scans, the sort and the
 * search against slower, plainer counterparts on random input. An index is filled by LoadLogIndex
 * or Add, then sorted, and only then searched by name. The random generators have fixed seeds, so
 * a failure repeats on the next run.
 */
#include "core/platform/byte_scan.h"
#include "core/platform/errors.h"
#include "core/review/log_index.h"
#include "core/review/name_order.h"
#include "core/support/strutils.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

TEST(LogLineMessageName, TakesTheLongestRunOfNameCharactersEndingWithTheFirstMsg) {
    // The run reaches back from the first ".msg", in either case, to the nearest byte that is no
    // name character. A space is a name character, so "note Q7.MSG" is taken whole. A long run
    // keeps its start: "QUEUED " and 23 digits make the 30 characters expected, and the extension
    // is lost. "\xe9" stands in a literal of its own because the "ab" after it would be read as
    // more hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"12:00 queued C:\\MAIL\\TRASH\\ab12.msg", "AB12.MSG"},
        {"stored <X1.MSG>", "X1.MSG"},
        {"id=Q7.MSG size 40", "Q7.MSG"},
        {"note Q7.MSG", "NOTE Q7.MSG"},
        {"A.MSG and B.MSG", "A.MSG"},
        {"/var/spool/trash/abc.Msg", "ABC.MSG"},
        {".msg", ".MSG"},
        {"x\tab.msg", "AB.MSG"},
        {"\xe9"
         "ab.msg",
         "AB.MSG"},
        {"see q.ms g.msg", "SEE Q.MS G.MSG"},
        {"queued 0123456789012345678901234567890123456789.MSG", "QUEUED 01234567890123456789012"},
        {"no message here", ""},
        {"almost.MS", ""},
        {".MS.MSG", ".MS.MSG"},
    };
    for (const auto& [line, name] : cases)
        EXPECT_EQ(LogLineMessageName(line), name) << line;
}

TEST(IsNameChar, AdmitsExactlyTheEightyOneNameCharacters) {
    int count = 0;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int c = 0; c < 256; ++c)
        count += IsNameChar(static_cast<unsigned char>(c)) ? 1 : 0;
    EXPECT_EQ(count, 81);
    for (unsigned char c : std::string(" !#$%&'()-.09@AZ[]_`az{}~"))
        EXPECT_TRUE(IsNameChar(c)) << c;
    // These include the 14 printable ASCII characters that are refused; 95 printable ones less 14
    // leaves the 81 counted above.
    for (unsigned char c : std::string("\"*+,/:;<=>?\\^|\x1f\x7f\x80\xff"))
        EXPECT_FALSE(IsNameChar(c)) << static_cast<int>(c);
}

TEST(CompareNamesDescending, OrdersBytesAsUnsignedWithPrefixesBelow) {
    // 1 means that the first name is the smaller one and so belongs after the second. Case is not
    // folded here: 'a' (0x61) is above 'A' (0x41), hence the -1 on the next line.
    EXPECT_EQ(CompareNamesDescending("ABC.MSG", "ABD.MSG"), 1);
    EXPECT_EQ(CompareNamesDescending("abc.msg", "ABD.msg"), -1);
    EXPECT_EQ(CompareNamesDescending("A.MSG", "A.MSG"), 0);
    EXPECT_EQ(CompareNamesDescending("AB", "ABC"), 1);
    // As a signed char 0xe9 would be negative and fall below 'z', which would turn the sign round.
    EXPECT_EQ(CompareNamesDescending("\xe9", "z"), -1);
}

TEST(LoadLogIndex, IndexesEveryLineThatNamesAMessage) {
    TempDir dir;
    // CR LF, LF, LF CR and a lone CR all occur as line ends. The byte 0x1a ends the log, so
    // "after.msg" must not be indexed; it starts a new literal to keep its "af" out of the hex
    // escape.
    WriteFile(dir / "mail.log", "start\r\n"
                                "12:00 queued C:\\MAIL\\TRASH\\ab12.msg\r\n"
                                "stored <X1.MSG>\n"
                                "\r"
                                "refused:ab12.MSG again\n\r"
                                "no name\x1a"
                                "after.msg\r\n");
    TLogIndex index;
    LoadLogIndex(index, dir / "mail.log");
    index.Sort();
    ASSERT_EQ(index.Count(), 3u);
    EXPECT_EQ(index[0].Name(), "X1.MSG");
    EXPECT_EQ(index.Line(index[0]), "stored <X1.MSG>");
    EXPECT_EQ(index[1].Name(), "AB12.MSG");
    // Both lines that name AB12.MSG keep a record of their own; equal names are not merged.
    EXPECT_EQ(index[2].Name(), "AB12.MSG");
    EXPECT_EQ(index.Line(*index.FindRecord("X1.MSG")), "stored <X1.MSG>");
    EXPECT_EQ(index.FindRecord("AB12.MSG")->Name(), "AB12.MSG");
    EXPECT_EQ(index.FindRecord("AFTER.MSG"), nullptr);
}

TEST(LoadLogIndex, LeavesTheIndexEmptyWithoutAPlainLogFile) {
    TempDir dir;
    WriteFile(dir / "mail.log", "a.msg\n");
    TLogIndex index;
    LoadLogIndex(index, dir / "mail.log");
    // One record is loaded first so that the zero count after the next load proves that old
    // records are dropped.
    ASSERT_EQ(index.Count(), 1u);
    for (const std::string& name : {std::string(), dir / "missing.log", dir.Path(), dir / "*.log"}) {
        LoadLogIndex(index, name);
        EXPECT_EQ(index.Count(), 0u) << name;
    }
#ifndef _WIN32
    // Opening a pipe that has no writer normally blocks, so a load that simply opened it would
    // hang this test.
    ASSERT_EQ(mkfifo((dir / "pipe.log").c_str(), 0600), 0);
    LoadLogIndex(index, dir / "pipe.log");
    EXPECT_EQ(index.Count(), 0u);
#endif
}

TEST(LoadLogIndex, CopesWithHugeLinesNulBytesAndHighBytes) {
    TempDir dir;
    std::string huge(50 << 20, 'y');
    // Six bytes replace six, so the size stays the same and four 'y' follow the name. The
    // backslash ends the run, which makes the name Z.MSG and not a string of 'y'.
    huge.replace(huge.size() - 10, 6, "\\z.msg");
    // The length 13 is given because the literal holds NUL bytes; without it the string would end
    // at the first one. Less the CR LF, 11 bytes remain for the line compared below.
    std::string log = std::string("\0nul\0 a.msg\r\n", 13) + "\x80\xff b.msg\n" + huge;
    WriteFile(dir / "mail.log", log);
    TLogIndex index;
    LoadLogIndex(index, dir / "mail.log");
    index.Sort();
    ASSERT_EQ(index.Count(), 3u);
    EXPECT_EQ(index[0].Name(), "Z.MSG");
    EXPECT_EQ(index.Line(index[0]).size(), huge.size());
    EXPECT_EQ(index[1].Name(), " B.MSG");
    EXPECT_EQ(index[2].Name(), " A.MSG");
    EXPECT_EQ(index.Line(index[2]), std::string("\0nul\0 a.msg", 11));
}

// The lookup as a walk from the first record, stopping at the first smaller name.
TEST(TLogIndex, SortsABigIndexAsOneSortWould) {
    std::mt19937 random(5);
    TLogIndex index;
    std::vector<std::string> names;
    // With at most 40000 distinct names among 150000 records, many names occur more than once.
    for (int i = 0; i < 150000; ++i) {
        // Appended rather than "Q" + text: GCC 12 warns falsely on that form (its bug 105329).
        std::string name = "Q";
        name += std::to_string(random() % 40000);
        name += random() % 2 ? ".MSG" : ".msg";
        std::string line = "parked " + name;
        // The name starts at offset 7, right behind "parked ".
        index.Add(line, 7, name.size());
        names.push_back(UpperAscii(name));
    }
    index.Sort();
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a > b; });
    ASSERT_EQ(index.Count(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(index[i].Name(), names[i]) << "at " << i;
}

TEST(ByteScans, FindWhatThePlainLoopsFind) {
    std::mt19937 random(3);
    const std::string alphabet = ".mMsSgGx\r\n\x1a";
    // The alphabet has only 11 characters, so line ends and ".msg" in mixed case turn up often.
    // Lengths run from 0 to 79, which includes empty text.
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (std::size_t length = random() % 80; length > 0; --length)
            text += alphabet[random() % alphabet.size()];
        const char* begin = text.data();
        const char* end = begin + text.size();
        EXPECT_EQ(platform::FindFirstOf3(begin, end, '\n', '\r', '\x1a'),
                  platform::FindFirstOf3Plain(begin, end, '\n', '\r', '\x1a'));
        EXPECT_EQ(platform::FindDotMsg(begin, text.size()), platform::FindDotMsgPlain(begin, text.size()));
        EXPECT_EQ(platform::FindDotMsgOrByte(begin, text.size(), '\x1a'),
                  platform::FindDotMsgOrBytePlain(begin, text.size(), '\x1a'));
        EXPECT_EQ(platform::FindLastOf2(begin, end, '\r', '\n'),
                  platform::FindLastOf2Plain(begin, end, '\r', '\n'));
    }
}

// Needs a sorted index. Among equal names it returns the first record, and the test compares
// addresses, so FindRecord must return that same record and not just one with an equal name.
const TLogRecord* WalkLookup(const TLogIndex& index, std::string_view name) {
    for (std::size_t i = 0; i < index.Count(); ++i) {
        int order = CompareNamesDescending(index[i].Name(), name);
        if (order == 0)
            return &index[i];
        if (order > 0)
            return nullptr;
    }
    return nullptr;
}

TEST(TLogIndex, BinarySearchFindsWhatTheWalkFinds) {
    std::mt19937 random(7);
    // The lowest and highest name characters, and words that every name begins with.
    const std::string alphabet = "AB.MSG ~";
    const std::string longStart = "QUEUED MESSAGE NUMBER 1234 "; // reaches the last characters kept
    for (int round = 0; round < 40; ++round) {
        TLogIndex index;
        std::vector<std::string> probes;
        int count = static_cast<int>(random() % 200);
        for (int i = 0; i < count; ++i) {
            // About half of the names share a long beginning, so that they differ only near their
            // end and the comparison has to go that far.
            std::string name =
                random() % 2 ? longStart.substr(0, random() % longStart.size()) : std::string();
            for (std::size_t length = random() % 6 + 1; length > 0 && name.size() < MaxNameLength; --length)
                name += alphabet[random() % alphabet.size()];
            std::string line = "at " + std::to_string(i) + ": " + name;
            index.Add(line, line.size() - name.size(), name.size());
            ASSERT_EQ(index[index.Count() - 1].Name(), name);
            probes.push_back(name);
            // No record can hold these: a lower-case letter, a byte that is no name character, too long.
            probes.push_back(name + "a");
            probes.push_back(name + "\xe9");
            probes.push_back(name + std::string(MaxNameLength, 'A'));
        }
        // The empty name is below every record, since each name has at least one character; "ZZZ"
        // sorts between names that start with '~' and those that start with a letter.
        probes.push_back("");
        probes.push_back("ZZZ");
        index.Sort();
        for (std::size_t i = 1; i < index.Count(); ++i) {
            ASSERT_LE(CompareNamesDescending(index[i - 1].Name(), index[i].Name()), 0);
            // CompareName has the opposite sign: it is positive when its own record has the
            // greater name.
            ASSERT_EQ(index[i - 1].CompareName(index[i]),
                      -CompareNamesDescending(index[i - 1].Name(), index[i].Name()));
        }
        for (const std::string& probe : probes)
            EXPECT_EQ(index.FindRecord(probe), WalkLookup(index, probe)) << probe;
    }
}

} // namespace
} // namespace gryndle
