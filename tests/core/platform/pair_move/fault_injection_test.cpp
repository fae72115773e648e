// File operations on file systems that fail under them: a full disk, a
// read-only mount, folders and files that change between a listing and a use.
// The test mounts small tmpfs file systems of its own; without the right to
// mount, those cases are skipped with a message.

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/review/dispositions/bulk_dispositions.h"
#include "core/review/dispositions/dispositions.h"
#include "core/review/message/message_pair.h"
#include "core/settings/settings.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryndle {
namespace {

namespace fs = std::filesystem;
using testkit::Exists;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// A tmpfs of the given size mounted on a fresh folder for the test's life.
class TmpfsMount {
public:
    // A refused mount does not throw: it leaves mounted_ false, and each test asks Mounted() first
    // and skips. The size is a tmpfs option such as "1m", which is what lets a test fill the disk
    // with little data.
    explicit TmpfsMount(const char* size) {
        std::string options = std::string("size=") + size;
        mounted_ = mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // The destructor's body runs before dir_ is destroyed, so the file system is off the folder by
    // the time the folder's own cleanup starts. MNT_DETACH takes it out of the tree at once, even
    // if a file on it is still open.
    ~TmpfsMount() {
        if (mounted_)
            umount2(dir_.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    // Remounts the same file system in place, so what it already holds stays and later writes are
    // refused. It works only after a successful mount, and the destructor unmounts it as before.
    bool MakeReadOnly() {
        return mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    std::string Folder() const { return dir_.Folder(); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

const auto ErrorCode = testkit::IoErrorCodeOf;

// The directory iterator leaves out only the dot and dot-dot entries, so hidden temporary and
// claimed files are listed too. That is what lets a count of entries prove that no leftover
// remains.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(FaultInjection, AFullDiskDuringACrossDeviceMoveLosesNothing) {
    TmpfsMount target("1m");
    if (!target.Mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    testkit::StateHome state;
    // The message alone does not fit; then the message fits and the envelope after it does not; then a
    // message without an envelope (none written), archived alone, does not fit.
    const std::pair<std::string, std::string> pairs[] = {
        {std::string(3 << 20, 'm'), "Recipient: <a@example>\r\n"},
        {std::string(600 << 10, 'm'), std::string(600 << 10, 'e')},
        {std::string(3 << 20, 'm'), ""},
    };
    // The target holds 1024 KiB. The first and third messages have 3072 KiB and fail on their own;
    // in the second case the message takes 600 KiB and the envelope would bring the total to 1200,
    // so the failure comes when one file has already fitted.
    for (const auto& [message, envelope] : pairs) {
        TempDir quarantine;
        WriteFile(quarantine / "A.MSG", message);
        if (!envelope.empty())
            WriteFile(quarantine / "A.RCP", envelope);
        // The lone message goes by the Archive rule because Relay refuses a message without its
        // envelope, and the move would then stop before it ever met the full disk.
        const auto rule = LoneMessageRule(envelope.empty() ? TDisposition::Archive : TDisposition::Relay);
        int code = ErrorCode([&] { MoveMessagePair(quarantine.Folder(), target.Folder(), "A.MSG", rule); });
        EXPECT_EQ(code, ENOSPC) << "the system's own code for a full disk";
        EXPECT_EQ(InOutErrorText(code), "I/O error " + std::to_string(ENOSPC));
        // Comparing inside EXPECT_TRUE keeps megabytes of message text out of the output when the
        // check fails.
        EXPECT_TRUE(ReadFile(quarantine / "A.MSG") == message);
        if (!envelope.empty()) {
            EXPECT_TRUE(ReadFile(quarantine / "A.RCP") == envelope);
        }
        // The second case asks the most here: the message had room in the target, yet it must be
        // gone again once its envelope fails.
        EXPECT_TRUE(Entries(target.Folder()).empty()) << "no partial file, no temporary copy";
        EXPECT_EQ(Entries(quarantine.Path()).size(), envelope.empty() ? 1u : 2u)
            << "nothing hidden left in the quarantine";
        EXPECT_TRUE(state.Journals().empty());
    }
}

TEST(FaultInjection, AnActivityLineOnAFullDiskIsWholeOrAbsent) {
    TmpfsMount disk("64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    const std::string log = disk.Folder() + "gryndle.LOG";
    WriteActivityLine(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first");
    // Fill the disk but for a little room: part of a line fits.
    WriteFile(disk.Folder() + "filler", std::string((64 << 10) - 8192, 'f'));
    // Read after the filler is written, so it is the exact state that the refused line must leave
    // behind.
    std::string before = ReadFile(log);
    // The filler takes 57344 of the 65536 bytes, which leaves at most 8192 for the log, while this
    // line has over 16000. A write can thus begin and then run out of room, which is the case that
    // could leave half a line.
    std::string line = "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: " + std::string(16000, 'x');
    // The activity log reports a full disk as 101, unlike the move across devices above, which
    // passes on the system's ENOSPC.
    EXPECT_EQ(ErrorCode([&] { WriteActivityLine(log, line); }), 101) << "Disk full";
    EXPECT_EQ(ReadFile(log), before) << "no half line, nothing for the next line to be glued to";
    fs::remove(disk.Folder() + "filler");
    // With room again, the next line must follow the first directly. Any remnant of the refused
    // line would show between them in the comparison below.
    WriteActivityLine(log, "[13/Dec/2024:04:39:00] SPAM: X-ANTIRELAY: third");
    EXPECT_EQ(ReadFile(log), before + "[13/Dec/2024:04:39:00] SPAM: X-ANTIRELAY: third\r\n");
}

// The disk fills between the log's lock and the line: the disposition is done
// and says its line failed, the journal keeps the line, and the next start
// writes it once, whether the disposition was one or a run of several.
TEST(FaultInjection, ALineTheFullDiskRefusesIsWrittenOnceAtTheNextStart) {
    TmpfsMount disk("64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    testkit::StateHome state;
    TempDir dir;
    const std::string trash = dir / "trash/", relay = dir / "relay/", log = disk.Folder() + "gryndle.LOG";
    testkit::MakeFolder(trash);
    testkit::MakeFolder(relay);
    // Longer than the room left; the single command's longer than a journal of a few kilobytes.
    const std::string bulkLine = "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: " + std::string(12000, 'x');
    // At over 40000 bytes the line cannot fit beside the filler, but it does fit on the 64 KiB
    // disk once the filler is gone, so the recovery at the end can succeed.
    const std::string singleLine = "[13/Dec/2024:04:38:00] VALID: X-ANTIRELAY: " + std::string(40000, 'x');
    for (bool bulk : {false, true}) {
        // Each round starts without journals and without a log, since the counts and the full
        // comparison of the log below hold only for one disposition.
        fs::remove_all(state.JournalFolder());
        fs::remove(log);
        for (const char* name : {"A", "B"}) {
            // The header has the same 12000 letters as bulkLine: the bulk run makes its line from
            // the message and the stamp function it is given, whereas the single move below is
            // handed its line ready made.
            WriteFile(trash + name + ".MSG", "X-ANTIRELAY: " + std::string(12000, 'x') + "\r\n\r\nbody\r\n");
            WriteFile(trash + name + ".RCP", "envelope");
        }
        WriteActivityLine(log, "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: first");
        const std::string before = ReadFile(log);
        WriteFile(disk.Folder() + "filler", std::string((64 << 10) - 8192, 'f'));
        const std::string what = bulk ? "a bulk run" : "one Relay";
        const std::string& line = bulk ? bulkLine : singleLine;
        if (bulk) {
            // A.MSG is moved and then its line fails, so Done is 1 although Error is set, and
            // B.MSG is never begun. LineLate tells this apart from a message that could not be
            // moved.
            const TBulkOutcome outcome =
                DisposeOfMessages({"A.MSG", "B.MSG"}, TDisposition::Relay,
                                  {trash, relay, log, [] { return std::string("[13/Dec/2024:04:38:00]"); }},
                                  [](std::size_t) { return true; });
            EXPECT_EQ(outcome.Done, 1u) << what << ": the message whose line failed is counted done";
            EXPECT_TRUE(outcome.LineLate) << what;
            EXPECT_EQ(outcome.FailedName, "A.MSG") << what;
            EXPECT_EQ(outcome.Error, "Disk full") << what;
        } else {
            // The single move reports the late line by throwing 101 after the files have moved. A
            // caller must not take that code to mean that nothing happened.
            TActivityLog activity(log);
            EXPECT_EQ(ErrorCode([&] {
                          MoveMessagePair(trash, relay, "A.MSG", platform::TLoneMessage::Refuse,
                                          activity.Record(line));
                      }),
                      101)
                << what;
        }
        EXPECT_TRUE(Exists(relay + "A.MSG") && Exists(relay + "A.RCP")) << what << ": the move is done";
        EXPECT_TRUE(Exists(trash + "B.MSG")) << what << ": the run stopped there";
        EXPECT_TRUE(ReadFile(log) == before) << what << ": no half line";
        EXPECT_EQ(state.Journals().size(), 1u) << what << ": the journal keeps the line";

        // Still full at the next start: the journal stays; with room, the line is written once.
        const std::vector<std::string> full = platform::RecoverInterruptedMoves({trash, relay}, log);
        // The filler is still there, so this recovery fails to write the line as well. It must say
        // so in one warning and keep the journal, which is the only place that still holds the
        // line.
        ASSERT_EQ(full.size(), 1u) << what;
        EXPECT_NE(full[0].find("its activity line could not be written"), std::string::npos) << full[0];
        fs::remove(disk.Folder() + "filler");
        EXPECT_TRUE(platform::RecoverInterruptedMoves({trash, relay}, log).empty()) << what;
        // The second recovery finds nothing to do. If the first had left its journal or forgotten
        // that the line was written, the comparison below would find the line twice.
        EXPECT_TRUE(platform::RecoverInterruptedMoves({trash, relay}, log).empty()) << what;
        const std::string after = ReadFile(log);
        EXPECT_TRUE(after == before + line + "\r\n") << what << ": the log holds " << after.size()
                                                     << " bytes, not " << before.size() << " and the line";
        EXPECT_TRUE(state.Journals().empty()) << what;
        // The files moved in this round would clash with the same names in the next one, so both
        // folders are made anew.
        fs::remove_all(relay);
        fs::remove_all(trash);
        testkit::MakeFolder(trash);
        testkit::MakeFolder(relay);
    }
}

TEST(FaultInjection, AReadOnlyOrVanishedTargetStopsTheMoveBeforeAnythingMoves) {
    TmpfsMount target("1m");
    if (!target.Mounted())
        GTEST_SKIP() << "no right to mount a file system here";
    ASSERT_TRUE(target.MakeReadOnly());
    TempDir quarantine;
    WriteFile(quarantine / "A.MSG", "message");
    WriteFile(quarantine / "A.RCP", "envelope");
    // The two failures have different codes: 5 for a folder that is there but refuses writing, 3
    // for a folder that does not exist.
    EXPECT_EQ(ErrorCode([&] { MoveMessagePair(quarantine.Folder(), target.Folder(), "A.MSG"); }), 5);
    EXPECT_EQ(ErrorCode([&] { MoveMessagePair(quarantine.Folder(), quarantine / "gone/", "A.MSG"); }), 3);
    // The count includes hidden names, so it also shows that neither file was left under a claimed
    // name.
    EXPECT_EQ(Entries(quarantine.Path()).size(), 2u);
}

TEST(FaultInjection, AMessageReplacedAfterTheScanIsReportedNotHung) {
    TempDir quarantine;
    fs::create_directory(quarantine / "FOLDER.MSG");
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. A
    // reader that opened it like a plain file would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((quarantine / "FIFO.MSG").c_str(), 0600), 0);
    ASSERT_EQ(symlink((quarantine / "nowhere").c_str(), (quarantine / "LINK.MSG").c_str()), 0);
    ASSERT_EQ(mkfifo((quarantine / "FIFO.RCP").c_str(), 0600), 0);
    EXPECT_EQ(ErrorCode([&] { ReadMessageFile(quarantine / "FOLDER.MSG"); }), 5);
    EXPECT_EQ(ErrorCode([&] { ReadMessageFile(quarantine / "FIFO.MSG"); }), 5);
    // The link points to nothing, so it is reported as a missing file with 2, while the folder and
    // the FIFO exist but are no plain files and give 5.
    EXPECT_EQ(ErrorCode([&] { ReadMessageFile(quarantine / "LINK.MSG"); }), 2);
    EXPECT_EQ(ErrorCode([&] { ReadEnvelopeFile(quarantine / "FIFO.RCP"); }), 5);
}

TEST(FaultInjection, ASettingsFileDeletedOrSpoiledWhileRunning) {
    TempDir config;
    // Points the settings at the temporary folder, so the test neither reads nor changes the
    // settings of the user who runs it. It has to come before the first load.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const std::string file = config / "Corvath/Gryndle.reg";
    TSettings settings;
    AssignInitialSettings(settings);
    LoadSettings(settings, CurrentUserRegistryFactory());

    // The settings in memory were loaded before this, so the save that follows has to create the
    // file instead of updating it. Removing a file that is not there is no error.
    fs::remove(file);
    settings.LogFile = "/var/log/mail.log";
    SaveSettings(settings, CurrentUserRegistryFactory());
    TSettings reread;
    // This object never had the value assigned, so the path can only have come from the saved
    // file.
    LoadSettings(reread, CurrentUserRegistryFactory());
    EXPECT_EQ(reread.LogFile, "/var/log/mail.log") << "a deleted file is written anew, whole";

    // The explicit length of 16 keeps the zero bytes in the content. Without it the string would
    // end at the first of them, after 8 bytes.
    WriteFile(file, std::string("\x89PNG\r\n\x1a\n\0\0garbage", 16));
    const std::string spoiled = ReadFile(file);
    // The save must fail with an exception and not replace what it cannot read, and the bytes are
    // compared afterwards to show that the failure came before any write.
    EXPECT_THROW(SaveSettings(settings, CurrentUserRegistryFactory()), ERegistryException);
    EXPECT_EQ(ReadFile(file), spoiled) << "a damaged file is never written over";
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace gryndle
