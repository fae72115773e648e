#include "core/platform/pair_move/move_plan.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/move_steps.h"

#include <algorithm>

namespace gryndle::platform::moveplan {

namespace {

using movesteps::Holds;
using movesteps::Inspect;
using movesteps::KindOf;
using movesteps::RenameNoReplace;
using movesteps::TEntryKind;

// The identity the file has in the target folder: the checked file itself, or its copy.
std::optional<TFileIdentity> PlacedIdentity(const TJournalFile& file) {
    return file.Travel == TTravel::Copy ? file.Copy : std::optional<TFileIdentity>(file.Checked);
}

// True when the name holds that very file, whatever other names it was given
// since it was checked: enough to put it back or to erase the move's own name
// of it, never to let it travel (that takes Holds).
bool Names(const std::string& path, const TFileIdentity& identity) {
    movesteps::TEntry entry = Inspect(path);
    return entry.Type == TEntryKind::Regular && entry.Identity == identity;
}

// Reads up to size bytes, fewer only at the end of the file.
std::size_t ReadUpTo(TInputFile& file, char* buffer, std::size_t size) {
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
bool CopiedFrom(const std::string& copyName, const TFileIdentity& copy, const std::string& originalName,
                const TFileIdentity& original, bool whole) {
    try {
        TInputFile made(copyName), source(originalName);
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

// Whether a file of a committed move stands under neither of its names in the
// target folder: put in place and taken from there since.
bool Left(const TMovePiece& piece) {
    return KindOf(piece.Staged) == TEntryKind::Missing && KindOf(piece.Final) == TEntryKind::Missing;
}

} // namespace

TMovePlan PlanOf(const TMoveJournal& journal) {
    const std::string source = journal.SourceFolder + PathDelim;
    const std::string target = journal.TargetFolder + PathDelim;
    const std::string hidden = ".gryndle-" + journal.Token;
    TMovePlan plan;
    plan.Pieces.push_back({source + journal.Message, source + hidden + ".claimed-msg",
                           target + hidden + ".copy-msg", target + journal.Message});
    if (journal.FileCount() == 2)
        plan.Pieces.push_back({source + journal.Envelope, source + hidden + ".claimed-rcp",
                               target + hidden + ".copy-rcp", target + journal.Envelope});
    return plan;
}

TUndoOutcome Undo(const TMovePlan& plan, const TMoveJournal& journal) {
    TUndoOutcome outcome = TUndoOutcome::Done;
    bool back[2] = {false, false};
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const TMovePiece& piece = plan.Pieces[i];
        const TFileIdentity& checked = journal.Files[i].Checked;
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
                outcome = TUndoOutcome::Stuck;
            break;
        }
        if (!found && outcome == TUndoOutcome::Done)
            outcome = TUndoOutcome::Lost;
    }
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const std::optional<TFileIdentity>& copy = journal.Files[i].Copy;
        if (journal.Files[i].Travel != TTravel::Copy || !copy)
            continue;
        const TMovePiece& piece = plan.Pieces[i];
        for (const std::string* name : {&piece.Staged, &piece.Final}) {
            if (!Names(*name, *copy))
                continue;
            // A copy whose original is not back is the only whole file of it left: kept.
            if (!back[i]) {
                outcome = TUndoOutcome::Stuck;
                continue;
            }
            // Not the original's bytes: a stranger's file under the number a deleted copy freed, left alone.
            if (CopiedFrom(*name, *copy, piece.Original, journal.Files[i].Checked, false) &&
                movesteps::Erase(*name) != 0)
                outcome = TUndoOutcome::Stuck;
        }
    }
    movesteps::SyncFolder(journal.SourceFolder);
    movesteps::SyncFolder(journal.TargetFolder);
    return outcome;
}

int Place(const TMovePlan& plan, const TMoveJournal& journal, bool recovering) {
    for (std::size_t i = plan.Pieces.size(); i-- > 0;) {
        const TMovePiece& piece = plan.Pieces[i];
        const TJournalFile& file = journal.Files[i];
        std::optional<TFileIdentity> placed = PlacedIdentity(file);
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
        if (!placedOwn && KindOf(piece.Final) == TEntryKind::Missing)
            continue;
        if (!placedOwn) {
            // Swapped for a stranger's file between the check and the rename: it leaves the final name.
            RenameNoReplace(piece.Final, piece.Staged);
            return oscode::AccessDenied;
        }
    }
    return 0;
}

bool DropOriginals(const TMovePlan& plan, const TMoveJournal& journal) {
    movesteps::SyncFolder(journal.TargetFolder);
    bool done = true;
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const TMovePiece& piece = plan.Pieces[i];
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

} // namespace gryndle::platform::moveplan
