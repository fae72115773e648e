/*
 * Runs the code that carries out a disposition against real files in temporary folders: moving or
 * erasing a message with its envelope, choosing the envelope's name, wording the question and the
 * log stamp, and appending to the activity log. A test sets up its own folders, makes the call and
 * then reads the disk back, so what was left behind counts as much as the result. I/O failures are
 * compared as numbers, which MoveCode gets by running a callable. Two refusals, the ambiguous
 * envelope and the locked log, are caught by type and their text is compared.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/review/dispositions/dispositions.h"
#include "core/review/message/envelope_name.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"
#include "testkit/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

using testkit::Exists;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// The numbers expected from it here: 0 no error, 2 file not there, 3 folder not there, 5 access
// refused, 183 name already taken at the target.
const auto MoveCode = testkit::IoErrorCodeOf;

// A quarantine with one pair and the two target folders.
struct Folders {
    // Stays the first member: the two paths below are initialised from it, in order of
    // declaration.
    TempDir dir;
    // Ends in the delimiter so that a file name can be appended as it stands, here and in the
    // calls under test.
    std::string trash = dir / "trash" + platform::PathDelim;
    std::string relay = dir / "relay" + platform::PathDelim;
    Folders() {
        testkit::MakeFolder(dir / "trash");
        testkit::MakeFolder(dir / "relay");
        WriteFile(trash + "A.MSG", "message");
        WriteFile(trash + "A.RCP", "envelope");
    }
};

TEST(MoveMessagePair, MovesThePairOrNothing) {
    struct Case {
        const char* what;
        std::function<void(Folders&)> prepare;
        // "nowhere" is a folder that is not created, which gives code 3.
        std::string target; // relative to the folders' root; the relay folder when empty
        int code;
    };
    // In the last two cases the message itself could move, yet it must stay because its envelope
    // cannot follow.
    const Case cases[] = {
        {"both move", [](Folders&) {}, "", 0},
        {"missing source", [](Folders& f) { platform::EraseFile(f.trash + "A.MSG"); }, "", 2},
        {"missing target folder", [](Folders&) {}, "nowhere", 3},
        {"target exists", [](Folders& f) { WriteFile(f.relay + "A.MSG", "theirs"); }, "", 183},
        {"envelope gone", [](Folders& f) { platform::EraseFile(f.trash + "A.RCP"); }, "", 2},
        {"envelope target exists", [](Folders& f) { WriteFile(f.relay + "A.RCP", "theirs"); }, "", 183},
    };
    for (const Case& c : cases) {
        // New folders for each case, so that a planted "theirs" or an erased file does not reach
        // the next one.
        Folders f;
        c.prepare(f);
        std::string target = c.target.empty() ? f.relay : f.dir / c.target + platform::PathDelim;
        // Called without a rule for lone messages, it refuses them: "envelope gone" expects 2.
        EXPECT_EQ(MoveCode([&] { MoveMessagePair(f.trash, target, "A.MSG"); }), c.code) << c.what;
        bool moved = c.code == 0;
        // Existence alone proves nothing: where the target was taken, A.MSG is there but reads
        // "theirs". The bytes tell a moved file from a planted one.
        EXPECT_EQ(Exists(f.relay + "A.MSG") && ReadFile(f.relay + "A.MSG") == "message", moved) << c.what;
        EXPECT_EQ(Exists(f.relay + "A.RCP") && ReadFile(f.relay + "A.RCP") == "envelope", moved) << c.what;
        // One of the two is enough after a failure, since "missing source" starts with the
        // envelope alone and "envelope gone" with the message alone.
        EXPECT_EQ(Exists(f.trash + "A.MSG") || Exists(f.trash + "A.RCP"), !moved) << c.what;
        // After a failure a file in the relay folder may only be the planted one. This catches an
        // overwritten target and also a message moved ahead of an envelope that could not follow.
        for (const char* name : {"A.MSG", "A.RCP"}) {
            if (!moved && Exists(f.relay + name)) {
                EXPECT_EQ(ReadFile(f.relay + name), "theirs") << c.what;
            }
        }
    }
}

// The mail server delivers nothing without an envelope; an archive keeps a
// message with or without one.
TEST(MoveMessagePair, ArchiveMovesAMessageWithoutItsEnvelopeAloneAndRelayRefusesIt) {
    for (TDisposition disposition : {TDisposition::Relay, TDisposition::Archive}) {
        const bool archive = disposition == TDisposition::Archive;
        Folders f;
        platform::EraseFile(f.trash + "A.RCP");
        // The folders are the same in both rounds, so the rule alone decides: the archive's lets
        // the message go alone (0), the relay's reports the envelope as not there (2).
        EXPECT_EQ(MoveCode([&] { MoveMessagePair(f.trash, f.relay, "A.MSG", LoneMessageRule(disposition)); }),
                  archive ? 0 : 2)
            << DispositionVerb(disposition);
        EXPECT_EQ(Exists(f.relay + "A.MSG") && ReadFile(f.relay + "A.MSG") == "message", archive);
        EXPECT_EQ(Exists(f.trash + "A.MSG"), !archive);
        EXPECT_FALSE(Exists(f.relay + "A.RCP"));
    }
    // An envelope in another letter case is the message's envelope: the pair moves.
    Folders f;
    // The first envelope has to go before the second is written. Where letter case counts, two
    // would stand and the move would be refused; where it does not, the write would reuse the old
    // file and its old spelling.
    platform::EraseFile(f.trash + "A.RCP");
    WriteFile(f.trash + "A.rcp", "envelope");
    MoveMessagePair(f.trash, f.relay, "A.MSG", LoneMessageRule(TDisposition::Archive));
    EXPECT_EQ(ReadFile(f.relay + "A.rcp"), "envelope");
    EXPECT_FALSE(Exists(f.trash + "A.rcp"));
}

TEST(MoveMessagePair, TakesTheOneEnvelopeInAnyLetterCaseAndRefusesWhereSeveralStand) {
    struct Case {
        const char* message;
        std::vector<const char*> envelopes; // present in the quarantine
        // Where several stand, the spelling that follows the letter case of the message's
        // extension is shown: x.msg gives x.rcp rather than x.RCP, and A.Msg gives A.Rcp rather
        // than A.rcp or A.RCP.
        const char* shown;                  // the one the display reads
        bool moves;                         // false: more than one stands, nothing moves
    };
    const Case cases[] = {
        {"a.msg", {"a.rcp"}, "a.rcp", true},
        {"A.MSG", {"A.RCP"}, "A.RCP", true},
#ifndef _WIN32 // one spelling per name where letter case is ignored
        {"a.msg", {"a.Rcp"}, "a.Rcp", true},
        // A stranger's spelling planted beside the real envelope redirects nothing.
        {"x.msg", {"x.RCP", "x.rcp"}, "x.rcp", false},
        {"A.MSG", {"A.RCP", "A.rcp"}, "A.RCP", false},
        {"A.Msg", {"A.rcp", "A.Rcp", "A.RCP"}, "A.Rcp", false},
#endif
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string trash = dir / "trash" + platform::PathDelim,
                          relay = dir / "relay" + platform::PathDelim;
        testkit::MakeFolder(trash);
        testkit::MakeFolder(relay);
        WriteFile(trash + c.message, "message");
        // Each envelope holds its own name as its content, so a later read shows which of them it
        // was.
        for (const char* envelope : c.envelopes)
            WriteFile(trash + envelope, envelope);
        // Asked before the move, while the envelopes still stand in the quarantine. Even where the
        // move will be refused, a name comes back here.
        EXPECT_EQ(EnvelopeName(trash, c.message), c.shown) << c.message;
        if (c.moves) {
            MoveMessagePair(trash, relay, c.message);
            EXPECT_EQ(ReadFile(relay + c.message), "message") << c.message;
            EXPECT_EQ(ReadFile(relay + c.shown), c.shown)
                << c.message << ": the envelope keeps its name and bytes";
            continue;
        }
        // Stays empty when nothing is thrown, and the check of its beginning then fails.
        std::string refusal;
        try {
            MoveMessagePair(trash, relay, c.message);
        } catch (const EAmbiguousEnvelope& error) {
            refusal = error.what();
        }
        // Searching backwards from position 0 can match at the start only, so this asks whether
        // the text begins with these words.
        EXPECT_EQ(refusal.rfind(std::string("More than one envelope for ") + c.message + " (", 0), 0u)
            << c.message << ": " << refusal;
        for (const char* envelope : c.envelopes) {
            // The text has to list each spelling found, so that the user can tell which files are
            // in the way.
            EXPECT_NE(refusal.find(envelope), std::string::npos) << c.message << ": names " << envelope;
            EXPECT_EQ(ReadFile(trash + envelope), envelope) << c.message << ": nothing moved";
        }
        EXPECT_EQ(ReadFile(trash + c.message), "message") << c.message << ": nothing moved";
        EXPECT_TRUE(std::filesystem::is_empty(relay)) << c.message;
    }
    EXPECT_EQ(EnvelopeName(".", "gone.msg"), "gone.rcp") << "none there: the spelling of the message's case";
}

#ifndef _WIN32
TEST(MoveMessagePair, ReportsAccessDeniedWithoutRights) {
    Folders f;
    testkit::StateHome state;
    // Moving a file out needs write access to its folder, which 0555 takes away. Root is not bound
    // by mode bits, so there the call has to run as another user, who gets a state folder of its
    // own.
    if (geteuid() != 0)
        chmod((f.dir / "trash").c_str(), 0555);
    else // the unprivileged user's own state folder, so that the quarantine is what refuses
        chown(state.JournalFolder().substr(0, state.JournalFolder().rfind('/')).c_str(), 65534, 65534);
    int code = testkit::RunUnprivileged(
        [&] { return MoveCode([&] { MoveMessagePair(f.trash, f.relay, "A.MSG"); }); });
    // A negative result means the call was not run as intended, so it says nothing about the move.
    if (code < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(code, 5);
    EXPECT_EQ(ReadFile(f.trash + "A.MSG"), "message");
}
#endif

TEST(EraseMessagePair, ErasesWhatIsThereAndReportsAMessageThatStays) {
    Folders f;
    platform::EraseFile(f.trash + "A.RCP");
    // A folder under a message's name cannot be erased as a file: code 5, and it stays.
    testkit::MakeFolder(f.trash + "B.MSG");
    EXPECT_EQ(MoveCode([&] { EraseMessagePair(f.trash, "A.MSG"); }), 0) << "a missing envelope is no failure";
    EXPECT_EQ(MoveCode([&] { EraseMessagePair(f.trash, "B.MSG"); }), 5);
    // A missing message is reported, unlike the missing envelope of A.MSG above.
    EXPECT_EQ(MoveCode([&] { EraseMessagePair(f.trash, "GONE.MSG"); }), 2);
    EXPECT_FALSE(Exists(f.trash + "A.MSG"));
    EXPECT_TRUE(Exists(f.trash + "B.MSG"));
}

TEST(EraseMessagePair, ActsOnTheWholeNameNotOnItsFirstThirtyCharacters) {
    Folders f;
    // 26 letters and ".RCP" make exactly thirty characters. The longer names below begin with
    // those same thirty, so a name cut at that length would hit this other pair's envelope.
    const std::string cut = std::string(26, 'x') + ".RCP";
    WriteFile(f.trash + cut, "another pair's envelope");
    WriteFile(f.trash + cut + ".evil.MSG", "long");
    WriteFile(f.trash + cut + ".evil.RCP", "long envelope");
    // The envelope's name comes from changing the last extension: the ".RCP" in the middle stays,
    // and ".evil.MSG" becomes ".evil.RCP".
    EraseMessagePair(f.trash, cut + ".evil.MSG");
    EXPECT_FALSE(Exists(f.trash + cut + ".evil.MSG") || Exists(f.trash + cut + ".evil.RCP"));
    EXPECT_EQ(ReadFile(f.trash + cut), "another pair's envelope");
}

TEST(ConfirmationQuestion, NamesTheVerbAndTheSubject) {
    EXPECT_EQ(ConfirmationQuestion(DispositionVerb(TDisposition::Relay), "A.MSG"),
              "You are about to relay <A.MSG>\r\nAre you sure?");
    EXPECT_EQ(ConfirmationQuestion(DispositionVerb(TDisposition::Delete), ""),
              "You are about to delete <>\r\nAre you sure?");
    // The blanks at both ends belong to the tag; they part the stamp from the text in a log line.
    // Delete and Archive share one tag.
    EXPECT_STREQ(DispositionTag(TDisposition::Delete), " SPAM: ");
    EXPECT_STREQ(DispositionTag(TDisposition::Archive), " SPAM: ");
    EXPECT_STREQ(DispositionTag(TDisposition::Relay), " VALID: ");
}

TEST(LogStamp, FormatsTheTimeWithTheUsersSeparatorsAndMonthNames) {
    const platform::TLocalTime time{2024, 12, 13, 4, 37, 9};
    EXPECT_EQ(LogStamp(time, platform::TRegionalFormat{}), "[13/Dec/2024:04:37:09]");
    platform::TRegionalFormat german;
    german.DateSeparator = '.';
    german.TimeSeparator = '-';
    // The names count from 0 while the time's month counts from 1, so month 12 reads entry 11.
    german.ShortMonthNames[11] = "Dez";
    // Every ":" of the pattern is the time separator, the one after the year too.
    EXPECT_EQ(LogStamp(time, german), "[13.Dez.2024-04-37-09]");
    // Short numbers are padded with zeros: year 987 gives 0987, day 2 gives 02, minute 0 gives 00.
    EXPECT_EQ(LogStamp({987, 1, 2, 23, 0, 59}, platform::TRegionalFormat{}), "[02/Jan/0987:23:00:59]");
}

TEST(WriteActivityLine, CreatesTheLogThenAppendsOneCrLfLineEach) {
    TempDir dir;
    const std::string log = dir / "gryndle.LOG";
    WriteActivityLine(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: a");
    WriteActivityLine(log, "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: b");
    EXPECT_EQ(ReadFile(log), "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: a\r\n"
                             "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: b\r\n");
    // A missing folder is not created for the log: code 3. A path that is itself a folder gives 5.
    EXPECT_EQ(MoveCode([&] { WriteActivityLine(dir / "nowhere" + platform::PathDelim + "g.LOG", "x"); }), 3);
    EXPECT_EQ(MoveCode([&] { WriteActivityLine(dir.Path(), "x"); }), 5);
#ifndef _WIN32
    // A wildcard in the program's path is a plain character: the log is appended to, never made anew.
    const std::string odd = dir / "gry?ndle*.LOG";
    WriteActivityLine(odd, "one");
    WriteActivityLine(odd, "two");
    EXPECT_EQ(ReadFile(odd), "one\r\ntwo\r\n");
#endif
}

// A writer killed in the middle of its line, before it could cut it off again,
// leaves it unfinished (as an edit by hand may): it is kept, ended, and the
// next line starts a line of its own.
TEST(WriteActivityLine, EndsALineLeftUnfinishedAndKeepsIt) {
    const std::string whole = "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first\r\n";
    const std::string next = "[13/Dec/2024:04:38:00] SPAM: X-ANTIRELAY: next";
    // Left the log as found, right what must stand before the new line. A line counts as ended by
    // CR LF together, so a lone "\r" gets both added and reads "\r\r\n". A whole or empty log gets
    // nothing, hence no blank line.
    const std::pair<std::string, std::string> cases[] = {
        {whole + "[13/Dec/2024:04:3", whole + "[13/Dec/2024:04:3\r\n"},
        {"[13/Dec/2024:04:3", "[13/Dec/2024:04:3\r\n"},
        {whole + "checked by hand\r", whole + "checked by hand\r\r\n"},
        {whole, whole},
        {"", ""},
    };
    for (const auto& [found, kept] : cases) {
        TempDir dir;
        const std::string log = dir / "gryndle.LOG";
        WriteFile(log, found);
        WriteActivityLine(log, next);
        EXPECT_EQ(ReadFile(log), kept + next + "\r\n") << found;
    }
}

TEST(ActivityLogPath, GoesToTheUsersDataFolderWhereTheProgramsFolderCannotBeWritten) {
    TempDir program, data;
    const std::string delimiter(1, platform::PathDelim);
    EXPECT_EQ(ActivityLogPath(program / "gryndle", data.Path()), program / "gryndle.LOG");
    // A file stands where the program's folder should be: nothing can be created there.
    testkit::WriteFile(program / "bin", "");
    // "bin" is a plain file, so no log can be made below it. The path moves to a subfolder of the
    // data folder, and the log keeps the program's name.
    EXPECT_EQ(ActivityLogPath(program / "bin" + delimiter + "gryndle", data.Path()),
              data / "Corvath" + delimiter + "gryndle.LOG");
    // The call that chose the path also made this folder, so a writer finds it ready.
    EXPECT_TRUE(testkit::Exists(data / "Corvath"));
}

#ifndef _WIN32
TEST(ActivityLog, ALogItsUserMayOnlyWriteIsWrittenAllTheSame) {
    TempDir dir;
    const std::string log = dir / "gryndle.LOG";
    WriteFile(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first\r\n");
    chown(dir.Path().c_str(), 65534, 65534);
    // Mode 0200 gives its one right to the owner, so the log must belong to the user who will
    // write it.
    chown(log.c_str(), 65534, 65534);
    // Write without read: the append has to succeed although the log's present end cannot be
    // looked at.
    chmod(log.c_str(), 0200);
    const int code = testkit::RunUnprivileged([&] {
        return MoveCode([&] { WriteActivityLine(log, "[13/Dec/2024:04:38:00] SPAM: X-ANTIRELAY: second"); });
    });
    if (code < 0)
        GTEST_SKIP() << "cannot drop to an unprivileged user here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(log), "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first\r\n[13/Dec/2024:04:38:00] "
                             "SPAM: X-ANTIRELAY: second\r\n");
}
#endif

TEST(ActivityLogPath, StandsBesideTheProgramWithItsName) {
    std::string path = ActivityLogPath();
    // Guards the next line: with fewer than four characters the subtraction would wrap round and
    // substr would throw.
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(path.substr(path.size() - 4), ".LOG");
    EXPECT_NE(path.find("dispositions_test"), std::string::npos);
}

TEST(ActivityLog, ALogAnotherProgramHoldsStopsTheWriterWithAClearText) {
    TempDir dir;
    const std::string log = dir / "gryndle.LOG";
    // Creates the log, because both ways of opening it below expect an existing file.
    WriteActivityLine(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first");
    std::string refusal = "no error";
    {
#ifdef _WIN32
        // Opened by another program without sharing writes, as an editor may hold it.
        HANDLE held = CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
        int held = open(log.c_str(), O_RDONLY); // a reader's lock needs no write right
        // Such a lock belongs to the opened file, not to the process, so a second open in this
        // same process is refused too. That lets the test play the other program itself.
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
#endif
        try {
            // The constructor already refuses, before a line is handed over.
            TActivityLog activity(log);
        } catch (const EFileLocked& error) {
            refusal = error.what();
        }
#ifdef _WIN32
        CloseHandle(held);
#else
        // Closing the one descriptor drops the lock; the write after this block depends on it.
        close(held);
#endif
    }
    EXPECT_EQ(refusal, "Cannot lock " + log + ": another program holds it");
    WriteActivityLine(log, "[13/Dec/2024:04:39:00] SPAM: X-ANTIRELAY: second");
    // The refused attempt left no trace: the second line follows the first directly.
    EXPECT_EQ(ReadFile(log), "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first\r\n"
                             "[13/Dec/2024:04:39:00] SPAM: X-ANTIRELAY: second\r\n");
}

} // namespace
} // namespace gryndle
