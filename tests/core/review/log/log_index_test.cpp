#include "core/platform/errors.h"
#include "core/platform/text/text_reader.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_index_checks.h"
#include "core/review/log/log_scan.h"
#include "core/review/quarantine/name_order.h"
#include "core/support/strutils.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <tuple>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

// The whole line of a record, read back from the log.
std::string WholeLine(const TLogIndex& index, const TLogRecord& record) {
    // SIZE_MAX sets no practical bound, so Start holds the complete line. A failed read is
    // recorded as a test failure and gives an empty string, so the caller's comparison can still
    // run.
    std::optional<TLogLine> line = index.ReadLine(record, SIZE_MAX);
    EXPECT_TRUE(line.has_value());
    return line ? line->Start : std::string();
}

TEST(LogLineMessageName, TakesTheLongestRunOfNameCharactersEndingWithTheFirstMsg) {
    // Spaces and dots belong to names, so "note Q7.MSG" gives all of itself, while '=' in
    // "id=Q7.MSG" starts a new run. The long case shows the limit: "QUEUED " and 23 digits make 30
    // characters, and the rest, ".MSG" included, is cut off. The literal after "\xe9" is split
    // because a and b are hex digits and would be taken into the escape.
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

// Read back in blocks, a line names what the whole line names, wherever its
// name, its ".MSG" or the run before it falls against the blocks' bounds.
TEST(NameOfLineAt, FindsTheNameTheWholeLineNamesAcrossBlocks) {
    // The heads put the tail near offset 65536 or 70000, after a run of name characters or after
    // bytes that end a run. Cutting 0, 3 or 5 bytes shifts it: 65536 less 3 starts ".msg" at
    // 65533, so that its 'g' lies at 65536.
    const std::string heads[] = {std::string(70000, 'a'), std::string(70000, '\0'), std::string(70000, '<'),
                                 std::string(65536, 'x'), "short "};
    const std::string tails[] = {"q7.MsG rest", "<q7.msg>", ".msg", "q7.ms", "a.MSG then b.MSG", ""};
    for (const std::string& head : heads) {
        for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(5)}) {
            for (const std::string& tail : tails) {
                const std::string line = head.substr(0, head.size() - std::min(cut, head.size())) + tail;
                const TReadAt readAt = [&](std::uint64_t at, char* buffer, std::size_t size) {
                    // Clamping the offset to the line's size keeps the subtraction below from
                    // wrapping. A read at or past the end then returns 0, and one near it a short
                    // count: 16 bytes asked at 8 of a 10-byte line give 2.
                    const std::size_t from =
                        static_cast<std::size_t>(std::min<std::uint64_t>(at, line.size()));
                    const std::size_t got = std::min(size, line.size() - from);
                    std::memcpy(buffer, line.data() + from, got);
                    return got;
                };
                EXPECT_EQ(NameOfLineAt(readAt, 0, line.size()), LogLineMessageName(line))
                    << head.size() << " bytes of " << int(head[0]) << " less " << cut << ", then " << tail;
            }
        }
    }
}

TEST(IsNameChar, AdmitsExactlyTheEightyOneNameCharacters) {
    int count = 0;
    for (int c = 0; c < 256; ++c)
        count += IsNameChar(static_cast<unsigned char>(c)) ? 1 : 0;
    // The sum is 26 capitals, 26 small letters, 10 digits and the 19 other characters in the
    // admitted list below.
    EXPECT_EQ(count, 81);
    for (unsigned char c : std::string(" !#$%&'()-.09@AZ[]_`az{}~"))
        EXPECT_TRUE(IsNameChar(c)) << c;
    // The first 14 characters here are the printable ASCII ones left over: 81 and 14 make 95.
    // Taking them as unsigned char makes the last two 128 and 255 instead of negative numbers
    // where char is signed.
    for (unsigned char c : std::string("\"*+,/:;<=>?\\^|\x1f\x7f\x80\xff"))
        EXPECT_FALSE(IsNameChar(c)) << static_cast<int>(c);
}

TEST(CompareNamesDescending, OrdersBytesAsUnsignedWithPrefixesBelow) {
    // A result of 1 means that the first name belongs after the second, as the smaller one does in
    // a descending list. Case is not folded: 'a' (97) is above 'A' (65), so "abc.msg" comes before
    // "ABD.msg". The byte 0xE9 counts as 233, above 'z' (122).
    EXPECT_EQ(CompareNamesDescending("ABC.MSG", "ABD.MSG"), 1);
    EXPECT_EQ(CompareNamesDescending("abc.msg", "ABD.msg"), -1);
    EXPECT_EQ(CompareNamesDescending("A.MSG", "A.MSG"), 0);
    EXPECT_EQ(CompareNamesDescending("AB", "ABC"), 1);
    EXPECT_EQ(CompareNamesDescending("\xe9", "z"), -1);
}

// One record for each name: its latest line, whatever letter case the lines write it in.
TEST(LoadLogIndex, IndexesTheLatestLineThatNamesEachMessage) {
    TempDir dir;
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
    ASSERT_EQ(index.Count(), 2u);
    EXPECT_EQ(index[0].Name(), "X1.MSG");
    EXPECT_EQ(WholeLine(index, index[0]), "stored <X1.MSG>");
    EXPECT_EQ(index[1].Name(), "AB12.MSG");
    EXPECT_EQ(WholeLine(index, index[1]), "refused:ab12.MSG again");
    EXPECT_EQ(WholeLine(index, *index.FindRecord("X1.MSG")), "stored <X1.MSG>");
    EXPECT_EQ(index.FindRecord("AB12.MSG"), &index[1]);
    EXPECT_EQ(index.FindRecord("AFTER.MSG"), nullptr);
}

TEST(LoadLogIndex, LeavesTheIndexEmptyWithoutAPlainLogFile) {
    TempDir dir;
    WriteFile(dir / "mail.log", "a.msg\n");
    TLogIndex index;
    LoadLogIndex(index, dir / "mail.log");
    // Shows that the index holds a record first, so the empty result after the next load is a real
    // change.
    ASSERT_EQ(index.Count(), 1u);
    for (const std::string& name : {std::string(), dir / "missing.log", dir.Path(), dir / "*.log"}) {
        LoadLogIndex(index, name);
        EXPECT_EQ(index.Count(), 0u) << name;
    }
#ifndef _WIN32
    // Nothing writes to this pipe, so a plain blocking open for reading would hang. The load has
    // to return, with an empty index.
    ASSERT_EQ(mkfifo((dir / "pipe.log").c_str(), 0600), 0);
    LoadLogIndex(index, dir / "pipe.log");
    EXPECT_EQ(index.Count(), 0u);
#endif
}

TEST(LoadLogIndex, CopesWithHugeLinesNulBytesAndHighBytes) {
    TempDir dir;
    std::string huge(50 << 20, 'y');
    // Six characters replace six, so the line stays 50 MiB long, with its name just before the
    // last four bytes. The backslash is no name character and cuts the run of 'y' off, leaving
    // "Z.MSG".
    huge.replace(huge.size() - 10, 6, "\\z.msg");
    // The explicit length 13 is needed because a literal with NUL bytes would otherwise end at the
    // first one. Without its line end this line has 11 bytes, the count used in the last check.
    std::string log = std::string("\0nul\0 a.msg\r\n", 13) + "\x80\xff b.msg\n" + huge;
    WriteFile(dir / "mail.log", log);
    TLogIndex index;
    LoadLogIndex(index, dir / "mail.log");
    index.Sort();
    ASSERT_EQ(index.Count(), 3u);
    EXPECT_EQ(index[0].Name(), "Z.MSG");
    EXPECT_EQ(index[0].Length(), huge.size());
    std::optional<TLogLine> start = index.ReadLine(index[0], 16);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->Start, std::string(16, 'y'));
    EXPECT_EQ(start->RestBytes, huge.size() - 16);
    EXPECT_EQ(start->Shown("~"), std::string(16, 'y') + "~");
    EXPECT_EQ(index[1].Name(), " B.MSG");
    EXPECT_EQ(index[2].Name(), " A.MSG");
    EXPECT_EQ(WholeLine(index, index[2]), std::string("\0nul\0 a.msg", 11));
}

// The named lines of a text, as reading every line and looking would find them:
// place, length and name in capitals; or, from the scanner, with its buffer
// of bufferSize bytes.
std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> NamedLines(const std::string& text,
                                                                              std::size_t bufferSize) {
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>> found;
    // A bufferSize of 0 selects the plain reader, which serves as the reference; other values go
    // to the scanner.
    if (bufferSize == 0) {
        platform::TTextLineReader reader{std::string_view(text)};
        std::string_view line;
        while (reader.ReadLine(line)) {
            if (std::string name = LogLineMessageName(line); !name.empty())
                found.emplace_back(reader.OffsetOf(line), line.size(), name);
        }
        return found;
    }
    TLogScanner scanner(
        [&](std::uint64_t offset, char* buffer, std::size_t size) -> std::size_t {
            // This test has to come before the subtraction below, which is unsigned and would wrap
            // for an offset past the end.
            if (offset >= text.size())
                return 0;
            std::size_t got = std::min<std::size_t>(size, text.size() - offset);
            std::memcpy(buffer, text.data() + offset, got);
            return got;
        },
        0, UINT64_MAX, bufferSize);
    TNamedLine line;
    // UpperAscii brings the name to the capitals that LogLineMessageName returns, so the two lists
    // can be compared directly.
    while (scanner.Next(line))
        found.emplace_back(line.Offset, line.Length, UpperAscii(std::string(line.Name, line.NameLength)));
    return found;
}

TEST(TLogScanner, FindsWhatReadingEveryLineFindsWhateverItsBuffer) {
    std::mt19937 random(9);
    const std::string pieces[] = {".msg", ".MSG", ".Ms",  "g",    "x",    " ",
                                  "\r",   "\n",   "\r\n", "\n\r", "ab.m", "\x1a"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // The twelfth piece, Ctrl-Z, can be picked only in one round of five, since it would cut
        // short many texts. The insert position below is taken modulo size + 1, which allows the
        // very end and avoids a division by zero on an empty text.
        for (std::size_t count = random() % 60; count > 0; --count)
            text += pieces[random() % (round % 5 == 0 ? 12 : 11)];
        // Now and then a name run longer than the buffer, before and after a line end.
        if (round % 7 == 0)
            text.insert(random() % (text.size() + 1), std::string(random() % 90, 'n'));
        // A text has at most 59 pieces of 4 bytes and 89 inserted ones, 325 in all. The 65536-byte
        // buffer therefore takes it whole, while the small ones must carry names and line ends
        // across refills.
        for (std::size_t bufferSize : {8, 9, 11, 16, 64, 1 << 16})
            ASSERT_EQ(NamedLines(text, bufferSize), NamedLines(text, 0))
                << "round " << round << " buffer " << bufferSize << ": " << text;
    }
}

// A log big enough to be read by two cores gives the records of one plain
// reading of its lines, also when a Ctrl-Z or a long line stands anywhere, and
// when a million names begin alike and differ in a few characters of a few.
TEST(LoadLogIndex, ReadingInTwoHalvesGivesTheRecordsOfOnePlainReading) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    const char* const pieces[] = {"12:00 queued C:\\MAIL\\TRASH\\ab12.msg\r\n",
                                  "queued message Q3E69AD.msg x\n",
                                  "no name here\r",
                                  "\n\r",
                                  "stored <X1.MSG>\n",
                                  "id=Q7.MSG size 40\r\n"};
    std::mt19937 random(17);
    for (const char* variant :
         {"plain", "ctrl-z early", "ctrl-z late", "long line across the middle", "many names alike"}) {
        const std::string_view shape(variant);
        std::string text;
        while (text.size() < (40u << 20)) {
            if (shape != "many names alike") {
                text += pieces[random() % std::size(pieces)];
                continue;
            }
            char line[64];
            std::snprintf(line, sizeof line, "queued message QUEUED00%05X.msg x\n",
                          static_cast<unsigned>(random() % 0x30000));
            text += line;
        }
        if (shape == "ctrl-z early")
            text[text.size() / 3] = '\x1a';
        else if (shape == "ctrl-z late")
            text[text.size() * 3 / 4] = '\x1a';
        else if (shape == "long line across the middle")
            text.replace(text.size() / 2 - (3 << 20), 6 << 20, std::string(6 << 20, 'w') + "long.msg");
        WriteFile(log, text);
        TLogIndex index;
        LoadLogIndex(index, log);

        const std::vector<TPlainNamedLine> plain = LatestNamedLines(text);
        ASSERT_EQ(index.Count(), plain.size()) << variant;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(index[i].Name(), plain[i].Name) << variant << " record " << i;
            ASSERT_EQ(index[i].Offset(), plain[i].Offset) << variant << " record " << i;
            ASSERT_EQ(index[i].Length(), plain[i].Length) << variant << " record " << i;
        }
    }
}

#ifndef _WIN32
// Runs check in a child process whose address space is held to limitBytes, so
// that a reader holding a whole line fails there instead of taking the
// machine's memory. The child's exit code: 0 when check passed.
int RunWithAddressSpaceLimit(std::uint64_t limitBytes, const std::function<int()>& check) {
    pid_t child = fork();
    if (child == 0) {
        rlimit limit{limitBytes, limitBytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(100);
        int result = 101;
        try {
            result = check();
        } catch (...) {
            result = 102;
        }
        _exit(result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Gigabytes without a line end (here as holes of a sparse file, read as NUL
// bytes) before and after a named line: indexed in memory that follows the
// names, and the line read back bounded with the count of its rest.
TEST(LoadLogIndex, IndexesLinesOfGigabytesWithinBoundedMemory) {
    TempDir dir;
    const std::string log = dir / "nul.log";
    constexpr std::uint64_t GiB = 1 << 30;
    WriteFile(log, "first a.msg\r\n");
    // The first line takes 13 bytes, so the hole starts right after it and becomes the beginning
    // of the second line. With the second hole the file passes 4 GiB, against an address space of
    // 512 MiB.
    std::filesystem::resize_file(log, 13 + GiB);
    std::ofstream(log, std::ios::binary | std::ios::app) << " b.msg then\r\nlast c.msg";
    const std::uint64_t beforeTail = std::filesystem::file_size(log);
    std::filesystem::resize_file(log, beforeTail + 3 * GiB);
    int result = RunWithAddressSpaceLimit(512 << 20, [&] {
        TLogIndex index;
        LoadLogIndex(index, log);
        // Checks return numbers instead of using EXPECT, whose failures would be recorded in the
        // child and lost. The number tells which check failed.
        if (index.Count() != 3)
            return 1;
        const std::optional<TLogLine> nuls = index.FindLine(" B.MSG", 100);
        // The line is 1 GiB of NUL bytes and the 11 bytes of " b.msg then", so 100 bytes shown
        // leave GiB + 11 - 100.
        if (!nuls || nuls->Start != std::string(100, '\0') || nuls->RestBytes != GiB + 11 - 100)
            return 2;
        const TLogRecord* last = index.FindRecord("LAST C.MSG");
        if (last == nullptr || last->Length() != 10 + 3 * GiB)
            return 3;
        const std::optional<TLogLine> tail = index.ReadLine(*last, 12);
        // Twelve bytes cover the 10 of "last c.msg" and two NULs of the hole, so 3 GiB less 2
        // remain.
        if (!tail || tail->Start != std::string("last c.msg\0\0", 12) || tail->RestBytes != 3 * GiB - 2)
            return 4;
        return 0;
    });
    EXPECT_EQ(result, 0);
}
#endif

// Each name once, in descending order: a sort, then the first of each run of one name.
TEST(TLogIndex, SortsABigIndexAsOneSortWould) {
    std::mt19937 random(5);
    TLogIndex index;
    std::vector<std::string> names;
    std::map<std::string, std::uint64_t> latest;
    for (int i = 0; i < 150000; ++i) {
        // Appended rather than "Q" + text: GCC 12 warns falsely on that form (its bug 105329).
        std::string name = "Q";
        name += std::to_string(random() % 40000);
        name += random() % 2 ? ".MSG" : ".msg";
        index.Add(name, static_cast<std::uint64_t>(i) * 20, 7 + name.size());
        names.push_back(UpperAscii(name));
        latest[names.back()] = static_cast<std::uint64_t>(i) * 20;
    }
    index.Sort();
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a > b; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    ASSERT_EQ(index.Count(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(index[i].Name(), names[i]) << "at " << i;
    // The latest line of each: the greatest place.
    for (std::size_t i = 0; i < index.Count(); ++i)
        ASSERT_EQ(index[i].Offset(), latest[names[i]]) << names[i];
}

// The lookup as a walk from the first record, stopping at the first smaller name.

const TLogRecord* WalkLookup(const TLogIndex& index, std::string_view name) {
    for (std::size_t i = 0; i < index.Count(); ++i) {
        int order = CompareNamesDescending(index[i].Name(), name);
        if (order == 0)
            return &index[i];
        // The records descend, so once one is below the name sought, no later one can match.
        // Looking for "B" among "C" and "A" passes "C" and stops at "A". Among equal names the
        // first is returned.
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
            std::string name =
                random() % 2 ? longStart.substr(0, random() % longStart.size()) : std::string();
            // A start of up to 26 characters and 6 more could pass the longest name a record
            // keeps, so the loop also stops at MaxNameLength. The check after Add can then expect
            // the name back uncut.
            for (std::size_t length = random() % 6 + 1; length > 0 && name.size() < MaxNameLength; --length)
                name += alphabet[random() % alphabet.size()];
            index.Add(name, static_cast<std::uint64_t>(i) * 64, 40);
            ASSERT_EQ(index[index.Count() - 1].Name(), name);
            probes.push_back(name);
            // No record can hold these: a lower-case letter, a byte that is no name character, too long.
            probes.push_back(name + "a");
            probes.push_back(name + "\xe9");
            probes.push_back(name + std::string(MaxNameLength, 'A'));
        }
        probes.push_back("");
        probes.push_back("ZZZ");
        index.Sort();
        // Starting at 1 compares neighbours and skips the loop for an empty index, which occurs
        // when count is 0. CompareName has the opposite sign: for "B" before "A" it gives 1 where
        // CompareNamesDescending gives -1.
        for (std::size_t i = 1; i < index.Count(); ++i) {
            ASSERT_LE(CompareNamesDescending(index[i - 1].Name(), index[i].Name()), 0);
            ASSERT_EQ(index[i - 1].CompareName(index[i]),
                      -CompareNamesDescending(index[i - 1].Name(), index[i].Name()));
        }
        // Pointers are compared, not names, so among equal names the search must land on the first
        // record, as the walk does.
        for (const std::string& probe : probes)
            EXPECT_EQ(index.FindRecord(probe), WalkLookup(index, probe)) << probe;
    }
}

} // namespace
} // namespace gryndle
