// A reading of the whole log focused on the quarantine's names: the lines of
// those names kept, every other name found again through the filters of the
// stretches it was read in.

#include "core/review/log/log_index.h"
#include "core/review/log/name_filter.h"
#include "log_index_checks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace gryndle {

namespace {

std::string NameOf(std::size_t i) {
    return "N" + std::to_string(i) + (i % 2 == 0 ? ".MSG" : ".msg");
}

// A log of about `bytes` bytes (several stretches of 16 MB), every other line
// naming one of `names` messages at random; the names at and above `late`
// are named only in its last lines.
std::string MixedLog(std::size_t bytes, std::size_t names, std::size_t late, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (i % 2 == 1)
            text += "smtp: connection " + std::to_string(i) + " closed after 3 commands\r\n";
        else
            text += "relay: refused sender" + std::to_string(i) + " parked as D:\\TRASH\\" +
                    NameOf(random() % late) + "\r\n";
    }
    for (std::size_t name = late; name < names; ++name)
        text += "relay: parked late as D:\\TRASH\\" + NameOf(name) + "\r\n";
    return text;
}

std::string Upper(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The latest line of each name, by name in capitals.
std::map<std::string, TPlainNamedLine> LatestByName(const std::string& text) {
    std::map<std::string, TPlainNamedLine> byName;
    for (const TPlainNamedLine& line : LatestNamedLines(text))
        byName[line.Name] = line;
    return byName;
}

void ExpectLineOf(TLogIndex& index, const std::string& text,
                  const std::map<std::string, TPlainNamedLine>& latest, const std::string& name) {
    const std::optional<TLogLine> line = index.FindLine(Upper(name), 1 << 20);
    const auto expected = latest.find(Upper(name));
    if (expected == latest.end()) {
        EXPECT_FALSE(line) << name;
        return;
    }
    ASSERT_TRUE(line) << name;
    EXPECT_EQ(line->Start, text.substr(expected->second.Offset, expected->second.Length)) << name;
}

} // namespace

TEST(NameFilter, SaysMaybeToEveryNameTakenInAndNoToMostOthers) {
    std::mt19937_64 random(7);
    TNameFilter filter(10000);
    std::vector<std::uint64_t> taken(10000);
    for (std::uint64_t& hash : taken) {
        hash = random();
        filter.Add(hash);
    }
    for (std::uint64_t hash : taken)
        ASSERT_TRUE(filter.MayHold(hash));
    std::size_t falseMaybes = 0;
    for (int i = 0; i < 100000; ++i)
        falseMaybes += filter.MayHold(random()) ? 1 : 0;
    EXPECT_LT(falseMaybes, 1000u) << "a false maybe for more than one name in a hundred";

    // Made back from its bits, and joined with another, it still holds them all.
    TNameFilter other(10000);
    other.Add(12345);
    TNameFilter back = TNameFilter::OfBits(filter.Bits());
    back.TakeIn(other);
    EXPECT_TRUE(back.MayHold(12345));
    for (std::uint64_t hash : taken)
        ASSERT_TRUE(back.MayHold(hash));
    EXPECT_THROW(back.TakeIn(TNameFilter(1 << 20)), std::invalid_argument);
    EXPECT_THROW(TNameFilter::OfBits(std::vector<std::uint32_t>(7)), std::invalid_argument);
}

TEST(LoadLogIndex, AFocusedReadingFindsTheLatestLineOfEveryName) {
    const std::size_t names = 3000, late = 2900;
    const std::string text = MixedLog(40 << 20, names, late, 11);
    const auto latest = LatestByName(text);
    // The quarantine holds a name of every tenth, some of them late, and one no line names.
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < names; i += 10)
        listed.push_back(NameOf(i));
    listed.push_back("NEVER.MSG");

    TLogIndex index;
    index.LoadText(text, &listed);
    index.Sort();
    // Only the listed names are kept...
    EXPECT_EQ(index.Count(), listed.size() - 1);
    for (const std::string& name : listed) {
        const TLogRecord* record = index.FindRecord(Upper(name));
        const auto expected = latest.find(Upper(name));
        ASSERT_EQ(record != nullptr, expected != latest.end()) << name;
        if (record != nullptr) {
            EXPECT_EQ(record->Offset(), expected->second.Offset) << name;
        }
    }
    // ...and every other line is found through the stretches, each once.
    for (std::size_t i = 1; i < names; i += 7)
        ExpectLineOf(index, text, latest, NameOf(i));
    for (const std::string& name : listed)
        ExpectLineOf(index, text, latest, name);
    ExpectLineOf(index, text, latest, "N999999.MSG");
    ExpectLineOf(index, text, latest, "N999999.MSG");
    ExpectLineOf(index, text, latest, NameOf(1));
}

// A Ctrl-Z ends the text: in the first stretch (the parts up to it read
// again) or in the last, nothing after it counts, for listed names or others.
TEST(LoadLogIndex, AFocusedReadingEndsAtACtrlZ) {
    const std::string log = MixedLog(40 << 20, 400, 400, 14);
    for (std::size_t near : {std::size_t(5) << 20, std::size_t(39) << 20}) {
        const std::size_t at = log.find("\r\n", near) + 2;
        std::string text = log;
        text.insert(at, "\x1a");
        const auto latest = LatestByName(text.substr(0, at));
        TLogIndex index;
        const std::vector<std::string> listed{NameOf(0), NameOf(1), NameOf(2)};
        index.LoadText(text, &listed);
        index.Sort();
        // The records themselves, before a line read back could send the index to read again.
        for (std::size_t i : {0, 1, 2}) {
            const TLogRecord* record = index.FindRecord(Upper(NameOf(i)));
            ASSERT_NE(record, nullptr) << i;
            EXPECT_EQ(record->Offset(), latest.at(Upper(NameOf(i))).Offset) << near << " " << i;
        }
        for (std::size_t i : {0, 1, 2, 3, 4, 399})
            ExpectLineOf(index, text, latest, NameOf(i));
    }
}

TEST(LoadLogIndex, ReadingOnAfterAFocusedReadingKeepsEveryName) {
    std::string text = MixedLog(20 << 20, 500, 500, 12);
    // The last line is unfinished, and names a message the quarantine does not hold.
    text += "relay: parked as D:\\TRASH\\N3.MSG and still writ";
    TLogIndex index;
    const std::vector<std::string> listed{NameOf(0), NameOf(2)};
    index.LoadText(text, &listed);
    // It grows: the unfinished line ends, and new lines name an unlisted name
    // and a listed one again.
    text += "ing\r\nrelay: parked again as D:\\TRASH\\N5.MSG\r\nrelay: parked again as D:\\TRASH\\N0.MSG\r\n";
    index.LoadText(text);
    index.Sort();
    // Read on, not whole: the listed names and the lines read on.
    EXPECT_EQ(index.Count(), 4u);
    const auto latest = LatestByName(text);
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 7, 499})
        ExpectLineOf(index, text, latest, NameOf(i));
}

// A name the focused reading kept no line of is looked up in the log as it is
// now once the log changed before the next refresh (rotated, or written anew
// in place), as a name with a record is.
TEST(LoadLogIndex, AnUnlistedNameIsLookedUpAgainOnceTheLogChanged) {
    const std::string log = ::testing::TempDir() + "focused-changed.log";
    const std::string before = "relay: parked as D:\\TRASH\\N0.MSG\r\nrelay: parked as D:\\TRASH\\N1.MSG\r\n";
    const std::string after = "relay: parked again as D:\\TRASH\\N1.MSG\r\n";
    for (bool rotated : {true, false}) {
        WriteAll(log, before);
        TLogIndex index;
        const std::vector<std::string> listed{NameOf(0)};
        index.Load(log, &listed);
        if (rotated) {
            WriteAll(log + ".new", after);
            std::filesystem::rename(log + ".new", log);
        } else {
            WriteAll(log, after);
        }
        SCOPED_TRACE(rotated ? "rotated" : "written anew");
        ExpectLineOf(index, after, LatestByName(after), NameOf(1));
    }
    std::filesystem::remove(log);
}

TEST(LoadLogIndex, AKeptFocusedIndexStillFindsUnlistedNames) {
    const std::string dir = ::testing::TempDir();
    const std::string log = dir + "focused-kept.log";
    const std::string kept = dir + "focused-kept.index";
    std::filesystem::remove(kept);
    const std::string text = MixedLog(36 << 20, 1000, 1000, 13);
    WriteAll(log, text);
    const auto latest = LatestByName(text);
    {
        TLogIndex index;
        index.KeepIn(kept);
        const std::vector<std::string> listed{NameOf(4), NameOf(8)};
        index.Load(log, &listed);
        index.Keep();
    }
    TLogIndex next;
    next.KeepIn(kept);
    next.Load(log);
    next.Sort();
    EXPECT_EQ(next.Count(), 2u) << "the kept index was not taken";
    for (std::size_t i : {1, 4, 8, 9, 555, 999})
        ExpectLineOf(next, text, latest, NameOf(i));
    std::filesystem::remove(log);
    std::filesystem::remove(kept);
}

} // namespace gryndle
