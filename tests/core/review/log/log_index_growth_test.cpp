// The index kept between loads: whatever happens to the log file, the index
// that went on from its last load equals a whole load of the same file.

#include "core/platform/errors.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_scan.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"
#include "testkit/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gryndle {
namespace {

using testkit::TempDir;

// The line of a record read back from the log, whole.
std::string LineOf(const TLogIndex& index, const TLogRecord& record) {
    std::optional<TLogLine> line = index.ReadLine(record, SIZE_MAX);
    EXPECT_TRUE(line.has_value()) << record.Name();
    return line ? line->Start : std::string();
}

// Same records in the same order, the same line read back for every record,
// naming its record's name, and the same line found for every name.
void ExpectSameIndex(const TLogIndex& kept, const TLogIndex& whole) {
    ASSERT_EQ(kept.Count(), whole.Count());
    for (std::size_t i = 0; i < whole.Count(); ++i) {
        ASSERT_EQ(kept[i].Name(), whole[i].Name()) << "record " << i;
        const std::string line = LineOf(kept, kept[i]);
        ASSERT_EQ(line, LineOf(whole, whole[i])) << "record " << i;
        ASSERT_EQ(LogLineMessageName(line), kept[i].Name()) << "record " << i;
        const TLogRecord* found = kept.FindRecord(whole[i].Name());
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(LineOf(kept, *found), LineOf(whole, *whole.FindRecord(whole[i].Name())));
    }
}

// Log text as mail servers and damaged files have it: names in several shapes,
// every kind of line end, lines cut anywhere, now and then a Ctrl-Z or a line
// longer than the index's shared blocks take.
std::string RandomLogText(std::mt19937& random) {
    static const char* const pieces[] = {
        "12:00 queued C:\\MAIL\\TRASH\\ab12.msg\r\n",
        "queued message Q3E69AD.msg for review\n",
        "queued message Q3E69AE.MSG",
        " for review\r\n",
        "stored <X1.MSG>\n\r",
        "no name here\r",
        "\n",
        "\r\n",
        ".MS",
        "G\n",
        "note Q7.msg",
        "id=Q7.MSG size 40\r\n",
        "A.MSG and B.MSG\n",
        "queued message Q3E69AD.msg again\n",
    };
    std::string text;
    for (std::size_t count = random() % 8 + 1; count > 0; --count) {
        std::uint32_t pick = random() % 200;
        if (pick == 0)
            text += '\x1a';
        else if (pick == 1)
            text += std::string(300 << 10, 'w') + " long.msg";
        else
            text += pieces[pick % std::size(pieces)];
    }
    return text;
}

void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Overwrites bytes of the file where they are, keeping the file itself.
void Overwrite(const std::string& path, std::uintmax_t at, const std::string& text) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(at));
    file << text;
}

TEST(LoadLogIndex, GoingOnFromTheLastLoadGivesWhatAWholeLoadGives) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    std::mt19937 random(11);
    testkit::WriteFile(log, RandomLogText(random));
    TLogIndex kept;
    for (int step = 0; step < 400; ++step) {
        const std::uintmax_t size = std::filesystem::file_size(log);
        std::string change;
        switch (random() % 12) {
        case 0:
            change = "truncation";
            std::filesystem::resize_file(log, size == 0 ? 0 : random() % size);
            break;
        case 1:
            change = "rotation";
            std::filesystem::remove(dir / "mail.log.1");
            std::filesystem::rename(log, dir / "mail.log.1");
            testkit::WriteFile(log, RandomLogText(random));
            break;
        case 2:
            // The whole file written again where it is, at least as long as before.
            change = "rewrite in place";
            Overwrite(log, 0, RandomLogText(random) + std::string(size, 'r'));
            break;
        case 3:
            change = "rewrite near the end";
            Overwrite(log, size - std::min<std::uintmax_t>(size, random() % 4000), RandomLogText(random));
            break;
        case 4:
            change = "rewrite near the start";
            Overwrite(log, random() % 4000, RandomLogText(random));
            break;
        case 5:
            change = "nothing";
            break;
        default:
            change = "append";
            Append(log, RandomLogText(random));
            break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + change);
        // What a refresh asks before it lists the quarantine alongside the load.
        const bool goesOn = kept.GoesOnFrom(log);
        if (step > 0 && (change == "nothing" || change == "append")) {
            EXPECT_TRUE(goesOn);
        }
        if (change == "rotation") {
            EXPECT_FALSE(goesOn);
        }
        EXPECT_FALSE(kept.GoesOnFrom(log + ".1"));
        LoadLogIndex(kept, log);
        TLogIndex whole;
        LoadLogIndex(whole, log);
        ExpectSameIndex(kept, whole);
        if (HasFatalFailure())
            return;
    }
}

TEST(LoadLogIndex, GoesOnWithoutReadingTheLinesOfTheLastLoadAgain) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    const std::string filler(64 << 10, 'f');
    testkit::WriteFile(log, filler + "\r\nold.msg\r\n" + filler + "\r\n");
    TLogIndex index;
    LoadLogIndex(index, log);
    // A change where no mail server writes, away from the checked start and end,
    // shows whether the old lines were read again.
    Overwrite(log, filler.size() + 2, "new");
    Append(log, "next.msg\r\n");
    LoadLogIndex(index, log);
    ASSERT_EQ(index.Count(), 2u);
    EXPECT_EQ(index[0].Name(), "OLD.MSG");
    EXPECT_EQ(index[1].Name(), "NEXT.MSG");
}

TEST(LoadLogIndex, AnUnfinishedLastLineIsReadAgainWhenItGrows) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    testkit::WriteFile(log, "first a.msg\r\nqueued b.ms");
    TLogIndex index;
    LoadLogIndex(index, log);
    ASSERT_EQ(index.Count(), 1u);
    Append(log, "g for review\r");
    LoadLogIndex(index, log);
    ASSERT_EQ(index.Count(), 2u);
    EXPECT_EQ(LineOf(index, *index.FindRecord("QUEUED B.MSG")), "queued b.msg for review");
    Append(log, "\nqueued b.msg later");
    LoadLogIndex(index, log);
    ASSERT_EQ(index.Count(), 2u);
    EXPECT_EQ(LineOf(index, *index.FindRecord("QUEUED B.MSG")), "queued b.msg later");
}

TEST(TLogIndex, ReadsLinesBackAndLoadsAgainALogChangedUnderIt) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    testkit::WriteFile(log, "first a.msg\r\nqueued b.msg for review\r\n");
    TLogIndex index;
    LoadLogIndex(index, log);
    std::optional<TLogLine> line = index.FindLine("QUEUED B.MSG", 1000);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Start, "queued b.msg for review");
    EXPECT_EQ(line->RestBytes, 0u);
    line = index.FindLine("QUEUED B.MSG", 8);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Start, "queued b");
    EXPECT_EQ(line->RestBytes, 15u);
    EXPECT_FALSE(index.FindLine("C.MSG", 1000).has_value());

    // Written again where it is, as long as before: the lines moved.
    Overwrite(log, 0, "queued b.msg early\r\nfirst a.msg here\r\n");
    line = index.FindLine("QUEUED B.MSG", 1000);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Start, "queued b.msg early");
    // Rotated: another file under the name.
    std::filesystem::rename(log, dir / "mail.log.1");
    testkit::WriteFile(log, "x\r\n\r\nqueued b.msg in the new log\r\n");
    line = index.FindLine("QUEUED B.MSG", 1000);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Start, "queued b.msg in the new log");
    // Gone: no line, and nothing held.
    std::filesystem::remove(log);
    EXPECT_FALSE(index.FindLine("QUEUED B.MSG", 1000).has_value());
    EXPECT_EQ(index.Count(), 0u);
}

// A line written over in place by another of the same length, far from the
// log's ends that a load checks: the line shown for a message always names it.
TEST(TLogIndex, ALineOverwrittenInPlaceByAnotherMessagesIsNeverShownForTheFirst) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    const std::string filler(8000, '-');
    const std::string aaaa = "12:00 queued <AAAA.MSG> review\r\n",
                      bbbb = "12:01 queued <BBBB.msg> review\r\n";
    struct Case {
        const char* what;
        std::string written; // in place of AAAA's line, as long
        std::optional<std::string> shownForAaaa;
        std::string shownForBbbb;
    };
    const Case cases[] = {
        {"another message named", "12:00 queued <BBBB.msg> review", std::nullopt,
         "12:01 queued <BBBB.msg> review"},
        {"the same message in other letters", "12:00 queued <aaaa.msg> REVIEW",
         "12:00 queued <aaaa.msg> REVIEW", "12:01 queued <BBBB.msg> review"},
        {"no message named", "12:00 queued <AAAA.TXT> review", std::nullopt,
         "12:01 queued <BBBB.msg> review"},
        {"a line end written into it", "12:00 queued <AAAA.MSG>\nB.msg ", "12:00 queued <AAAA.MSG>",
         "12:01 queued <BBBB.msg> review"},
    };
    for (const Case& c : cases) {
        testkit::WriteFile(log, filler + "\r\n" + aaaa + bbbb + filler + "\r\n");
        TLogIndex index;
        LoadLogIndex(index, log);
        Overwrite(log, filler.size() + 2, c.written);
        EXPECT_TRUE(index.GoesOnFrom(log)) << c.what << ": the load's checks do not see it";
        std::optional<TLogLine> shown = index.FindLine("AAAA.MSG", 1000);
        EXPECT_EQ(shown ? std::optional<std::string>(shown->Start) : std::nullopt, c.shownForAaaa) << c.what;
        shown = index.FindLine("BBBB.MSG", 1000);
        ASSERT_TRUE(shown.has_value()) << c.what;
        EXPECT_EQ(shown->Start, c.shownForBbbb) << c.what;
    }
}

TEST(ClearLogIndex, GivesBackTheMemoryOfABigIndex) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "12:00 queued C:\\MAIL\\TRASH\\Q" + std::to_string(i) + ".msg\r\n";
    testkit::WriteFile(log, text);
    TLogIndex index;
    // No log any more, no setting, and the close of the window.
    for (const std::string& gone : {dir / "missing.log", std::string(), std::string("close")}) {
        LoadLogIndex(index, log);
        ASSERT_EQ(index.Count(), 100000u) << gone;
        // Records only: no line text is held, so far less than the log itself.
        ASSERT_GE(index.HeldBytes(), index.Count() * sizeof(TLogRecord)) << gone;
        ASSERT_LT(index.HeldBytes(), index.Count() * sizeof(TLogRecord) * 11 / 10 + (64 << 10)) << gone;
        if (gone == "close")
            ClearLogIndex(index);
        else
            LoadLogIndex(index, gone);
        EXPECT_EQ(index.Count(), 0u) << gone;
        EXPECT_EQ(index.HeldBytes(), 0u) << gone;
    }
    // A rotated log, small again, is read in no more memory than it needs.
    LoadLogIndex(index, log);
    std::filesystem::rename(log, dir / "mail.log.1");
    testkit::WriteFile(log, "12:00 queued C:\\MAIL\\TRASH\\Q1.msg\r\n");
    LoadLogIndex(index, log);
    EXPECT_EQ(index.Count(), 1u);
    EXPECT_LT(index.HeldBytes(), 64u << 10);
}

#ifndef _WIN32
// A log that cannot be read raises its I/O error on every load, as the first
// did, and leaves the index empty; once readable again it is loaded whole.
TEST(LoadLogIndex, RaisesTheIoErrorOnEveryLoadOfAnUnreadableLog) {
    TempDir dir;
    chmod(dir.Path().c_str(), 0777);
    const std::string log = dir / "mail.log";
    int result = testkit::RunUnprivileged([&] {
        testkit::WriteFile(log, "a.msg\r\nb.msg\r\n");
        TLogIndex index;
        LoadLogIndex(index, log);
        int faults = index.Count() == 2 ? 0 : 1;
        chmod(log.c_str(), 0);
        for (int cycle = 0; cycle < 2; ++cycle) {
            faults |= testkit::IoErrorCodeOf([&] { LoadLogIndex(index, log); }) == 5 ? 0 : 2;
            faults |= index.Count() == 0 ? 0 : 4;
        }
        chmod(log.c_str(), 0600);
        Append(log, "c.msg\r\n");
        LoadLogIndex(index, log);
        faults |= index.Count() == 3 ? 0 : 8;
        return faults;
    });
    if (result < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(result, 0);
}
#endif

} // namespace
} // namespace gryndle
