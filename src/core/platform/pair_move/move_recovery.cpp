#include "core/platform/pair_move/pair_move.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/journal_record.h"
#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_plan.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/pair_move/pair_erase.h"
#include "core/platform/places.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace gryndle::platform {

namespace {

using moveplan::DropOriginals;
using moveplan::Place;
using moveplan::PlanOf;
using moveplan::TMovePiece;
using moveplan::TMovePlan;
using moveplan::TUndoOutcome;
using moveplan::Undo;
using movesteps::Inspect;
using movesteps::KindOf;
using movesteps::TEntryKind;
using movesteps::TLockedFile;

// Whether the journal names only what a move of this program would: its two
// folders among the configured ones and its hidden files regular files.
std::string Distrust(const TMoveJournal& journal, const TMovePlan& plan,
                     const std::vector<std::string>& folders) {
    for (const std::string* folder : {&journal.SourceFolder, &journal.TargetFolder}) {
        if (std::find(folders.begin(), folders.end(), *folder) == folders.end())
            return "a folder that is not configured";
    }
    for (const TMovePiece& piece : plan.Pieces) {
        for (const std::string* path : {&piece.Claimed, &piece.Staged}) {
            TEntryKind kind = KindOf(*path);
            if (kind != TEntryKind::Missing && kind != TEntryKind::Regular)
                return "an entry that is not a regular file";
        }
        if (journal.Committed && KindOf(piece.Final) == TEntryKind::Link)
            return "an entry that is not a regular file";
    }
    return std::string();
}

// The move's hidden names that hold a file that is none of the move's own: a
// stranger's, left alone and named in the warning. Once the move is finished
// or undone (settled), none of its own files is left there, whatever file
// number the entry has.
std::vector<std::string> StrangersIn(const TMovePlan& plan, const TMoveJournal& journal, bool settled) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        for (const std::string* path : {&plan.Pieces[i].Claimed, &plan.Pieces[i].Staged}) {
            movesteps::TEntry entry = Inspect(*path);
            if (entry.Type != TEntryKind::Missing &&
                (settled || (!(entry.Identity == journal.Files[i].Checked) &&
                             !(journal.Files[i].Copy && entry.Identity == *journal.Files[i].Copy))))
                found.push_back(*path);
        }
    }
    return found;
}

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
bool Settle(const std::string& journalPath, TMoveJournal& record, TLockedFile& journal,
            std::vector<std::string>& leftAlone) {
    if (record.Erase) {
        const TEraseSettled settled = SettleErase(record, leftAlone);
        if (settled == TEraseSettled::Lost)
            leftAlone.push_back(journalPath + ": a file of this erase is under none of its names");
        return settled != TEraseSettled::Stuck;
    }
    const TMovePlan plan = PlanOf(record);
    TUndoOutcome outcome = TUndoOutcome::Stuck;
    if (record.Placed) {
        outcome = DropOriginals(plan, record) ? TUndoOutcome::Done : TUndoOutcome::Stuck;
    } else if (record.Committed && !record.Aborted) {
        if (Place(plan, record, true) == 0) {
            record.Placed = journal.Append(JournalPlacedLine) == 0;
            outcome = record.Placed && DropOriginals(plan, record) ? TUndoOutcome::Done : TUndoOutcome::Stuck;
        } else if (journal.Append(JournalAbortLine) == 0) {
            record.Aborted = true;
            outcome = Undo(plan, record);
        }
    } else {
        outcome = Undo(plan, record);
    }
    for (const std::string& stranger : StrangersIn(plan, record, outcome != TUndoOutcome::Stuck))
        leftAlone.push_back(stranger + ": not this program's file, left alone");
    if (outcome == TUndoOutcome::Lost)
        leftAlone.push_back(journalPath + ": a file of this move is under none of its names");
    return outcome != TUndoOutcome::Stuck;
}

} // namespace

std::vector<std::string> RecoverInterruptedMoves(const std::vector<std::string>& folders,
                                                 const std::string& activityLog) {
    std::vector<std::string> leftAlone;
    // No state folder: no move was ever journalled here.
    const std::string state = StateFolder(false);
    if (state.empty())
        return leftAlone;
    std::vector<std::string> known;
    for (const std::string& folder : folders) {
        if (!folder.empty())
            known.push_back(WithoutDelimiter(folder));
    }
    // Every journal is locked while no move is between creating its journal and
    // locking it: an unlocked one is a move whose process ended.
    std::vector<std::pair<std::string, std::unique_ptr<TLockedFile>>> journals;
    {
        movesteps::TJournalFolderLock folderLock(state, true);
        if (!folderLock.Held()) {
            leftAlone.push_back(state +
                                ": held locked by another program; no interrupted move was looked at");
            return leftAlone;
        }
        TFileSearch search;
        TSearchRec found;
        for (bool more = search.FindFirst(state + PathDelim + "*", fa::AnyFile, found); more;
             more = search.FindNext(found)) {
            const std::string& name = found.Name;
            const bool unfinished = name.rfind(UnfinishedJournalPrefix, 0) == 0;
            if (!unfinished && !IsJournalName(name))
                continue;
            const std::string path = state + PathDelim + name;
            TLockedFile::Outcome outcome;
            int code = 0;
            std::unique_ptr<TLockedFile> journal = TLockedFile::TryLock(path, outcome, code);
            if (outcome == TLockedFile::Outcome::Unreadable)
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
