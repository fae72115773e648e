// Locks that another program holds, and the journals' folder as another
// process finds it: no lock is waited for without end, a held lock stops the
// operation with a clear text before anything is written, and every journal
// is accounted for at the next start.

#include "core/platform/errors.h"
#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/review/dispositions/bulk_dispositions.h"
#include "core/review/dispositions/dispositions.h"
#include "core/settings/settings.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"
#include "testkit/unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gryndle {
namespace {

namespace fs = std::filesystem;
using testkit::Exists;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// A lock that another program holds on the file for the object's life, as
// `flock FILE sleep 120` does; reading rights are enough for it.
class HeldLock {
public:
    // A flock lock belongs to the open file, not to the process, so this one shuts out a later
    // open in the same test as another program's would. LOCK_NB makes a lock already taken show in
    // Held() instead of blocking the test. O_CREAT matters to the bulk test, whose log does not
    // exist until it is locked.
    explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CREAT, 0600)) {
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    // Closing the only descriptor of the open file releases the lock, so the end of a scope marks
    // the moment when others may go on.
    ~HeldLock() { close(fd_); }
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// Gives the text of the Exception thrown, or "no error", which equals none of the expected
// refusals and so fails the comparison.
std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(HeldLocks, AHeldActivityLogStopsTheDispositionBeforeAnythingMoves) {
    TempDir dir;
    testkit::StateHome state;
    const std::string log = dir / "gryndle.LOG", trash = dir / "trash/", relay = dir / "relay/";
    testkit::MakeFolder(trash);
    testkit::MakeFolder(relay);
    WriteFile(trash + "A.MSG", "message");
    WriteFile(trash + "A.RCP", "envelope");
    WriteActivityLine(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "a log created by the program is its owner's only";
    {
        // Whatever the file mode mask lets by; and a log the administrator made readable stays so.
        const mode_t mask = umask(0);
        // With the mask at 0, the modes asked for at creation reach the disk unchanged, so a file
        // comes out owner-only only if the program asks for that. The mask belongs to the whole
        // process and is put back before the checks.
        const std::string shared = dir / "shared.LOG", data = dir / "data";
        WriteFile(shared, "");
        fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        WriteActivityLine(shared, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first");
        // The folder bin does not exist, so the path falls back to the data folder. By the time
        // the line is written, the Corvath folder has been made as well, open to its owner alone.
        const std::string made = ActivityLogPath(dir / "bin/gryndle", data);
        WriteActivityLine(made, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first");
        umask(mask);
        EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read);
        EXPECT_EQ(made, data + "/Corvath/gryndle.LOG") << "the program's folder is missing";
        EXPECT_EQ(fs::status(data + "/Corvath").permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string before = ReadFile(log);
    {
        HeldLock reader(log);
        ASSERT_TRUE(reader.Held());
        // As a disposition runs: the log first, then the move, then the line.
        EXPECT_EQ(ErrorText([&] {
                      // The refusal has to come from this constructor. Were the lock taken only
                      // when the line is written, the pair would already be in the relay folder by
                      // then.
                      TActivityLog activity(log);
                      MoveMessagePair(trash, relay, "A.MSG");
                      activity.WriteLine("[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: second");
                  }),
                  "Cannot lock " + log + ": another program holds it");
        EXPECT_TRUE(Exists(trash + "A.MSG") && Exists(trash + "A.RCP")) << "nothing moved";
        EXPECT_TRUE(fs::is_empty(relay));
    }
    EXPECT_EQ(ReadFile(log), before);
    // The holder went with its scope, so the same log takes a line again, added at the end with a
    // CR LF.
    WriteActivityLine(log, "[13/Dec/2024:04:39:00] SPAM: X-ANTIRELAY: third");
    EXPECT_EQ(ReadFile(log), before + "[13/Dec/2024:04:39:00] SPAM: X-ANTIRELAY: third\r\n");
}

// A bulk run holds the single command's rule: the log is locked before the
// first message with a line is touched, and the count says what was done.
TEST(HeldLocks, AHeldActivityLogStopsABulkRunBeforeTheFirstMessageWithALine) {
    TempDir dir;
    testkit::StateHome state;
    const std::string log = dir / "gryndle.LOG", trash = dir / "trash/", relay = dir / "relay/";
    const std::vector<std::string> names = {"C.MSG", "B.MSG", "A.MSG"};
    // With 0, the first message C.MSG already needs a log line, so the run stops there with
    // nothing done. With 1, C.MSG has no X-ANTIRELAY header and is relayed despite the held log;
    // the run then stops at B.MSG with one done.
    for (std::size_t firstWithoutLine : {0u, 1u}) {
        // The second round starts from empty folders, or files from the first would be counted as
        // its own.
        fs::remove_all(trash);
        fs::remove_all(relay);
        testkit::MakeFolder(trash);
        testkit::MakeFolder(relay);
        for (std::size_t i = 0; i < names.size(); ++i) {
            WriteFile(trash + names[i], (i < firstWithoutLine ? "" : "X-ANTIRELAY: refused\r\n") +
                                            std::string("Subject: s\r\n\r\nbody\r\n"));
            WriteFile(trash + names[i].substr(0, 1) + ".RCP", "envelope");
        }
        // Locked anew in each round and released at its end; in the first round this also creates
        // the log, empty.
        HeldLock holder(log);
        ASSERT_TRUE(holder.Held());
        const TBulkOutcome outcome = DisposeOfMessages(
            names, TDisposition::Relay, {trash, relay, log, [] { return std::string("[stamp]"); }},
            [](std::size_t) { return true; });
        const std::string what = std::to_string(firstWithoutLine) + " messages without a line first";
        EXPECT_EQ(outcome.Done, firstWithoutLine) << what;
        EXPECT_EQ(outcome.FailedName, names[firstWithoutLine]) << what;
        EXPECT_EQ(outcome.Error, "Cannot lock " + log + ": another program holds it") << what;
        EXPECT_FALSE(outcome.LineLate) << what;
        // The list's order is the order of the run, so the messages before the stopping point must
        // be in the relay folder and the others still in the trash with their envelopes.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool relayed = i < firstWithoutLine;
            EXPECT_EQ(Exists(relay + names[i]), relayed) << what << ": " << names[i];
            EXPECT_EQ(Exists(trash + names[i]) && Exists(trash + names[i].substr(0, 1) + ".RCP"), !relayed)
                << what << ": " << names[i];
        }
        EXPECT_EQ(ReadFile(log), "") << what;
    }
}

// The settings file in a temporary folder of its own for the object's life.
struct SettingsHome {
    TempDir dir;
    std::string file = dir / "Corvath/Gryndle.reg";
    // The variable holds for the whole process, and forked children inherit it, so parent and
    // children in the concurrency test share one settings file.
    SettingsHome() { setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1); }
    ~SettingsHome() { unsetenv("XDG_CONFIG_HOME"); }
};

TEST(HeldLocks, AHeldSettingsLockFailsTheLoadAndTheSaveWithAClearText) {
    SettingsHome home;
    TSettings settings;
    AssignInitialSettings(settings);
    // Creates the file first, so that there is a content to compare after the refused save.
    SaveSettings(settings, CurrentUserRegistryFactory());
    const std::string before = ReadFile(home.file);
    // The lock is on a file beside the settings file, not on the settings file itself, and loading
    // needs it as much as saving does.
    HeldLock other(home.file + ".lock");
    ASSERT_TRUE(other.Held());
    const std::string refusal = "Cannot lock " + home.file + ".lock: another program holds it";
    EXPECT_EQ(ErrorText([&] { LoadSettings(settings, CurrentUserRegistryFactory()); }), refusal);
    // A changed value makes a save that got through visible in the file's content.
    settings.LogFile = "/var/log/changed.log";
    EXPECT_EQ(ErrorText([&] { SaveSettings(settings, CurrentUserRegistryFactory()); }), refusal);
    EXPECT_EQ(ReadFile(home.file), before) << "nothing written";
}

TEST(SettingsFile, ASettingsFileThatIsALinkIsWrittenThroughIt) {
    SettingsHome home;
    testkit::MakeFolder(home.dir / "Corvath");
    testkit::MakeFolder(home.dir / "dotfiles");
    WriteFile(home.dir / "dotfiles/Gryndle.reg", "REGEDIT4\r\n\r\n");
    // A relative target is resolved from the link's own folder, so this leads from Corvath to
    // dotfiles beside it.
    fs::create_symlink("../dotfiles/Gryndle.reg", home.file);
    TSettings settings;
    AssignInitialSettings(settings);
    settings.LogFile = "/var/log/through.log";
    SaveSettings(settings, CurrentUserRegistryFactory());
    // Renaming a new file onto this path would replace the link itself and leave the file in
    // dotfiles with its old content.
    EXPECT_TRUE(fs::is_symlink(home.file)) << "the link stays";
    EXPECT_NE(ReadFile(home.dir / "dotfiles/Gryndle.reg").find("through.log"), std::string::npos);
    TSettings reread;
    LoadSettings(reread, CurrentUserRegistryFactory());
    EXPECT_EQ(reread.LogFile, "/var/log/through.log");
}

TEST(SettingsFile, ConcurrentSavesAndLoadsNeverMixTwoSaves) {
    SettingsHome home;
    // Each save writes one stamp into all four paths; a load must find one stamp in all four,
    // the first save's too (a load may come before either writer's first save).
    auto saved = [](int writer, int round) {
        TSettings settings;
        AssignInitialSettings(settings);
        // Writer 1 in round 7 gives "/w1-7", so no two saves share a stamp and a mixture of two
        // always shows as a difference.
        const std::string stamp = "/w" + std::to_string(writer) + "-" + std::to_string(round);
        settings.TrashDirectory = stamp, settings.RelayDirectory = stamp, settings.ArchiveDirectory = stamp;
        settings.LogFile = stamp;
        return settings;
    };
    // Written before the fork, so the reader finds a complete file even if it runs first. Writer
    // -1 sets it apart from the children's saves.
    SaveSettings(saved(-1, 0), CurrentUserRegistryFactory());
    pid_t children[3];
    for (int which = 0; which < 3; ++which) {
        // Children 0 and 1 save 40 times each while child 2 loads 40 times.
        children[which] = fork();
        if (children[which] == 0) {
            int mixed = 0;
            for (int round = 0; round < 40; ++round) {
                if (which < 2) {
                    SaveSettings(saved(which, round), CurrentUserRegistryFactory());
                    continue;
                }
                TSettings read;
                LoadSettings(read, CurrentUserRegistryFactory());
                mixed += read.RelayDirectory != read.TrashDirectory ||
                         read.ArchiveDirectory != read.TrashDirectory || read.LogFile != read.TrashDirectory;
            }
            // The count is at most 40 and so fits in the exit status, which carries 8 bits. _exit
            // ends the child without running the exit handlers it inherited from the test process.
            _exit(mixed);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // WIFEXITED also catches a child killed by a signal, which has no exit status to read.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "loads that saw two saves mixed";
    }
    // Either writer may have been the last, so the final paths are compared with each other and
    // not with a fixed stamp.
    TSettings last;
    LoadSettings(last, CurrentUserRegistryFactory());
    EXPECT_EQ(last.RelayDirectory, last.TrashDirectory);
    EXPECT_EQ(last.LogFile, last.TrashDirectory);
}

using platform::PathDelim;

// A journal folder with journals that no process can open as journals.
TEST(Journals, AJournalThatCannotBeOpenedIsNamedInTheWarning) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> plant;
    };
    const Case cases[] = {
        {"no right to read it",
         [](const std::string& path) {
             WriteFile(path, "gryndle pair move\n");
             chmod(path.c_str(), 0);
         }},
        {"a link", [](const std::string& path) { fs::create_symlink("/etc/passwd", path); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const Case& c : cases) {
        // Run as an unprivileged user where the test runs as root, whom no mode keeps out.
        int named = testkit::RunUnprivileged([&] {
            testkit::StateHome state;
            testkit::MakeFolder(state.JournalFolder());
            const std::string path = state.JournalFolder() + PathDelim + "move-ab.journal";
            c.plant(path);
            std::vector<std::string> warning = platform::RecoverInterruptedMoves({}, std::string());
            // symlink_status looks at the link itself; following it would find the target and say
            // nothing about whether the link was left in place.
            bool kept = fs::symlink_status(path).type() != fs::file_type::not_found;
            // rfind with position 0 tests for a prefix, so the warning must begin with the
            // journal's path.
            return warning.size() == 1 && warning[0].rfind(path + ": cannot be opened", 0) == 0 && kept ? 1
                                                                                                        : 2;
        });
        if (named < 0)
            GTEST_SKIP() << "cannot drop to an unprivileged user here";
        EXPECT_EQ(named, 1) << c.what << ": named in the warning and left alone";
    }
}

// The state folder and every journal in it, at each step of a move, as
// permissions: made owner-only whatever the process's file mode mask lets by.
std::string journalFolder;
// These live outside the test because the hook is a plain function pointer, and a lambda that
// captures locals cannot become one.
std::vector<fs::perms> journalModes;

TEST(Journals, TheStateFolderAndItsJournalsAreTheirOwnersOnly) {
    testkit::StateHome state;
    TempDir dir;
    const std::string trash = dir / "trash", relay = dir / "relay";
    testkit::MakeFolder(trash);
    testkit::MakeFolder(relay);
    WriteFile(trash + PathDelim + "A.MSG", "message");
    WriteFile(trash + PathDelim + "A.RCP", "envelope");
    journalFolder = state.JournalFolder();
    journalModes.clear();
    mode_t mask = umask(0);
    // The hook runs at steps within the move, while the journal is still there to be looked at. A
    // journal seen at several steps is recorded once for each.
    platform::SetMoveStepHook(+[] {
        for (const auto& entry : fs::directory_iterator(journalFolder))
            journalModes.push_back(entry.symlink_status().permissions() & fs::perms::all);
    });
    // An I/O error comes back as a code instead of an exception, so the hook and the mask are
    // reset before anything is checked.
    int code = testkit::IoErrorCodeOf([&] { platform::MovePair(trash, relay, "A.MSG", "A.RCP"); });
    platform::SetMoveStepHook(nullptr);
    umask(mask);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::status(journalFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Without this, a hook that never saw a journal would let the loop below pass with nothing
    // checked.
    ASSERT_FALSE(journalModes.empty()) << "the move journalled its steps";
    for (fs::perms mode : journalModes)
        EXPECT_EQ(mode, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Journals, AJournalStillBeingWrittenIsNeverTakenByAnotherProcess) {
    testkit::StateHome state;
    testkit::MakeFolder(state.JournalFolder());
    // A move between creating its journal and locking it holds the journals' folder.
    const std::string unfinished = state.JournalFolder() + PathDelim + ".new-ab";
    WriteFile(unfinished, "");
    {
        // Takes the part of the move that is still creating its journal. The recovery must not
        // wait for this lock: it has to return with one warning and leave the file alone.
        platform::movesteps::TJournalFolderLock creating(state.JournalFolder(), false);
        ASSERT_TRUE(creating.Held());
        std::vector<std::string> warning = platform::RecoverInterruptedMoves({}, std::string());
        EXPECT_TRUE(Exists(unfinished)) << "not taken for the journal of an ended process";
        ASSERT_EQ(warning.size(), 1u);
        EXPECT_NE(warning[0].find("held locked"), std::string::npos) << warning[0];
    }
    // The lock went with the scope above, so the same file now counts as left over and is removed
    // without a warning.
    EXPECT_TRUE(platform::RecoverInterruptedMoves({}, std::string()).empty());
    EXPECT_FALSE(Exists(unfinished)) << "an ended process's unfinished journal goes";

    // Moves and recoveries at the same moment: no move loses its journal to a recovery.
    TempDir dir;
    const std::string trash = dir / "trash", relay = dir / "relay";
    testkit::MakeFolder(trash);
    testkit::MakeFolder(relay);
    for (int round = 0; round < 60; ++round) {
        // A new name for each round, so no move can meet a target left by an earlier one.
        const std::string name = "M" + std::to_string(round);
        WriteFile(trash + PathDelim + name + ".MSG", "message");
        WriteFile(trash + PathDelim + name + ".RCP", "envelope");
        pid_t recovering = fork();
        // The child repeats the recovery 20 times while the parent makes one move, so the two can
        // meet at different steps from round to round.
        if (recovering == 0) {
            for (int i = 0; i < 20; ++i)
                platform::RecoverInterruptedMoves({trash, relay}, dir / "activity.LOG");
            _exit(0);
        }
        int code =
            testkit::IoErrorCodeOf([&] { platform::MovePair(trash, relay, name + ".MSG", name + ".RCP"); });
        // Waiting here keeps a child from running on into the next round.
        waitpid(recovering, nullptr, 0);
        // A recovery that took a live journal for an abandoned one could show here as a failed
        // move, or below as a message missing from the relay folder.
        EXPECT_EQ(code, 0) << "round " << round;
        EXPECT_TRUE(Exists(relay + PathDelim + name + ".MSG")) << "round " << round;
    }
}

} // namespace
} // namespace gryndle
