#pragma once
// A message and its envelope moved from one folder into another as one unit:
// both are checked before either moves, one process wins a race for them, the
// move is journalled in the user's own state folder, and a move cut short by a
// crash is finished or undone as a pair at the next start. A message without
// an envelope may move alone, as a unit of one file with the same guarantees.

#include <string>
#include <vector>

namespace gryndle::platform {

class TTextFileWriter;

// The activity line that records a disposition, and the activity log it goes
// to, opened and locked by the caller. The line travels in the disposition's
// journal and is written before the journal is dropped: a kill at any step
// leaves the disposition undone without its line, or done with it once the
// recovery has run.
struct TActivityRecord {
    TTextFileWriter* Log = nullptr; // none: the disposition records no line
    std::string Line{};             // stamped, without its line end
};

// What a move does with a message whose envelope is missing: refuses it, or
// moves the message alone.
enum class TLoneMessage { Refuse, MoveAlone };

// Moves sourceFolder/message and sourceFolder/envelope into targetFolder under
// the same names, never replacing a file there. Nothing moves unless both
// sources are regular files with one name each (a link, folder, FIFO or hard
// link is refused), the target folder exists and both target names are free;
// after every rename the name is checked to hold the file checked before, so
// a file a stranger swapped in meanwhile never travels. A failure after the
// first file moved puts it back. Raises EInOutError with nothing moved: 2 a
// source missing (also when another process took it first), 3 no target
// folder, 5 a link, a swapped file or no right, 183 a target name taken,
// otherwise the system's code. Folders may end with the path delimiter.
// With MoveAlone, a message whose envelope is missing when the move starts
// moves alone (the envelope's target name must be free all the same, so that
// it never stands beside an envelope not its own); an envelope that appears
// before the message is claimed makes it a move of the pair.
// With a record, its line is written once the move is done; when that fails,
// ELineNotWritten says so: the move is done, and the next start writes the line.
void MovePair(const std::string& sourceFolder, const std::string& targetFolder, const std::string& message,
              const std::string& envelope, TLoneMessage lone = TLoneMessage::Refuse,
              const TActivityRecord& record = {});

// Erases folder/message itself (a link, not what it points to), then the
// envelope where it is there, silently. Raises EInOutError with the system's
// code when the message could not be erased, and leaves the envelope: 2 when it
// was gone already (another process took it first), 5 for a folder or no right.
// With a record, the erase is journalled (the message first claimed under a
// hidden name, which one process alone can win) and its line written as a
// move's is.
void ErasePair(const std::string& folder, const std::string& message, const std::string& envelope,
               const TActivityRecord& record = {});

// Finishes or undoes every move and erase whose process ended before it was
// done, from the journals in the user's state folder, so that the files of each
// move (a pair, or a message alone) end whole under their names in one of the
// two folders, and those of an erase are gone or back. A disposition finished
// here, or found done, gets its activity line in activityLog unless it stands
// there already; one undone gets none. A journal is acted on only when
// its process no longer holds it, both of its folders are among the given ones
// (the configured quarantine, relay and archive folders) and every file it
// leads to is a regular file; anything else is left alone. Only names that
// hold the identities the journal recorded are moved or erased: a stranger's
// file in one of the move's names stays. Gives one line per journal left
// alone or that cannot be opened, and per stranger's file found, naming it
// and why.
std::vector<std::string> RecoverInterruptedMoves(const std::vector<std::string>& folders,
                                                 const std::string& activityLog);

// For tests: a function called after every step of a move or a recovery that
// changes the file system (nullptr for none).
void SetMoveStepHook(void (*hook)());

} // namespace gryndle::platform
