// The index kept between runs: taken for the log it was made of, and dropped,
// the log read whole, whenever the file or the log says otherwise.

#include "core/review/log/log_index.h"
#include "core/review/log/log_index_checks.h"
#include "core/review/log/log_scan.h"
#include "testkit/tempdir.h"

#ifndef _WIN32
#include "testkit/failing_allocation.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

using testkit::TempDir;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A log of some hundred KB, loaded once so that its index is kept, and then
// changed in the middle, away from every sampled window, with its time put
// back: an index taken from the kept file shows the name the line had, one
// read whole the name it has now. So each case below tells which it got.
class KeptLogIndex : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text;
        for (int i = 0; text.size() < 200000; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "12:00 line %06d queued <Q%06d.msg>\r\n", i, i);
            text += line;
        }
        WriteAll(log_, text);
        // A whole second, which every clock the time is put back by can hold.
        const fs::file_time_type time = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(log_));
        fs::last_write_time(log_, time);
        TLogIndex first;
        first.KeepIn(kept_);
        first.Load(log_);
        first.Keep();
        ASSERT_TRUE(fs::exists(kept_));
        keptBytes_ = ReadAll(kept_);
        // Between the windows sampled at 7/15 and 8/15 of the log.
        const std::size_t gap = (text.size() - 4096) / 15 * 7 + 4096 + 200;
        const std::size_t name = text.find("<Q", gap) + 1;
        renamed_ = "R" + text.substr(name + 1, 6) + ".MSG";
        text[name] = 'R';
        WriteAll(log_, text);
        fs::last_write_time(log_, time);
        whole_.Load(log_);
    }
    // A fresh index, as a new run has, given the kept file.
    void Restart(TLogIndex& index) {
        index.KeepIn(kept_);
        index.Load(log_);
        index.Keep();
    }
    bool TookKept(const TLogIndex& index) { return index.FindRecord(renamed_) == nullptr; }

    TempDir dir_;
    std::string log_ = dir_ / "mail.log";
    std::string kept_ = dir_ / "log-index";
    std::string keptBytes_;
    std::string renamed_;
    TLogIndex whole_;
};

TEST_F(KeptLogIndex, IsTakenForTheSameLogAndALineThatNoLongerNamesItsMessageReadsTheLogAgain) {
    TLogIndex index;
    Restart(index);
    EXPECT_TRUE(TookKept(index));
    // The stale record's line names another message now: the log is read whole.
    const std::string stale = "Q" + renamed_.substr(1);
    ASSERT_NE(index.FindRecord(stale), nullptr);
    EXPECT_FALSE(index.FindLine(stale, 1000).has_value());
    ExpectSameRecords(index, whole_, "after the line read back named another message");
}

TEST_F(KeptLogIndex, GoesOnFromTheKeptIndexOverAGrownLog) {
    std::ofstream(log_, std::ios::binary | std::ios::app) << "12:01 queued <LATER.msg>\r\n";
    TLogIndex index;
    Restart(index);
    EXPECT_TRUE(TookKept(index));
    ASSERT_NE(index.FindRecord("LATER.MSG"), nullptr);
    EXPECT_EQ(index.FindLine("LATER.MSG", 1000)->Start, "12:01 queued <LATER.msg>");
}

// Written when asked, after the load that made it due, and never half: a
// file of another name is written whole first.
TEST_F(KeptLogIndex, IsWrittenWhenAskedAfterALoadThatReadTheLogWhole) {
    const std::string other = dir_ / "other-index";
    TLogIndex index;
    index.KeepIn(other);
    index.Load(log_);
    EXPECT_FALSE(fs::exists(other));
    index.Keep();
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(fs::exists(other + ".new"));
    fs::remove(other);
    index.Keep();
    EXPECT_FALSE(fs::exists(other)) << "written again without a load that made it due";
}

// A start after the log grew by more than 64 MB keeps the index again, so the
// next reads on from there; one after less leaves the kept index as it was.
TEST_F(KeptLogIndex, IsKeptAgainOnceTheLogGrewFarPastIt) {
    std::ofstream(log_, std::ios::binary | std::ios::app) << "12:01 queued <SOON.msg>\r\n";
    TLogIndex near;
    Restart(near);
    EXPECT_EQ(ReadAll(kept_), keptBytes_);
    std::ofstream(log_, std::ios::binary | std::ios::app)
        << std::string(65 << 20, 'x') << "\r\n12:02 queued <LATER.msg>\r\n";
    TLogIndex far;
    Restart(far);
    EXPECT_TRUE(TookKept(far));
    EXPECT_EQ(ReadAll(kept_).size(), keptBytes_.size() + 2 * sizeof(TLogRecord));
}

TEST_F(KeptLogIndex, IsDroppedWhenTheLogWasWrittenSinceWithoutGrowing) {
    fs::last_write_time(log_, fs::last_write_time(log_) + std::chrono::seconds(5));
    TLogIndex index;
    Restart(index);
    EXPECT_FALSE(TookKept(index));
    ExpectSameRecords(index, whole_, "a log of the same size written since");
}

TEST_F(KeptLogIndex, IsDroppedForAnotherFileUnderTheLogsName) {
    const std::string text = ReadAll(log_);
    const fs::file_time_type time = fs::last_write_time(log_);
    // Written before the old one goes, as a rotation does: another file, not its place reused.
    WriteAll(log_ + ".next", text);
    fs::last_write_time(log_ + ".next", time);
    fs::rename(log_ + ".next", log_);
    TLogIndex index;
    Restart(index);
    EXPECT_FALSE(TookKept(index));
    ExpectSameRecords(index, whole_, "a replaced log");
}

// A kept file damaged, cut short by a kill, of another version or byte
// order, or made for another log: dropped, the log read whole, and a sound
// one written in its place for the next run.
TEST_F(KeptLogIndex, IsDroppedWhenDamagedCutShortOrForeign) {
    auto flipped = [&](std::size_t at) {
        std::string bytes = keptBytes_;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    std::string otherLog = keptBytes_;
    const std::size_t path = otherLog.find("mail.log");
    otherLog[path] = 'n';
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"cut in the header", keptBytes_.substr(0, 12)},
        {"cut in the records", keptBytes_.substr(0, keptBytes_.size() / 2)},
        {"cut before its checksum", keptBytes_.substr(0, keptBytes_.size() - 1)},
        {"longer", keptBytes_ + "x"},
        {"another magic", flipped(0)},
        {"another byte order", flipped(8)},
        {"another version", flipped(16)},
        {"a record changed", flipped(keptBytes_.size() - 100)},
        {"its checksum changed", flipped(keptBytes_.size() - 3)},
        {"another log", otherLog},
    };
    for (const auto& [why, bytes] : cases) {
        WriteAll(kept_, bytes);
        TLogIndex index;
        Restart(index);
        EXPECT_FALSE(TookKept(index)) << why;
        ExpectSameRecords(index, whole_, why);
        // Written again, sound: the same records of the same log take as many bytes.
        EXPECT_EQ(ReadAll(kept_).size(), keptBytes_.size()) << why;
        TLogIndex next;
        Restart(next);
        ExpectSameRecords(next, whole_, std::string(why) + ", the next run");
    }
}

#ifndef _WIN32
TEST_F(KeptLogIndex, IsReadableByItsOwnerOnly) {
    EXPECT_EQ(fs::status(kept_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// What else may stand at its place in the state folder: a start neither
// follows it nor waits on it.
TEST_F(KeptLogIndex, IsNotTakenThroughALinkInItsPlace) {
    const std::string elsewhere = dir_ / "elsewhere";
    fs::rename(kept_, elsewhere);
    fs::create_symlink(elsewhere, kept_);
    TLogIndex index;
    Restart(index);
    EXPECT_FALSE(TookKept(index));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept_))) << "the index kept anew replaces the link";
    EXPECT_EQ(ReadAll(elsewhere), keptBytes_) << "the file the link led to is left as it was";
}

// Memory that runs out while the kept index is read leaves it out as a damaged
// one would be: the load reads the log whole, it does not fail.
TEST_F(KeptLogIndex, OneThatCannotBeReadIntoMemoryIsLeftOut) {
    int readWholeAfterAFailure = 0;
    for (long failing = 0; failing < 40; ++failing) {
        TLogIndex index;
        index.KeepIn(kept_);
        bool failed = false;
        {
            testkit::FailingAllocation fails(failing);
            try {
                index.Load(log_);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        if (failed) {
            EXPECT_EQ(index.Count(), 0u) << "allocation " << failing;
            continue;
        }
        if (TookKept(index)) {
            EXPECT_EQ(index.Count(), whole_.Count()) << "allocation " << failing;
        } else {
            ExpectSameRecords(index, whole_, "allocation " + std::to_string(failing));
            ++readWholeAfterAFailure;
        }
    }
    EXPECT_GT(readWholeAfterAFailure, 0) << "a failure within the kept index never left the log to be read";
}

TEST_F(KeptLogIndex, IsNotWaitedForWhenAFifoStandsInItsPlace) {
    fs::remove(kept_);
    ASSERT_EQ(mkfifo(kept_.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    TLogIndex index;
    index.KeepIn(kept_);
    std::thread start([&] {
        index.Load(log_);
        done = true;
    });
    for (int i = 0; i < 100 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool returned = done;
    if (!returned) {
        // Lets a start that waits for a writer on the FIFO go on.
        const int writer = open(kept_.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    start.join();
    EXPECT_TRUE(returned) << "the start waited for a writer on the FIFO";
    EXPECT_FALSE(TookKept(index));
}
#endif

} // namespace
} // namespace gryndle
