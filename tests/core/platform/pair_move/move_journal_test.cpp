// The journals of pair moves are outsiders' input at the next start: only a
// journal that names what this program would have written is acted on, and a
// move whose process still holds its journal is left to it.

#include "core/platform/files/files.h"
#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/pair_move/pair_move.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using testkit::Exists;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// Checks that JournalText and ParseJournal are each other's inverse for a move of a pair and of a
// lone message, first with steps added in order or cut short, then with texts the parser must
// refuse. The refusals matter as much as the round trip, because the recovery renames and removes
// files on the word of a parsed journal.
TEST(MoveJournal, EveryByteOfANameComesBackAndNothingElseIsRead) {
    std::string everyByte;
    // Zero and the separators are left out because they cannot be part of a file name. The counter
    // is an int because a char could not reach 256 to end the loop.
    for (int c = 1; c < 256; ++c) {
        if (c != '/' && c != '\\')
            everyByte += static_cast<char>(c);
    }
    // The folder and the envelope contain line feeds on purpose. The journal is read line by line,
    // so an unescaped one would split a name into two lines.
    TMoveJournal written{"/q\nx", "/r", everyByte + ".MSG", "a\nb.RCP", "0123abcd-ef-1"};
    // A message that moves alone, copied to another file system.
    TMoveJournal alone{"/q", "/r", everyByte + ".MSG", "", "0123abcd-ef-2"};
    // The copy's own identity is left empty, since it is known only once the copy exists. The
    // journal learns it from a later step, which the test adds by hand below.
    alone.Files[0] = {TTravel::Copy, {7, 9}, std::nullopt};
    const std::string text = JournalText(written), aloneText = JournalText(alone);
    // The flags follow the whole lines only. The last three texts end in a step without its line
    // feed, as a kill in the middle of a write leaves it, and must read as if that step had not
    // begun: "commit" and then "pla" is committed but not placed.
    for (const auto& [steps, committed, placed, aborted] : {std::tuple{"", false, false, false},
                                                            {"commit\n", true, false, false},
                                                            {"commit\nplaced\n", true, true, false},
                                                            {"commit\nabort\n", true, false, true},
                                                            {"comm", false, false, false},
                                                            {"commit\npla", true, false, false},
                                                            {"commit\nab", true, false, false}}) {
        auto read = ParseJournal(text + steps);
        ASSERT_TRUE(read.has_value()) << steps;
        EXPECT_EQ(read->SourceFolder, written.SourceFolder);
        EXPECT_EQ(read->Message, written.Message);
        EXPECT_EQ(read->Envelope, written.Envelope);
        EXPECT_EQ(read->Token, written.Token);
        EXPECT_EQ(read->FileCount(), 2u);
        EXPECT_EQ(read->Committed, committed) << steps;
        EXPECT_EQ(read->Placed, placed) << steps;
        EXPECT_EQ(read->Aborted, aborted) << steps;

        // Journal numbers are hexadecimal, so "5 b" comes back as the identity 5 and 11. The step
        // stands before the commit, because a copied file must be known by its identity before the
        // move may commit.
        auto readAlone = ParseJournal(aloneText + "copy-message 5 b\n" + steps);
        ASSERT_TRUE(readAlone.has_value()) << "alone, " << steps;
        EXPECT_EQ(readAlone->Message, alone.Message);
        // An empty envelope name is what marks a lone message, and the count of files follows from
        // it.
        EXPECT_EQ(readAlone->FileCount(), 1u) << "the message alone";
        EXPECT_EQ(readAlone->Files[0].Checked, alone.Files[0].Checked);
        EXPECT_EQ(readAlone->Files[0].Copy, (TFileIdentity{5, 11}));
        EXPECT_EQ(readAlone->Committed, committed) << "alone, " << steps;
        EXPECT_EQ(readAlone->Placed, placed) << "alone, " << steps;
    }
    EXPECT_EQ(aloneText.find("envelope"), std::string::npos)
        << "no envelope line: a reader that expects one refuses the journal";
    const std::string envelopeFile = "envelope-file rename 7 a\n";
    const std::string pairText = JournalText({"/q", "/r", "A.MSG", "A.RCP", "1"});
    // Besides stray envelopes, these cover a commit before the copy's identity is known, steps
    // that are repeated or lack the one they build on, unknown steps, an empty text, two files of
    // one name, and names or tokens that would lead out of their folder. One such flaw refuses the
    // whole journal, with no attempt to use the rest.
    const std::string refused[] = {
        // A journal of a message alone with any trace of an envelope, or without its message's lines.
        aloneText + envelopeFile,
        aloneText + "copy-message 5 b\ncopy-envelope 5 c\ncommit\n",
        aloneText + "commit\n",
        JournalText({"/q", "/r", "A.MSG", "", "1"}) + envelopeFile,
        pairText.substr(0, pairText.find("envelope-file")),
        JournalText({"/q", "/r", "A.MSG", "A.MSG", "1"}),
        JournalText({"/q", "/r", "", "A.RCP", "1"}),
        "",
        text + "abort\n",
        text + "commit\ncommit\n",
        text + "placed\n",
        text + "commit\nplaced\nabort\n",
        text + "unlink /etc/passwd\n",
        "/q/A.MSG\n/r/A.MSG\n/r/.tmp\n",
        JournalText({"/q", "/r", "../../victim", "A.RCP", "1"}),
        JournalText({"/q", "/r", "sub/A.MSG", "A.RCP", "1"}),
        JournalText({"/q", "/r", "A.MSG", "A.RCP", "../x"}),
        JournalText({"/q", "/r", "..", "A.RCP", "1"}),
    };
    for (const std::string& bad : refused)
        EXPECT_FALSE(ParseJournal(bad).has_value()) << bad;
}

// The activity line a journal carries, where the log ended when it was written,
// and the journal of an erase: each comes back, and a step out of its order
// refuses the journal.
TEST(MoveJournal, AnActivityLineAndAnEraseComeBackAndStepsOutOfOrderAreRefused) {
    TMoveJournal move{"/q", "/r", "A.MSG", "A.RCP", "1"};
    // The length of 33 takes in the line feed, the zero byte and the last letter, so the test
    // shows that a line with such bytes survives the journal too.
    move.Record = std::string("[stamp] VALID: X-ANTIRELAY: a\nb\0c", 33);
    // An erase leaves its target folder empty, because the files go nowhere. Its only progress
    // step is "claimed", where a move has "commit" and "placed".
    TMoveJournal erase{"/q", "", "A.MSG", "A.RCP", "2"};
    erase.Erase = true;
    erase.Record = "[stamp] SPAM: X-ANTIRELAY: a";
    erase.Files[0] = {TTravel::Erase, {3, 4}, std::nullopt};
    erase.Files[1] = {TTravel::Erase, {3, 5}, std::nullopt};
    const std::string moveText = JournalText(move), eraseText = JournalText(erase);
    struct Case {
        const TMoveJournal* journal;
        const std::string* text;
        const char* steps;
        // The expected answer of Done(), which decides whether the recovery finishes the
        // disposition and its line or undoes it.
        bool done;
        std::optional<std::uint64_t> recordAt;
    };
    // A move is done once placed, an erase once claimed and not aborted. A "record-at" step gives
    // the log's length in hexadecimal and then the log's identity: "1f 3 9" is offset 31 in file
    // {3, 9}. A later whole step replaces the earlier one, so 0 wins over 1f, but a torn later
    // step leaves 1f in force.
    const Case cases[] = {
        {&move, &moveText, "", false, std::nullopt},
        {&move, &moveText, "commit\n", false, std::nullopt},
        {&move, &moveText, "commit\nplaced\n", true, std::nullopt},
        {&move, &moveText, "commit\nplaced\nrecord-at 1f 3 9\n", true, 0x1f},
        {&move, &moveText, "commit\nplaced\nrecord-at 1f 3 9\nrecord-at 0 3 9\n", true, 0},
        {&move, &moveText, "commit\nplaced\nrecord-at 1f 3 9\nrecord-at 0 3", true, 0x1f},
        {&erase, &eraseText, "", false, std::nullopt},
        {&erase, &eraseText, "claim", false, std::nullopt},
        {&erase, &eraseText, "claimed\n", true, std::nullopt},
        {&erase, &eraseText, "claimed\nabort\n", false, std::nullopt},
        {&erase, &eraseText, "claimed\nrecord-at 2a 3 9\n", true, 0x2a},
    };
    for (const Case& c : cases) {
        auto read = ParseJournal(*c.text + c.steps);
        ASSERT_TRUE(read.has_value()) << c.steps;
        EXPECT_EQ(read->Erase, c.journal->Erase) << c.steps;
        EXPECT_EQ(read->Record, c.journal->Record) << c.steps;
        EXPECT_EQ(read->Files, c.journal->Files) << c.steps;
        EXPECT_EQ(read->FileCount(), 2u) << c.steps;
        EXPECT_EQ(read->Done(), c.done) << c.steps;
        EXPECT_EQ(read->RecordAt, c.recordAt) << c.steps;
        // The log's identity has a meaning only when an offset was recorded, so it is not compared
        // otherwise.
        if (c.recordAt) {
            EXPECT_EQ(read->RecordIn, (TFileIdentity{3, 9})) << c.steps;
        }
    }
    EXPECT_EQ(eraseText.find("\nto "), std::string::npos) << "an erase has no target";
    // Puts the heading of a move on the body of an erase. The last entry below does the reverse,
    // so the heading and the lines under it must agree both ways.
    std::string moveHeaded = eraseText;
    moveHeaded.replace(0, moveHeaded.find('\n'), "gryndle pair move");
    // The log position is accepted only after the disposition is done, only with all three
    // numbers, only in a journal that carries a line, and only without leading zeros. Each kind of
    // journal also refuses the steps of the other, and an erase cannot be aborted before it was
    // claimed.
    const std::string refused[] = {
        moveText + "record-at 1f 3 9\n",
        moveText + "commit\nrecord-at 1f 3 9\n",
        moveText + "commit\nabort\nrecord-at 1f 3 9\n",
        moveText + "commit\nplaced\nrecord-at 1f\n",
        moveText + "claimed\n",
        JournalText({"/q", "/r", "A.MSG", "A.RCP", "1"}) + "commit\nplaced\nrecord-at 1f 3 9\n",
        moveText + "commit\nplaced\nrecord-at 01 3 9\n",
        eraseText + "record-at 1 3 9\n",
        eraseText + "commit\n",
        eraseText + "abort\n",
        moveHeaded,
        "gryndle pair erase\n" + moveText.substr(moveText.find('\n') + 1),
    };
    for (const std::string& bad : refused)
        EXPECT_FALSE(ParseJournal(bad).has_value()) << bad;
}

// A quarantine, relay folder and state folder, and journals written into it by hand.
struct Planted {
    // Declared first because trash and relay are built from it, and members are initialised in the
    // order of their declaration.
    TempDir dir;
    testkit::StateHome state;
    std::string trash = dir / "trash";
    std::string relay = dir / "relay";
    Planted() {
        testkit::MakeFolder(trash);
        testkit::MakeFolder(relay);
        // Tests write journals straight into this folder, without the code that would otherwise
        // prepare it.
        testkit::MakeFolder(state.JournalFolder());
    }
    // The hidden name that a message has while a move or an erase holds it: token "aa" gives
    // ".gryndle-aa.claimed-msg" in the quarantine.
    std::string Claimed(const std::string& token) const {
        return trash + PathDelim + ".gryndle-" + token + ".claimed-msg";
    }
    // As the move writes it: each file's identity is that of the claimed file planted for it.
    static TMoveJournal WithIdentities(TMoveJournal journal) {
        // Index 0 is the message and 1 the envelope, in the order of Files. A claimed file that is
        // missing leaves the identity as it was passed in, so tests must create their claimed
        // files before they call this or Plant.
        for (int i = 0; i < 2; ++i) {
            std::string claimed = journal.SourceFolder + PathDelim + ".gryndle-" + journal.Token +
                                  (i == 0 ? ".claimed-msg" : ".claimed-rcp");
            if (movesteps::TEntry entry = movesteps::Inspect(claimed);
                entry.Type != movesteps::TEntryKind::Missing)
                journal.Files[i].Checked = entry.Identity;
        }
        return journal;
    }
    // The extra text is added as it stands after a well-formed journal, so a test can set how far
    // the move had come or spoil the form. The path is returned for checking whether the recovery
    // kept or removed the journal.
    std::string Plant(const TMoveJournal& journal, const std::string& extra = "") const {
        std::string path = state.JournalFolder() + PathDelim + "move-" + journal.Token + ".journal";
        WriteFile(path, JournalText(WithIdentities(journal)) + extra);
        return path;
    }
    // Only trash and relay are given as configured folders; a journal that names any other must be
    // left alone. The result holds one warning for each journal that could not be settled, so an
    // empty one means that all went well or was left to its running owner.
    std::vector<std::string> Recover() const {
        return RecoverInterruptedMoves({trash, relay}, dir / "activity.LOG");
    }
};

TEST(RecoverInterruptedMoves, PutsBackAMoveWhoseProcessEndedNamesWithLineFeedsIncluded) {
    Planted p;
#ifdef _WIN32
    const std::string base = "two lines"; // no control character is allowed in a Windows name
#else
    const std::string base = "two\nlines";
#endif
    const std::string name = base + ".MSG";
    // Both files stand only under their claimed names, as after a kill between claiming and
    // committing. They are written before the journal, which takes their identities.
    WriteFile(p.Claimed("aa"), "message");
    WriteFile(p.trash + PathDelim + ".gryndle-aa.claimed-rcp", "envelope");
    // No step is added, so the move counts as not committed and the recovery has to turn it back,
    // not complete it.
    std::string journal = p.Plant({p.trash, p.relay, name, base + ".RCP", "aa"});
    EXPECT_TRUE(p.Recover().empty());
    EXPECT_EQ(ReadFile(p.trash + PathDelim + name), "message");
    EXPECT_EQ(ReadFile(p.trash + PathDelim + base + ".RCP"), "envelope");
    EXPECT_FALSE(Exists(journal));
}

TEST(RecoverInterruptedMoves, LeavesAMoveAloneWhileItsProcessHoldsTheJournal) {
    Planted p;
    WriteFile(p.Claimed("bb"), "message");
    WriteFile(p.trash + PathDelim + ".gryndle-bb.claimed-rcp", "envelope");
    std::string path = p.state.JournalFolder() + PathDelim + "move-bb.journal";
    {
        // Held as a running move holds it, whatever process number it names.
        auto running = movesteps::TLockedFile::Create(
            p.state.JournalFolder() + PathDelim + ".new-bb", path,
            JournalText(Planted::WithIdentities({p.trash, p.relay, "B.MSG", "B.RCP", "bb"})));
        // An empty result here means that a running move is no cause for a warning; the next two
        // checks show that it was passed over and not settled.
        EXPECT_TRUE(p.Recover().empty());
        EXPECT_TRUE(Exists(p.Claimed("bb"))) << "a running move is not undone under its feet";
        EXPECT_TRUE(Exists(path));
    }
    // The lock went with the end of the block, and the same journal is now taken for one whose
    // process has ended, so the message gets its name back.
    EXPECT_TRUE(p.Recover().empty());
    EXPECT_EQ(ReadFile(p.trash + PathDelim + "B.MSG"), "message");
}

TEST(RecoverInterruptedMoves, TouchesNothingThatAPlantedJournalLeadsTo) {
    struct Case {
        const char* what;
        // Each case plants its own files first and then returns the journal, because Plant reads
        // the identities from what is on the disk by then.
        std::function<TMoveJournal(Planted&)> plant;
        std::string extra;
    };
    const Case cases[] = {
        {"a folder that is not configured",
         [](Planted& p) {
             testkit::MakeFolder(p.dir / "elsewhere");
             // The claimed file is there under the right name, so the folder is the only thing
             // wrong and the refusal cannot come from a missing file.
             WriteFile(p.dir / "elsewhere" + PathDelim + ".gryndle-cc.claimed-msg", "victim");
             return TMoveJournal{p.dir / "elsewhere", p.relay, "C.MSG", "C.RCP", "cc"};
         },
         ""},
        {"a name that climbs out of its folder",
         [](Planted& p) {
             // Joined to the quarantine, this name leads to the victim file that the loop writes
             // beside it.
             return TMoveJournal{p.trash, p.relay, ".." + std::string(1, PathDelim) + "victim", "C.RCP",
                                 "cc"};
         },
         ""},
        {"a done move with a line, of a folder that is not configured",
         [](Planted& p) {
             testkit::MakeFolder(p.dir / "elsewhere");
             TMoveJournal journal{p.dir / "elsewhere", p.relay, "C.MSG", "C.RCP", "cc"};
             // The steps say that the move is done, so a recovery that accepted the journal would
             // have only the line left to write. The check for a missing activity log catches
             // that.
             journal.Record = "[stamp] VALID: X-ANTIRELAY: planted";
             return journal;
         },
         "commit\nplaced\n"},
        {"a claimed erase with a line, of a folder that is not configured",
         [](Planted& p) {
             testkit::MakeFolder(p.dir / "elsewhere");
             WriteFile(p.dir / "elsewhere" + PathDelim + ".gryndle-cc.claimed-msg", "victim");
             TMoveJournal journal{p.dir / "elsewhere", "", "C.MSG", "C.RCP", "cc"};
             journal.Erase = true;
             // Marks both files as erased, which together with the "claimed" step would let the
             // recovery remove the planted file for good. The check on its content further down
             // shows that it did not.
             journal.Files[0].Travel = journal.Files[1].Travel = TTravel::Erase;
             journal.Record = "[stamp] SPAM: X-ANTIRELAY: planted";
             return journal;
         },
         "claimed\n"},
        {"a journal of another form",
         [](Planted& p) {
             return TMoveJournal{p.trash, p.relay, "C.MSG", "C.RCP", "cc"};
         },
         "unlink victim\n"},
#ifndef _WIN32
        {"a claimed file that is a link",
         [](Planted& p) {
             // A recovery that put this back by name alone would make the link appear as C.MSG, a
             // message whose content lies outside the quarantine.
             fs::create_symlink(p.dir / "victim", p.Claimed("cc"));
             return TMoveJournal{p.trash, p.relay, "C.MSG", "C.RCP", "cc"};
         },
         ""},
#endif
    };
    for (const Case& c : cases) {
        // A new set of folders for each case, so that neither a kept journal nor a planted file
        // reaches the next one.
        Planted p;
        WriteFile(p.dir / "victim", "victim");
        std::string journal = p.Plant(c.plant(p), c.extra);
        std::vector<std::string> leftAlone = p.Recover();
        ASSERT_EQ(leftAlone.size(), 1u) << c.what;
        // Finding the path at position 0 means that the warning begins with it, so whoever reads
        // the warning knows which journal to look at.
        EXPECT_EQ(leftAlone[0].rfind(journal, 0), 0u) << "the report names the journal: " << c.what;
        EXPECT_EQ(ReadFile(p.dir / "victim"), "victim") << c.what;
        EXPECT_TRUE(Exists(journal)) << "kept for a person to look at: " << c.what;
        EXPECT_FALSE(Exists(p.dir / "activity.LOG")) << "no line written for it: " << c.what;
        EXPECT_TRUE(fs::is_empty(p.relay)) << c.what;
        EXPECT_FALSE(Exists(p.trash + PathDelim + "C.MSG")) << c.what;
        // Only some of the cases plant this file, so its content is checked just where it exists.
        if (std::string other = p.dir / "elsewhere" + PathDelim + ".gryndle-cc.claimed-msg"; Exists(other)) {
            EXPECT_EQ(ReadFile(other), "victim") << c.what;
        }
#ifndef _WIN32
        if (fs::is_symlink(p.Claimed("cc"))) {
            // Reads the link itself and not what it leads to, to show that it was neither replaced
            // nor redirected.
            EXPECT_EQ(fs::read_symlink(p.Claimed("cc")), p.dir / "victim") << c.what;
        }
#endif
    }
}

// A step cut short (a full disk) is cut off before the next is written, so the
// journal stays one this program reads.
TEST(MoveJournal, AStepCutShortIsCutOffBeforeTheNext) {
    Planted p;
    const std::string path = p.state.JournalFolder() + PathDelim + "move-dd.journal";
    const std::string text = JournalText(Planted::WithIdentities({p.trash, p.relay, "D.MSG", "D.RCP", "dd"}));
    auto journal =
        movesteps::TLockedFile::Create(p.state.JournalFolder() + PathDelim + ".new-dd", path, text);
    // Append gives 0 on success and otherwise an error, so the setup must stop here if the first
    // step did not reach the journal.
    ASSERT_EQ(journal->Append(JournalCommitLine), 0);
    { std::ofstream(path, std::ios::binary | std::ios::app) << "pla"; }
    // The torn "pla" was written through another stream, so the journal has to go back to the end
    // of its last whole step before it writes. Merely appending would give "plaplaced", which is
    // no known step, and the next start would refuse the journal.
    ASSERT_EQ(journal->Append(JournalPlacedLine), 0);
    EXPECT_EQ(journal->ReadAll(), text + "commit\nplaced\n");
    const auto read = ParseJournal(journal->ReadAll());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->Placed);
}

// The line of a done disposition, found by the recovery where the journal says
// it went: whole (written before the kill), cut short and left by a kill before
// the writer cut it off, or not there; in the log, or in the log rotated away
// since. It ends up written once and whole.
TEST(RecoverInterruptedMoves, WritesTheLineOfADoneDispositionOnceAndWhole) {
    const std::string earlier = "[12/Dec/2024:10:00:00] SPAM: earlier\r\n";
    const std::string line = "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: refused";
    const std::string later = "[14/Dec/2024:00:00:00] SPAM: later\r\n";
    struct Case {
        const char* what;
        // This text begins exactly at the offset that the journal records, so it is what the
        // recovery finds where the line should be.
        std::string after; // what stands after the earlier line at the next start
        bool rotated;      // the log renamed beside itself and a new one begun
        std::string expected;
    };
    // The recovery never removes what others wrote: a torn line is closed with a line end and the
    // full line follows it, and a later line keeps its place before the late one. After a rotation
    // the old log decides whether the line was written, but a missing line goes into the new log.
    const Case cases[] = {
        {"written whole", line + "\r\n", false, earlier + line + "\r\n"},
        {"cut short, and kept as a line of its own", line.substr(0, 20), false,
         earlier + line.substr(0, 20) + "\r\n" + line + "\r\n"},
        {"not written", "", false, earlier + line + "\r\n"},
        {"not written, another line after", later, false, earlier + later + line + "\r\n"},
        {"written whole, then rotated", line + "\r\n", true, later},
        {"not written, then rotated", "", true, later + line + "\r\n"},
    };
    for (const Case& c : cases) {
        Planted p;
        const std::string log = p.dir / "activity.LOG";
        WriteFile(log, earlier + c.after);
        // Taken before the rotation, so that the journal points to the file itself and not to its
        // name.
        const TFileIdentity identity = TInputFile(log).Identity();
        TMoveJournal erase{p.trash, "", "E.MSG", "E.RCP", "ee"};
        erase.Erase = true;
        erase.Files[0].Travel = erase.Files[1].Travel = TTravel::Erase;
        erase.Record = line;
        // The offset is the length of the log before the line. The earlier line has 38 bytes with
        // its line end, so the step records 26 in hexadecimal, and the recovery compares the text
        // from there on with the line it keeps.
        const std::string journal =
            p.Plant(erase, "claimed\n" + JournalRecordAtLine(earlier.size(), identity));
        if (c.rotated) {
            // A rename keeps the file's identity, so the recovery can still find the old log
            // beside the new one, although the configured path now names another file.
            fs::rename(log, log + ".1");
            WriteFile(log, later);
        }
        EXPECT_TRUE(p.Recover().empty()) << c.what;
        // The second call would add the line again if the first had not removed the journal.
        EXPECT_TRUE(p.Recover().empty()) << c.what;
        EXPECT_EQ(ReadFile(log), c.expected) << c.what;
        if (c.rotated) {
            EXPECT_EQ(ReadFile(log + ".1"), earlier + c.after) << c.what << ": the rotated log as it was";
        }
        EXPECT_FALSE(Exists(journal)) << c.what;
    }
}

#ifndef _WIN32
// An erase killed while it claimed its message by a link and an unlink (a file
// system without a rename that never replaces): the message keeps its name
// alone, and its Delete can be made again.
TEST(RecoverInterruptedMoves, AClaimCutShortBetweenItsLinkAndItsUnlinkLeavesTheMessageItsName) {
    Planted p;
    const std::string message = p.trash + PathDelim + "F.MSG";
    WriteFile(message, "message");
    // One file now has two names, as after the link and before the unlink. A plain rename back
    // would find its own target name taken.
    fs::create_hard_link(message, p.trash + PathDelim + ".gryndle-ff.claimed-msg");
    TMoveJournal erase{p.trash, "", "F.MSG", "F.RCP", "ff"};
    erase.Erase = true;
    erase.Files[0].Travel = erase.Files[1].Travel = TTravel::Erase;
    erase.Record = "[13/Dec/2024:04:37:09] SPAM: X-ANTIRELAY: f";
    // Without the "claimed" step the erase was never done, so the recovery has to undo it. The
    // identity in the journal is that of both names, which shows the recovery that the file under
    // F.MSG is the message itself and not a stranger's.
    const std::string journal = p.Plant(erase);
    EXPECT_TRUE(p.Recover().empty());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(p.trash))
        left.push_back(entry.path().filename().string());
    // The full listing shows that the claimed name is gone and that nothing else appeared in its
    // place.
    EXPECT_EQ(left, std::vector<std::string>{"F.MSG"});
    EXPECT_EQ(ReadFile(message), "message");
    // A count of one proves that the second name was removed and not just moved to some other
    // folder.
    EXPECT_EQ(fs::hard_link_count(message), 1u);
    EXPECT_FALSE(Exists(p.dir / "activity.LOG")) << "undone: no line";
    EXPECT_FALSE(Exists(journal));
}
#endif

TEST(RecoverInterruptedMoves, NamesAJournalThatCannotBeOpenedAndLeavesIt) {
    Planted p;
    const std::string path = p.state.JournalFolder() + PathDelim + "move-dd.journal";
    // A folder under a journal's name cannot be opened as a file by any user, whereas a file
    // without read permission would still open for root.
    testkit::MakeFolder(path);
    std::vector<std::string> leftAlone = p.Recover();
    ASSERT_EQ(leftAlone.size(), 1u);
    // The warning must start with the path and give the reason, so a journal that cannot be opened
    // is not mistaken for one that was read and refused.
    EXPECT_EQ(leftAlone[0].rfind(path + ": cannot be opened", 0), 0u) << leftAlone[0];
    EXPECT_TRUE(fs::is_directory(path));
}

} // namespace
} // namespace gryndle::platform
