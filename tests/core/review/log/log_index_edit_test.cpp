// A log written over in place where no checksum of a load looks: whatever the
// index goes on from, it must hold what a whole load finds, and a line it
// shows must be one that names its message.

#include "core/review/log/log_index.h"
#include "core/review/log/log_index_checks.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gryndle {
namespace {

using testkit::TempDir;
namespace fs = std::filesystem;

// The last line, still being written, is longer than the window checksummed
// before the end, so the name at its start lies outside every checksum; it is
// then written over with another name and finished. The next load reads that
// line again in place of its record.
struct TTailEdit {
    const char* Why;
    std::string Before; // whole lines before the last
    const char* Name;   // the last line's name when first loaded ...
    const char* Edited; // ... and once written over
};

std::string TailLine(const char* name) {
    return std::string("<") + name + ".msg>" + std::string(5000, 'x');
}

const TTailEdit TailEdits[] = {
    // The name now sorts after every other: records behind the dropped one are written over.
    {"a name sorting last", "<MMM.msg> a\n<BBB.msg> b\n" + std::string(5000, '-') + "\n", "ZZZ", "AAA"},
    // The last line was the latest of its name: the earlier line naming it must stay.
    {"an earlier line of the same name", "<BBB.msg> first\n<MMM.msg> b\n" + std::string(5000, '-') + "\n",
     "BBB", "ZZZ"},
};

TEST(LogIndexOverAnUnfinishedLastLineWrittenOver, HoldsWhatAWholeLoadFinds) {
    for (const TTailEdit& edit : TailEdits) {
        const std::string first = edit.Before + TailLine(edit.Name);
        const std::string edited = edit.Before + TailLine(edit.Edited) + "\n";
        TLogIndex index;
        index.LoadText(first);
        index.LoadText(edited);
        TLogIndex whole;
        whole.LoadText(edited);
        ExpectSameRecords(index, whole, edit.Why);
        // Every name the log holds shows a line.
        for (std::size_t i = 0; i < whole.Count(); ++i)
            EXPECT_TRUE(index.FindLine(whole[i].Name(), 1000).has_value())
                << edit.Why << ": " << whole[i].Name();
    }
}

// The same over a file and a start that takes the kept index: the log grew,
// so its time is not asked, and the name stands between the sampled windows.
TEST(LogIndexOverAnUnfinishedLastLineWrittenOver, HoldsWhatAWholeLoadFindsAfterARestart) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    const std::string kept = dir / "log-index";
    std::string before;
    for (int i = 0; before.size() < 200000; ++i)
        before += "12:00 queued <M" + std::to_string(100000 + i) + ".msg>\n";
    before += "12:00 queued <BBB.msg>\n";
    WriteAll(log, before + TailLine("ZZZ"));
    {
        TLogIndex first;
        first.KeepIn(kept);
        first.Load(log);
        first.Keep();
    }
    ASSERT_TRUE(fs::exists(kept));
    WriteAll(log, before + TailLine("AAA") + "\n");
    TLogIndex index;
    index.KeepIn(kept);
    index.Load(log);
    TLogIndex whole;
    whole.Load(log);
    ExpectSameRecords(index, whole, "after a restart");
    EXPECT_TRUE(index.FindLine("BBB.MSG", 1000).has_value());
}

// A line longer than what is shown of it, with a line end written into it
// past the shown part (the log keeps its size, its ends and its name): the
// part shown is then a line that names no message.
TEST(LogIndexReadBack, ShowsALineThatNamesTheMessageWhenALineEndWasWrittenPastTheShownPart) {
    const std::string head = "<AAA.msg> first\n" + std::string(5000, '-') + "\n";
    const std::string line = std::string(2000, 'a') + " <QQQ.msg>";
    const std::string tail = "\n" + std::string(5000, '-') + "\n<CCC.msg> last\n";
    TLogIndex index;
    index.LoadText(head + line + tail);
    std::string edited = line;
    edited[1500] = '\n';
    index.LoadText(head + edited + tail);
    const std::optional<TLogLine> shown = index.FindLine("QQQ.MSG", 1000);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Start, edited.substr(1501));
    EXPECT_EQ(shown->RestBytes, 0u);
}

} // namespace
} // namespace gryndle
