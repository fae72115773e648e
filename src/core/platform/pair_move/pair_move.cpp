#include "core/platform/pair_move/pair_move.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/journal_record.h"
#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/pair_move/pair_erase.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace gryndle::platform {

namespace {

void (*stepHook)() = nullptr;

using movesteps::Holds;
using movesteps::Inspect;
using movesteps::Kind;
using movesteps::KindOf;
using movesteps::LockedFile;
using movesteps::RenameNoReplace;

// One file of the move and the four names it can stand under during it.
struct Piece {
    std::string Original; // in the source folder, before the move
    std::string Claimed;  // hidden in the source folder: this move's, no other process's
    std::string Staged;   // hidden in the target folder: moved or copied whole, not yet in place
    std::string Final;    // in the target folder, after the move
};

// The message and, unless it moves alone, its envelope, in the order they are
// staged; Pieces[i] is the file of the journal's Files[i].
struct Plan {
    std::vector<Piece> Pieces;
};

Plan PlanOf(const TMoveJournal& journal) {
    const std::string source = journal.SourceFolder + PathDelim;
    const std::string target = journal.TargetFolder + PathDelim;
    const std::string hidden = ".gryndle-" + journal.Token;
    Plan plan;
    plan.Pieces.push_back({source + journal.Message, source + hidden + ".claimed-msg",
                           target + hidden + ".copy-msg", target + journal.Message});
    if (journal.FileCount() == 2)
        plan.Pieces.push_back({source + journal.Envelope, source + hidden + ".claimed-rcp",
                               target + hidden + ".copy-rcp", target + journal.Envelope});
    return plan;
}

// The identity the file has in the target folder: the checked file itself, or its copy.
std::optional<FileIdentity> PlacedIdentity(const TJournalFile& file) {
    return file.Travel == TTravel::Copy ? file.Copy : std::optional<FileIdentity>(file.Checked);
}

// True when the name holds that very file, whatever other names it was given
// since it was checked: enough to put it back or to erase the move's own name
// of it, never to let it travel (that takes Holds).
bool Names(const std::string& path, const FileIdentity& identity) {
    movesteps::Entry entry = Inspect(path);
    return entry.Type == Kind::Regular && entry.Identity == identity;
}

// Reads up to size bytes, fewer only at the end of the file.
std::size_t ReadUpTo(InputFile& file, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t got = file.Read(buffer + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Whether the file under copyName, of the copy's recorded identity, holds the
// bytes of the original under originalName, of its recorded identity: all of
// them, or where whole is not asked a first part (a copy cut short). A
// stranger who deleted a copy may get the freed file number for a file of its
// own: only the bytes tell that file from the copy.
bool CopiedFrom(const std::string& copyName, const FileIdentity& copy, const std::string& originalName,
                const FileIdentity& original, bool whole) {
    try {
        InputFile made(copyName), source(originalName);
        if (!(made.Identity() == copy) || !(source.Identity() == original) || made.Size() > source.Size() ||
            (whole && made.Size() != source.Size()))
            return false;
        std::vector<char> mine(1 << 16), theirs(1 << 16);
        for (;;) {
            std::size_t got = ReadUpTo(made, mine.data(), mine.size());
            if (got == 0)
                return true;
            if (ReadUpTo(source, theirs.data(), got) != got ||
                !std::equal(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(got), theirs.begin()))
                return false;
        }
    } catch (const EInOutError&) {
        return false;
    }
}

// Done: every checked file is back under its name. Lost: a file of the move
// stands under none of its names (another process claimed it first, or a
// stranger moved it): there is nothing of it left to put back. Stuck: a file of
// the move could not go back (its name is taken); the journal must stay.
enum class UndoOutcome { Done, Lost, Stuck };

// Puts the checked files back under their names in the source folder from
// whichever of the move's names holds them, then removes the copies whose
// originals are back. A name that does not hold the move's own file is never
// touched: a stranger's file planted there stays as it is.
UndoOutcome Undo(const Plan& plan, const TMoveJournal& journal) {
    UndoOutcome outcome = UndoOutcome::Done;
    bool back[2] = {false, false};
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const Piece& piece = plan.Pieces[i];
        const FileIdentity& checked = journal.Files[i].Checked;
        back[i] = Names(piece.Original, checked);
        if (back[i])
            continue;
        bool found = false;
        // Before its commit the move put nothing under a final name: a checked file there is another
        // process's, which took it first.
        for (const std::string* name : {&piece.Claimed, &piece.Staged, &piece.Final}) {
            if ((name == &piece.Final && !journal.Committed) || !Names(*name, checked))
                continue;
            found = true;
            back[i] = RenameNoReplace(*name, piece.Original) == 0 && Names(piece.Original, checked);
            if (!back[i])
                outcome = UndoOutcome::Stuck;
            break;
        }
        if (!found && outcome == UndoOutcome::Done)
            outcome = UndoOutcome::Lost;
    }
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const std::optional<FileIdentity>& copy = journal.Files[i].Copy;
        if (journal.Files[i].Travel != TTravel::Copy || !copy)
            continue;
        const Piece& piece = plan.Pieces[i];
        for (const std::string* name : {&piece.Staged, &piece.Final}) {
            if (!Names(*name, *copy))
                continue;
            // A copy whose original is not back is the only whole file of it left: kept.
            if (!back[i]) {
                outcome = UndoOutcome::Stuck;
                continue;
            }
            // Not the original's bytes: a stranger's file under the number a deleted copy freed, left alone.
            if (CopiedFrom(*name, *copy, piece.Original, journal.Files[i].Checked, false) &&
                movesteps::Erase(*name) != 0)
                outcome = UndoOutcome::Stuck;
        }
    }
    movesteps::SyncFolder(journal.SourceFolder);
    movesteps::SyncFolder(journal.TargetFolder);
    return outcome;
}

// Whether a file of a committed move stands under neither of its names in the
// target folder: put in place and taken from there since.
bool Left(const Piece& piece) {
    return KindOf(piece.Staged) == Kind::Missing && KindOf(piece.Final) == Kind::Missing;
}

// Puts the staged files in place, the envelope first so that the message
// never stands in the target folder without it. Only a name that holds the
// move's own file is put in place, and the final name is checked to hold it
// after the rename; a copy counts as the move's own only with its original's
// bytes while the original stands. Gives 0, or the code of the failed step:
// FileNotFound when a file of the move is no longer where it was staged. For a
// recovery, a renamed file under neither its staged nor its final name counts
// as put in place: nothing of it is left to put back, and the mail server
// takes what stands in the relay folder, never a hidden name. A copy's
// original still stands: it goes back, as a stranger may have deleted the copy.
int Place(const Plan& plan, const TMoveJournal& journal, bool recovering) {
    for (std::size_t i = plan.Pieces.size(); i-- > 0;) {
        const Piece& piece = plan.Pieces[i];
        const TJournalFile& file = journal.Files[i];
        std::optional<FileIdentity> placed = PlacedIdentity(file);
        if (!placed)
            return oscode::FileNotFound;
        const bool original = file.Travel == TTravel::Copy && Names(piece.Claimed, file.Checked);
        auto own = [&](const std::string& name) {
            return Holds(name, *placed) &&
                   (!original || CopiedFrom(name, *placed, piece.Claimed, file.Checked, true));
        };
        if (own(piece.Final) || (recovering && file.Travel == TTravel::Rename && Left(piece)))
            continue; // put in place before a crash
        if (!Holds(piece.Staged, *placed))
            return oscode::FileNotFound;
        if (int code = RenameNoReplace(piece.Staged, piece.Final))
            return code;
        const bool placedOwn = own(piece.Final);
        // Taken from the target folder as soon as it stood there: the mail server delivers it.
        if (!placedOwn && KindOf(piece.Final) == Kind::Missing)
            continue;
        if (!placedOwn) {
            // Swapped for a stranger's file between the check and the rename: it leaves the final name.
            RenameNoReplace(piece.Final, piece.Staged);
            return oscode::AccessDenied;
        }
    }
    return 0;
}

// Once all stood in place with their originals' bytes (the journal says so):
// erases the originals that were copied, each only where its hidden name still
// holds it and its final name its bytes, or the copy has left the target
// folder since it stood there. A recovery may come after an original
// was erased and a stranger's new file got its freed file number, or after a
// stranger swapped a copy in place: such a file is told apart by its bytes and
// left.
bool DropOriginals(const Plan& plan, const TMoveJournal& journal) {
    movesteps::SyncFolder(journal.TargetFolder);
    bool done = true;
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const Piece& piece = plan.Pieces[i];
        const TJournalFile& file = journal.Files[i];
        if (file.Travel != TTravel::Copy || !Names(piece.Claimed, file.Checked))
            continue;
        // A copy taken from the target folder since it stood there whole was delivered.
        if (CopiedFrom(piece.Final, *file.Copy, piece.Claimed, file.Checked, true) || Left(piece))
            done &= movesteps::Erase(piece.Claimed) == 0;
    }
    movesteps::SyncFolder(journal.SourceFolder);
    return done;
}

// The code that refuses a file before the move: 0 for a regular file with one name.
int SourceCheck(const movesteps::Entry& entry) {
    switch (entry.Type) {
    case Kind::Missing:
        return oscode::FileNotFound;
    case Kind::Regular:
        // No name left: a file being erased that the system still shows, as it may in the middle of an
        // unlink.
        if (entry.Links == 0)
            return oscode::FileNotFound;
        return entry.Links == 1 ? 0 : oscode::AccessDenied;
    case Kind::Link:
    case Kind::Other:
        break;
    }
    return oscode::AccessDenied;
}

// Whether the journal names only what a move of this program would: its two
// folders among the configured ones and its hidden files regular files.
std::string Distrust(const TMoveJournal& journal, const Plan& plan, const std::vector<std::string>& folders) {
    for (const std::string* folder : {&journal.SourceFolder, &journal.TargetFolder}) {
        if (std::find(folders.begin(), folders.end(), *folder) == folders.end())
            return "a folder that is not configured";
    }
    for (const Piece& piece : plan.Pieces) {
        for (const std::string* path : {&piece.Claimed, &piece.Staged}) {
            Kind kind = KindOf(*path);
            if (kind != Kind::Missing && kind != Kind::Regular)
                return "an entry that is not a regular file";
        }
        if (journal.Committed && KindOf(piece.Final) == Kind::Link)
            return "an entry that is not a regular file";
    }
    return std::string();
}

// The move's hidden names that hold a file that is none of the move's own: a
// stranger's, left alone and named in the warning. Once the move is finished
// or undone (settled), none of its own files is left there, whatever file
// number the entry has.
std::vector<std::string> StrangersIn(const Plan& plan, const TMoveJournal& journal, bool settled) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        for (const std::string* path : {&plan.Pieces[i].Claimed, &plan.Pieces[i].Staged}) {
            movesteps::Entry entry = Inspect(*path);
            if (entry.Type != Kind::Missing &&
                (settled || (!(entry.Identity == journal.Files[i].Checked) &&
                             !(journal.Files[i].Copy && entry.Identity == *journal.Files[i].Copy))))
                found.push_back(*path);
        }
    }
    return found;
}

} // namespace

namespace movesteps {

void AfterStep() {
    if (stepHook != nullptr)
        stepHook();
}

} // namespace movesteps

void SetMoveStepHook(void (*hook)()) {
    stepHook = hook;
}

namespace {

// Why a journal is left alone, with every file it names; empty when it is acted on.
std::string DistrustOf(const TMoveJournal& record, const std::vector<std::string>& known) {
    if (!record.Erase)
        return Distrust(record, PlanOf(record), known);
    if (std::find(known.begin(), known.end(), record.SourceFolder) == known.end())
        return "a folder that is not configured";
    return std::string();
}

// Finishes or undoes the disposition of a trusted journal whose process ended.
// False when it could be neither (the journal must stay); either way the
// record's Done() says afterwards whether the disposition went through. A
// journal whose files are under none of their names is settled, and named in
// leftAlone.
bool Settle(const std::string& journalPath, TMoveJournal& record, LockedFile& journal,
            std::vector<std::string>& leftAlone) {
    if (record.Erase) {
        const TEraseSettled settled = SettleErase(record, leftAlone);
        if (settled == TEraseSettled::Lost)
            leftAlone.push_back(journalPath + ": a file of this erase is under none of its names");
        return settled != TEraseSettled::Stuck;
    }
    const Plan plan = PlanOf(record);
    UndoOutcome outcome = UndoOutcome::Stuck;
    if (record.Placed) {
        outcome = DropOriginals(plan, record) ? UndoOutcome::Done : UndoOutcome::Stuck;
    } else if (record.Committed && !record.Aborted) {
        if (Place(plan, record, true) == 0) {
            record.Placed = journal.Append(JournalPlacedLine) == 0;
            outcome = record.Placed && DropOriginals(plan, record) ? UndoOutcome::Done : UndoOutcome::Stuck;
        } else if (journal.Append(JournalAbortLine) == 0) {
            record.Aborted = true;
            outcome = Undo(plan, record);
        }
    } else {
        outcome = Undo(plan, record);
    }
    for (const std::string& stranger : StrangersIn(plan, record, outcome != UndoOutcome::Stuck))
        leftAlone.push_back(stranger + ": not this program's file, left alone");
    if (outcome == UndoOutcome::Lost)
        leftAlone.push_back(journalPath + ": a file of this move is under none of its names");
    return outcome != UndoOutcome::Stuck;
}

// Moves the message with its envelope, or alone where lone allows it and no
// envelope stands. False when the message was to move alone and an envelope
// came before the message was claimed: nothing has moved, and the two are to
// move as a pair.
bool MoveFiles(const std::string& sourceFolder, const std::string& targetFolder, const std::string& message,
               const std::string& envelope, TLoneMessage lone, const TActivityRecord& activity) {
    TMoveJournal record{WithoutDelimiter(sourceFolder), WithoutDelimiter(targetFolder), message, envelope,
                        NewMoveToken()};
    const bool recorded = activity.Log != nullptr && !activity.Line.empty();
    if (recorded)
        record.Record = activity.Line;
    const std::string envelopePath = record.SourceFolder + PathDelim + envelope;
    movesteps::Entry messageEntry = Inspect(record.SourceFolder + PathDelim + message);
    if (int code = SourceCheck(messageEntry))
        throw EInOutError(code);
    record.Files[0].Checked = messageEntry.Identity;
    movesteps::Entry envelopeEntry = Inspect(envelopePath);
    if (int code = SourceCheck(envelopeEntry);
        code == oscode::FileNotFound && lone == TLoneMessage::MoveAlone)
        record.Envelope.clear();
    else if (code != 0)
        throw EInOutError(code);
    else
        record.Files[1].Checked = envelopeEntry.Identity;
    const Plan plan = PlanOf(record);
    if (!movesteps::IsFolder(record.TargetFolder))
        throw EInOutError(oscode::PathNotFound);
    // The envelope's name too where the message moves alone: it is never put beside an envelope not its own.
    for (const std::string* name : {&message, &envelope}) {
        if (KindOf(record.TargetFolder + PathDelim + *name) != Kind::Missing)
            throw EInOutError(oscode::AlreadyExists);
    }
    std::optional<std::uint64_t> from = movesteps::VolumeOf(record.SourceFolder),
                                 to = movesteps::VolumeOf(record.TargetFolder);
    if (!from || !to)
        throw EInOutError(oscode::PathNotFound);
    for (TJournalFile& file : record.Files)
        file.Travel = *from == *to ? TTravel::Rename : TTravel::Copy;
    const std::string state = movesteps::StateFolder(true);
    if (state.empty())
        throw EInOutError(oscode::AccessDenied);
    std::unique_ptr<LockedFile> journal = LockedFile::Create(
        UnfinishedJournalPath(state, record.Token), JournalPath(state, record.Token), JournalText(record));

    // Until the commit, every failure puts the files back and forgets the move;
    // should that fail too, the journal stays for the next start.
    auto fail = [&](int code) {
        if (Undo(plan, record) != UndoOutcome::Stuck)
            journal->Remove();
        throw EInOutError(code);
    };
    // The claim: a rename within the source folder, which one process alone can win.
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const Piece& piece = plan.Pieces[i];
        if (int code = RenameNoReplace(piece.Original, piece.Claimed))
            fail(code);
        if (!Holds(piece.Claimed, record.Files[i].Checked)) {
            // Swapped after the check: the stranger's entry goes back under the name it had.
            RenameNoReplace(piece.Claimed, piece.Original);
            fail(oscode::AccessDenied);
        }
    }
    // An envelope written while the message was not yet claimed goes with it.
    if (record.FileCount() == 1 && KindOf(envelopePath) != Kind::Missing) {
        if (Undo(plan, record) == UndoOutcome::Stuck)
            throw EInOutError(oscode::AccessDenied); // the journal stays for the next start
        journal->Remove();
        return false;
    }
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const Piece& piece = plan.Pieces[i];
        TJournalFile& file = record.Files[i];
        int code = 0;
        if (file.Travel == TTravel::Rename) {
            code = RenameNoReplace(piece.Claimed, piece.Staged);
            if (code == 0 && !Holds(piece.Staged, file.Checked)) {
                RenameNoReplace(piece.Staged, piece.Claimed);
                code = oscode::AccessDenied;
            }
        } else {
            code = movesteps::CopyToNew(
                piece.Claimed, file.Checked, piece.Staged, [&](const FileIdentity& copy) {
                    file.Copy = copy;
                    return journal->Append(JournalCopyLine(static_cast<int>(i), copy));
                });
            if (code == 0 && !Holds(piece.Staged, *file.Copy))
                code = oscode::AccessDenied;
        }
        if (code == oscode::FileNotFound && !movesteps::IsFolder(record.TargetFolder))
            code = oscode::PathNotFound;
        if (code != 0)
            fail(code);
    }
    // The renames reach the disk before the commit line does.
    movesteps::SyncFolder(record.SourceFolder);
    movesteps::SyncFolder(record.TargetFolder);
    if (int code = journal->Append(JournalCommitLine))
        fail(code);
    record.Committed = true;
    if (int code = Place(plan, record, false)) {
        if (journal->Append(JournalAbortLine) == 0)
            fail(code);
        throw EInOutError(code); // the journal stays for the next start
    }
    // Only once this line stands may an original be erased: before it, a copy is
    // trusted only with its original's bytes. The move is done either way: a
    // recovery puts in place what stands in place already.
    const int placedCode = journal->Append(JournalPlacedLine);
    const bool dropped = placedCode == 0 && DropOriginals(plan, record);
    if (recorded) {
        // The line follows the placed line in the journal, or is left to the recovery that writes it.
        if (placedCode != 0)
            throw ELineNotWritten(placedCode);
        WriteRecord(*journal, *activity.Log, activity.Line);
    }
    if (dropped)
        journal->Remove();
    return true;
}

} // namespace

void MovePair(const std::string& sourceFolder, const std::string& targetFolder, const std::string& message,
              const std::string& envelope, TLoneMessage lone, const TActivityRecord& record) {
    if (!IsPlainName(message) || !IsPlainName(envelope) || message == envelope)
        throw EInOutError(oscode::PathNotFound);
    if (!MoveFiles(sourceFolder, targetFolder, message, envelope, lone, record))
        MoveFiles(sourceFolder, targetFolder, message, envelope, TLoneMessage::Refuse, record);
}

std::vector<std::string> RecoverInterruptedMoves(const std::vector<std::string>& folders,
                                                 const std::string& activityLog) {
    std::vector<std::string> leftAlone;
    // No state folder: no move was ever journalled here.
    const std::string state = movesteps::StateFolder(false);
    if (state.empty())
        return leftAlone;
    std::vector<std::string> known;
    for (const std::string& folder : folders) {
        if (!folder.empty())
            known.push_back(WithoutDelimiter(folder));
    }
    // Every journal is locked while no move is between creating its journal and
    // locking it: an unlocked one is a move whose process ended.
    std::vector<std::pair<std::string, std::unique_ptr<LockedFile>>> journals;
    {
        movesteps::JournalFolderLock folderLock(state, true);
        if (!folderLock.Held()) {
            leftAlone.push_back(state +
                                ": held locked by another program; no interrupted move was looked at");
            return leftAlone;
        }
        FileSearch search;
        SearchRec found;
        for (bool more = search.FindFirst(state + PathDelim + "*", fa::AnyFile, found); more;
             more = search.FindNext(found)) {
            const std::string& name = found.Name;
            const bool unfinished = name.rfind(UnfinishedJournalPrefix, 0) == 0;
            if (!unfinished && !IsJournalName(name))
                continue;
            const std::string path = state + PathDelim + name;
            LockedFile::Outcome outcome;
            int code = 0;
            std::unique_ptr<LockedFile> journal = LockedFile::TryLock(path, outcome, code);
            if (outcome == LockedFile::Outcome::Unreadable)
                leftAlone.push_back(path + ": cannot be opened (" + InOutErrorText(code) + ")");
            else if (journal != nullptr) // a process that still holds its journal is still moving
                journals.emplace_back(unfinished ? std::string() : path, std::move(journal));
        }
    }

    for (auto& [path, journal] : journals) {
        if (path.empty()) {
            journal->Remove(); // its process ended before it moved anything
            continue;
        }
        std::optional<TMoveJournal> record = ParseJournal(journal->ReadAll());
        if (!record || JournalPath(state, record->Token) != path) {
            leftAlone.push_back(path + ": not a journal of this program");
            continue;
        }
        if (std::string why = DistrustOf(*record, known); !why.empty()) {
            leftAlone.push_back(path + ": " + why);
            continue;
        }
        const bool settled = Settle(path, *record, *journal, leftAlone);
        // A disposition that went through gets its line even where its journal must stay for another reason.
        std::string lineFailure;
        if (record->Done() && !record->Record.empty())
            lineFailure = FinishRecord(*journal, *record, activityLog);
        if (!lineFailure.empty())
            leftAlone.push_back(path + ": done, but its activity line could not be written to " +
                                activityLog + " (" + lineFailure + "); the next start tries again");
        if (!settled)
            leftAlone.push_back(path + ": could not be finished or undone");
        if (settled && lineFailure.empty())
            journal->Remove();
    }
    return leftAlone;
}

} // namespace gryndle::platform
