// A message and its envelope move as one unit: both are checked before either
// moves, a failure leaves both where they were, a link is never followed, and
// Delete erases the entries themselves and says when it could not. A message
// whose envelope is missing moves alone only where the caller allows it.

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/platform/text/text_writer.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// Runs a callable and gives back the number of the I/O error it raised. The tests below expect 0
// where the call succeeds.
const auto Code = testkit::IoErrorCodeOf;

// What a folder holds: each name with its bytes, "<folder>" or "<link>".
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // The map keeps names sorted, so two snapshots compare equal whatever order the directory
    // iterator returns the entries in.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // The link test has to come first: is_directory follows a link, so a link to a folder
        // would otherwise be recorded as "<folder>", and a dangling one would reach ReadFile.
        if (entry.is_symlink())
            entries[name] = "<link>";
        else if (entry.is_directory())
            entries[name] = "<folder>";
        else
            entries[name] = ReadFile(entry.path().string());
    }
    return entries;
}

// A quarantine holding A.MSG and A.RCP and a relay folder, each on the file
// system asked for, with a state folder of their own.
struct Pair {
    TempDir dir;
    testkit::StateHome state;
    std::string trash, relay;
    // An empty root means a subfolder of dir. A root that is given is used as it stands, which is
    // how a test puts one side on another file system.
    explicit Pair(const std::string& trashRoot = "", const std::string& relayRoot = "") {
        trash = (trashRoot.empty() ? dir / "trash" : trashRoot);
        relay = (relayRoot.empty() ? dir / "relay" : relayRoot);
        testkit::MakeFolder(trash);
        testkit::MakeFolder(relay);
        // The delimiter is added after the folders are made, so that tests can build a path by
        // plain concatenation, as in trash + "A.MSG".
        trash += PathDelim;
        relay += PathDelim;
        WriteFile(trash + "A.MSG", "message");
        WriteFile(trash + "A.RCP", "envelope");
    }
    ~Pair() {
        for (const std::string& folder : {trash, relay}) {
            // A position other than 0 means the path does not begin with dir's own, so the folder
            // was passed in as a root and is removed here. A case may already have deleted it, and
            // remove_all accepts a path that no longer exists.
            if (folder.rfind(dir.Path(), 0) != 0)
                fs::remove_all(folder);
        }
    }
};

// Where the two folders lie: one file system, or the quarantine or the relay folder on another.
std::vector<std::pair<std::string, std::pair<std::string, std::string>>> Layouts() {
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> layouts = {
        {"one file system", {"", ""}}};
    // Without a second file system the list holds just the first layout, and the tests still run
    // on that one.
    if (std::string other = testkit::OtherFileSystemFolder(); !other.empty()) {
        // One root serves many Pairs in turn: the destructor removes the folder and the next
        // constructor makes it again.
        layouts.push_back({"quarantine elsewhere", {other, ""}});
        layouts.push_back({"relay elsewhere", {"", testkit::OtherFileSystemFolder()}});
    }
    return layouts;
}

TEST(MovePair, ChecksBothFilesFirstAndMovesBothOrNothing) {
    // Short names for the two policies, so that a table row fits on one line.
    const auto Refuse = TLoneMessage::Refuse, Alone = TLoneMessage::MoveAlone;
    struct Case {
        const char* what;
        std::function<void(Pair&)> prepare;
        TLoneMessage lone;
        // 0 for a move that is done. In the table, 2 goes with a missing message or envelope, 3
        // with a missing target folder, 183 with a taken name and 5 with an entry that is refused
        // for what it is.
        int code;
    };
    const auto noEnvelope = [](Pair& p) { fs::remove(p.trash + "A.RCP"); };
    std::vector<Case> cases = {
        {"both move", [](Pair&) {}, Refuse, 0},
        {"message missing", [](Pair& p) { fs::remove(p.trash + "A.MSG"); }, Refuse, 2},
        {"envelope missing", noEnvelope, Refuse, 2},
        {"no target folder", [](Pair& p) { fs::remove_all(p.relay); }, Refuse, 3},
        {"message name taken", [](Pair& p) { WriteFile(p.relay + "A.MSG", "theirs"); }, Refuse, 183},
        {"envelope name taken", [](Pair& p) { WriteFile(p.relay + "A.RCP", "theirs"); }, Refuse, 183},
        {"message is a folder",
         [](Pair& p) {
             // The file has to go first, since a folder cannot be created under a name a file
             // still holds.
             fs::remove(p.trash + "A.MSG");
             fs::create_directory(p.trash + "A.MSG");
         },
         Refuse, 5},
        {"alone allowed: both there still move as a pair", [](Pair&) {}, Alone, 0},
        {"alone allowed: the message alone", noEnvelope, Alone, 0},
        {"alone allowed: message missing too",
         [](Pair& p) {
             fs::remove(p.trash + "A.MSG");
             fs::remove(p.trash + "A.RCP");
         },
         Alone, 2},
        {"alone: no target folder",
         [&](Pair& p) {
             noEnvelope(p);
             fs::remove_all(p.relay);
         },
         Alone, 3},
        {"alone: message name taken",
         [&](Pair& p) {
             noEnvelope(p);
             WriteFile(p.relay + "A.MSG", "theirs");
         },
         Alone, 183},
        {"alone: envelope name taken, never beside an envelope not its own",
         [&](Pair& p) {
             // Just the message would move here, yet the envelope's name in the relay folder is
             // still checked. Otherwise A.MSG would land next to "theirs" and be paired with it.
             noEnvelope(p);
             WriteFile(p.relay + "A.RCP", "theirs");
         },
         Alone, 183},
        {"alone allowed: an envelope that is a folder is no missing envelope",
         [](Pair& p) {
             fs::remove(p.trash + "A.RCP");
             fs::create_directory(p.trash + "A.RCP");
         },
         Alone, 5},
#ifndef _WIN32
        {"message is a link",
         [](Pair& p) {
             // The target lies in dir, outside both folders, so the snapshots show the link alone
             // and not the file behind it.
             WriteFile(p.dir / "secret", "secret");
             fs::remove(p.trash + "A.MSG");
             fs::create_symlink(p.dir / "secret", p.trash + "A.MSG");
         },
         Refuse, 5},
        {"envelope is a link",
         [](Pair& p) {
             WriteFile(p.dir / "secret", "secret");
             fs::remove(p.trash + "A.RCP");
             fs::create_symlink(p.dir / "secret", p.trash + "A.RCP");
         },
         Refuse, 5},
        {"alone allowed: an envelope that is a dangling link is no missing envelope",
         [](Pair& p) {
             // Nothing is ever written at the target. An existence check that follows links would
             // report this envelope as absent and let the message go alone; code 5 shows that the
             // entry itself is looked at.
             fs::remove(p.trash + "A.RCP");
             fs::create_symlink(p.dir / "nothing", p.trash + "A.RCP");
         },
         Alone, 5},
        {"alone allowed: a second name of the envelope is refused as for a pair",
         [](Pair& p) { fs::create_hard_link(p.trash + "A.RCP", p.trash + "second"); }, Alone, 5},
#endif
    };
    for (const auto& [layout, roots] : Layouts()) {
        for (const Case& c : cases) {
            // A new Pair for each case, so that no case sees what an earlier one left behind.
            Pair p(roots.first, roots.second);
            c.prepare(p);
            // Taken after prepare, so the comparison is with the state the move itself met, not
            // with the two files the constructor wrote.
            auto trashBefore = Snapshot(p.trash);
            // Iterating a folder that does not exist throws, so the cases that delete the relay
            // folder get an empty map of the same type.
            auto relayBefore = fs::exists(p.relay) ? Snapshot(p.relay) : decltype(trashBefore){};
            EXPECT_EQ(Code([&] { MovePair(p.trash, p.relay, "A.MSG", "A.RCP", c.lone); }), c.code)
                << layout << ": " << c.what;
            if (c.code == 0) {
                // The relay folder is empty before a move that succeeds, so it must end up equal
                // to the old quarantine. The same check serves a lone message, where trashBefore
                // holds A.MSG and nothing else.
                EXPECT_EQ(Snapshot(p.relay), trashBefore) << layout << ": " << c.what << ": what stood moved";
                EXPECT_TRUE(Snapshot(p.trash).empty()) << layout;
            } else {
                EXPECT_EQ(Snapshot(p.trash), trashBefore) << layout << ": " << c.what << ": nothing moved";
                if (fs::exists(p.relay)) {
                    EXPECT_EQ(Snapshot(p.relay), relayBefore) << layout << ": " << c.what << ": nothing left";
                }
            }
            EXPECT_TRUE(p.state.Journals().empty()) << layout << ": " << c.what << ": no journal left";
        }
    }
}

// The envelope may be written just after its message: one that stands before
// the message is claimed goes with it, never left behind in the quarantine.
std::string arrivingEnvelope;
// The step hook is a plain function pointer made from a lambda without captures, so what it needs
// must live at namespace scope. Tests set this back to 0 before they install a hook.
int stepsSeen = 0;

TEST(MovePair, AnEnvelopeThatComesBeforeTheMessageIsClaimedMovesWithIt) {
    for (const auto& [layout, roots] : Layouts()) {
        Pair p(roots.first, roots.second);
        fs::remove(p.trash + "A.RCP");
        arrivingEnvelope = p.trash + "A.RCP";
        stepsSeen = 0;
        // The first step is the journal's creation, after the envelope was found missing.
        SetMoveStepHook(+[] {
            // Later steps write nothing. A second write, after the envelope had moved, would put a
            // new one in the quarantine and spoil the check that it is empty.
            if (++stepsSeen == 1)
                WriteFile(arrivingEnvelope, "envelope");
        });
        MovePair(p.trash, p.relay, "A.MSG", "A.RCP", TLoneMessage::MoveAlone);
        // The hook outlives the call it was set for, so it is taken off before the next layout or
        // test moves anything.
        SetMoveStepHook(nullptr);
        EXPECT_EQ(Snapshot(p.relay),
                  (std::map<std::string, std::string>{{"A.MSG", "message"}, {"A.RCP", "envelope"}}))
            << layout;
        EXPECT_TRUE(Snapshot(p.trash).empty()) << layout;
        EXPECT_TRUE(p.state.Journals().empty()) << layout;
    }
}

// Another process may take the same message into the same folder between this
// one's check and its claim: the files it placed are its own, and this move,
// which claimed nothing, never brings them back.
Pair* racedPair = nullptr;

TEST(MovePair, AMoveThatLosesTheRaceLeavesTheWinnersFilesInPlace) {
    for (const auto& [layout, roots] : Layouts()) {
        for (bool alone : {false, true}) {
            Pair p(roots.first, roots.second);
            if (alone)
                fs::remove(p.trash + "A.RCP");
            // Also what the relay folder must hold at the end: A.MSG and A.RCP for a pair, A.MSG
            // alone otherwise.
            auto before = Snapshot(p.trash);
            racedPair = &p;
            stepsSeen = 0;
            // The first step is the journal's creation, after both names were checked.
            SetMoveStepHook(+[] {
                if (++stepsSeen != 1)
                    return;
                // Taken off before the nested move, so that neither its steps nor the rest of the
                // outer move call back into this lambda.
                SetMoveStepHook(nullptr);
                MovePair(racedPair->trash, racedPair->relay, "A.MSG", "A.RCP", TLoneMessage::MoveAlone);
            });
            const std::string what = layout + (alone ? ", the message alone" : ", a pair");
            // The nested move runs to its end inside the outer one's first step. When the outer
            // move goes on, A.MSG has left the quarantine, hence 2, the code for a missing
            // message.
            EXPECT_EQ(Code([&] { MovePair(p.trash, p.relay, "A.MSG", "A.RCP", TLoneMessage::MoveAlone); }), 2)
                << what;
            // Covers a move that fails before its first step, where the hook would not have
            // removed itself.
            SetMoveStepHook(nullptr);
            EXPECT_EQ(Snapshot(p.relay), before) << what << ": the winner's move stands";
            EXPECT_TRUE(Snapshot(p.trash).empty()) << what << ": nothing came back";
            EXPECT_TRUE(p.state.Journals().empty()) << what;
        }
    }
}

TEST(MovePair, KeepsWholeNamesAndTheirBytes) {
    Pair p;
    // 26 letters and ".RCP" make exactly 30 characters, so a name cut at 30 would mean the other
    // file written below. The real envelope name has 39: 26, then 9 for ".RCP.evil", then 4 for
    // ".RCP".
    const std::string longBase = std::string(26, 'x') + ".RCP.evil";
#ifdef _WIN32
    const std::string oddBase = "caf\xe9 line"; // no control character is allowed in a Windows name
#else
    // A byte outside ASCII, a control character and a line break, all of which must come through
    // unchanged. The space after \xe9 also ends the hex escape, which would otherwise take in any
    // hex digits that follow.
    const std::string oddBase = "caf\xe9 \x01\nline";
#endif
    WriteFile(p.trash + longBase.substr(0, 30), "another pair's envelope");
    for (const std::string& base : {longBase, oddBase}) {
        // The contents are derived from the name, so a mix-up between the two pairs would show in
        // the bytes read back.
        WriteFile(p.trash + base + ".MSG", base);
        WriteFile(p.trash + base + ".RCP", base + " envelope");
        MovePair(p.trash, p.relay, base + ".MSG", base + ".RCP");
        EXPECT_EQ(ReadFile(p.relay + base + ".MSG"), base);
        EXPECT_EQ(ReadFile(p.relay + base + ".RCP"), base + " envelope");
    }
    EXPECT_EQ(Snapshot(p.trash),
              (std::map<std::string, std::string>{{"A.MSG", "message"},
                                                  {"A.RCP", "envelope"},
                                                  {longBase.substr(0, 30), "another pair's envelope"}}))
        << "the file named by the long name's first 30 characters stays";
}

TEST(ErasePair, ErasesTheEntriesThemselvesAndReportsAMessageThatStays) {
    struct Case {
        const char* what;
        std::function<void(Pair&)> prepare;
        int code;
        // What the quarantine must hold afterwards. When the message is gone or cannot be erased,
        // the envelope is expected to stay.
        std::map<std::string, std::string> left;
    };
    const Case cases[] = {
        {"both erased", [](Pair&) {}, 0, {}},
        {"envelope missing: silent", [](Pair& p) { fs::remove(p.trash + "A.RCP"); }, 0, {}},
        {"message gone: another process took it",
         [](Pair& p) { fs::remove(p.trash + "A.MSG"); },
         2,
         {{"A.RCP", "envelope"}}},
        {"message is a folder",
         [](Pair& p) {
             fs::remove(p.trash + "A.MSG");
             fs::create_directory(p.trash + "A.MSG");
         },
         5,
         {{"A.MSG", "<folder>"}, {"A.RCP", "envelope"}}},
#ifndef _WIN32
        {"message is a link: the link goes, its target stays",
         [](Pair& p) {
             fs::remove(p.trash + "A.MSG");
             fs::create_symlink(p.dir / "kept", p.trash + "A.MSG");
         },
         0,
         {}},
#endif
    };
    // Plainly, and journalled with an activity line: the same files go and stay, the line only for an erase
    // done.
    for (bool recorded : {false, true}) {
        for (const Case& c : cases) {
            Pair p;
            // Written for every case, not just the one that links to it, so the check that it
            // survives can run unconditionally.
            WriteFile(p.dir / "kept", "kept");
            c.prepare(p);
            const std::string log = p.dir / "gryndle.LOG";
            {
                // The inner block destroys the writer before the log is read back.
                TTextFileWriter writer(log);
                const TActivityRecord record =
                    recorded ? TActivityRecord{&writer, "[stamp] SPAM: X-ANTIRELAY: a"} : TActivityRecord{};
                EXPECT_EQ(Code([&] { ErasePair(p.trash, "A.MSG", "A.RCP", record); }), c.code) << c.what;
            }
            EXPECT_EQ(Snapshot(p.trash), c.left) << c.what << (recorded ? ", journalled" : "");
            EXPECT_EQ(ReadFile(p.dir / "kept"), "kept") << c.what;
            // The condition groups as (recorded && code is 0), so a failed erase leaves the log
            // empty even when a record was passed. The line ending is not part of the record's
            // text, and CR LF is expected on every platform.
            EXPECT_EQ(ReadFile(log), recorded && c.code == 0 ? "[stamp] SPAM: X-ANTIRELAY: a\r\n" : "")
                << c.what;
            EXPECT_TRUE(p.state.Journals().empty()) << c.what;
        }
    }
}

#ifndef _WIN32
TEST(ErasePair, AnEraseTheSystemRefusesIsReportedWithItsReason) {
    Pair p;
    // The immutable flag makes the system refuse to unlink the file even for root. A non-zero exit
    // means the flag could not be set, and the test is skipped.
    if (std::system(("chattr +i '" + p.trash + "A.MSG' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i needs root on a file system that has it (ext4)";
    // The result is kept and checked later, because the flag must come off first: while it is set,
    // the temporary folder cannot be removed either.
    int code = Code([&] { ErasePair(p.trash, "A.MSG", "A.RCP"); });
    std::system(("chattr -i '" + p.trash + "A.MSG'").c_str());
    EXPECT_EQ(code, 5);
    EXPECT_EQ(Snapshot(p.trash),
              (std::map<std::string, std::string>{{"A.MSG", "message"}, {"A.RCP", "envelope"}}))
        << "the envelope stays with the message that stayed";
}
#endif

} // namespace
} // namespace gryndle::platform
