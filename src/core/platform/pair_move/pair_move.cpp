#include "core/platform/pair_move/pair_move.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/journal_record.h"
#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_plan.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/places.h"

#include <memory>

namespace gryndle::platform {

namespace {

using moveplan::DropOriginals;
using moveplan::Place;
using moveplan::PlanOf;
using moveplan::TMovePiece;
using moveplan::TMovePlan;
using moveplan::TUndoOutcome;
using moveplan::Undo;
using movesteps::Holds;
using movesteps::Inspect;
using movesteps::KindOf;
using movesteps::RenameNoReplace;
using movesteps::TEntryKind;
using movesteps::TLockedFile;

// The code that refuses a file before the move: 0 for a regular file with one name.
int SourceCheck(const movesteps::TEntry& entry) {
    switch (entry.Type) {
    case TEntryKind::Missing:
        return oscode::FileNotFound;
    case TEntryKind::Regular:
        // No name left: a file being erased that the system still shows, as it may in the middle of an
        // unlink.
        if (entry.Links == 0)
            return oscode::FileNotFound;
        return entry.Links == 1 ? 0 : oscode::AccessDenied;
    case TEntryKind::Link:
    case TEntryKind::Other:
        break;
    }
    return oscode::AccessDenied;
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
    movesteps::TEntry messageEntry = Inspect(record.SourceFolder + PathDelim + message);
    if (int code = SourceCheck(messageEntry))
        throw EInOutError(code);
    record.Files[0].Checked = messageEntry.Identity;
    movesteps::TEntry envelopeEntry = Inspect(envelopePath);
    if (int code = SourceCheck(envelopeEntry);
        code == oscode::FileNotFound && lone == TLoneMessage::MoveAlone)
        record.Envelope.clear();
    else if (code != 0)
        throw EInOutError(code);
    else
        record.Files[1].Checked = envelopeEntry.Identity;
    const TMovePlan plan = PlanOf(record);
    if (!movesteps::IsFolder(record.TargetFolder))
        throw EInOutError(oscode::PathNotFound);
    // The envelope's name too where the message moves alone: it is never put beside an envelope not its own.
    for (const std::string* name : {&message, &envelope}) {
        if (KindOf(record.TargetFolder + PathDelim + *name) != TEntryKind::Missing)
            throw EInOutError(oscode::AlreadyExists);
    }
    std::optional<std::uint64_t> from = movesteps::VolumeOf(record.SourceFolder),
                                 to = movesteps::VolumeOf(record.TargetFolder);
    if (!from || !to)
        throw EInOutError(oscode::PathNotFound);
    for (TJournalFile& file : record.Files)
        file.Travel = *from == *to ? TTravel::Rename : TTravel::Copy;
    const std::string state = StateFolder(true);
    if (state.empty())
        throw EInOutError(oscode::AccessDenied);
    std::unique_ptr<TLockedFile> journal = TLockedFile::Create(
        UnfinishedJournalPath(state, record.Token), JournalPath(state, record.Token), JournalText(record));

    // Until the commit, every failure puts the files back and forgets the move;
    // should that fail too, the journal stays for the next start.
    auto fail = [&](int code) {
        if (Undo(plan, record) != TUndoOutcome::Stuck)
            journal->Remove();
        throw EInOutError(code);
    };
    // The claim: a rename within the source folder, which one process alone can win.
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const TMovePiece& piece = plan.Pieces[i];
        if (int code = RenameNoReplace(piece.Original, piece.Claimed))
            fail(code);
        if (!Holds(piece.Claimed, record.Files[i].Checked)) {
            // Swapped after the check: the stranger's entry goes back under the name it had.
            RenameNoReplace(piece.Claimed, piece.Original);
            fail(oscode::AccessDenied);
        }
    }
    // An envelope written while the message was not yet claimed goes with it.
    if (record.FileCount() == 1 && KindOf(envelopePath) != TEntryKind::Missing) {
        if (Undo(plan, record) == TUndoOutcome::Stuck)
            throw EInOutError(oscode::AccessDenied); // the journal stays for the next start
        journal->Remove();
        return false;
    }
    for (std::size_t i = 0; i < plan.Pieces.size(); ++i) {
        const TMovePiece& piece = plan.Pieces[i];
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
                piece.Claimed, file.Checked, piece.Staged, [&](const TFileIdentity& copy) {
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

} // namespace gryndle::platform
