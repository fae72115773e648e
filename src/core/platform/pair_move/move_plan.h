#pragma once
// The names a move's files stand under, and the steps over them that a move
// and the recovery of an interrupted move share: put in place, put back, and
// the originals of copies dropped.

#include "core/platform/pair_move/move_journal.h"

#include <string>
#include <vector>

namespace gryndle::platform::moveplan {

// One file of the move and the four names it can stand under during it.
struct TMovePiece {
    std::string Original; // in the source folder, before the move
    std::string Claimed;  // hidden in the source folder: this move's, no other process's
    std::string Staged;   // hidden in the target folder: moved or copied whole, not yet in place
    std::string Final;    // in the target folder, after the move
};

// The message and, unless it moves alone, its envelope, in the order they are
// staged; Pieces[i] is the file of the journal's Files[i].
struct TMovePlan {
    std::vector<TMovePiece> Pieces;
};

// The pieces of the move the journal records.
TMovePlan PlanOf(const TMoveJournal& journal);

// Done: every checked file is back under its name. Lost: a file of the move
// stands under none of its names (another process claimed it first, or a
// stranger moved it): there is nothing of it left to put back. Stuck: a file of
// the move could not go back (its name is taken); the journal must stay.
enum class TUndoOutcome { Done, Lost, Stuck };

// Puts the checked files back under their names in the source folder from
// whichever of the move's names holds them, then removes the copies whose
// originals are back. A name that does not hold the move's own file is never
// touched: a stranger's file planted there stays as it is.
TUndoOutcome Undo(const TMovePlan& plan, const TMoveJournal& journal);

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
int Place(const TMovePlan& plan, const TMoveJournal& journal, bool recovering);

// Once all stood in place with their originals' bytes (the journal says so):
// erases the originals that were copied, each only where its hidden name still
// holds it and its final name its bytes, or the copy has left the target
// folder since it stood there. A recovery may come after an original
// was erased and a stranger's new file got its freed file number, or after a
// stranger swapped a copy in place: such a file is told apart by its bytes and
// left.
bool DropOriginals(const TMovePlan& plan, const TMoveJournal& journal);

} // namespace gryndle::platform::moveplan
