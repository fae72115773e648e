#pragma once
// The file side of the three dispositions of a quarantined message pair and
// of the activity log that records them.

#include "core/platform/clock.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/platform/text/text_writer.h"

#include <string>

namespace gryndle {

enum class TDisposition { Delete, Relay, Archive };

// "delete", "relay" or "archive", as the confirmation asks.
const char* DispositionVerb(TDisposition disposition);

// " SPAM: " for Delete and Archive, " VALID: " for Relay.
const char* DispositionTag(TDisposition disposition);

// "You are about to <verb> <" + subject + ">" CR LF "Are you sure?".
std::string ConfirmationQuestion(const char* verb, const std::string& subject);

// Erases the message file (the name as the folder gives it), then its
// envelope where it is there. Raises EInOutError with the system's reason when
// the message could not be erased (2 when it had gone), leaving the envelope.
// With a record, its line is bound to the erase (platform::ErasePair).
void EraseMessagePair(const std::string& trashDirectory, const std::string& name,
                      const platform::TActivityRecord& record = {});

// Moves the message file and its envelope from the quarantine folder into the
// target folder as one unit, never replacing a file there (platform::MovePair):
// on failure EInOutError, and both files are still in the quarantine. Where
// more than one spelling of the envelope stands, EAmbiguousEnvelope and
// nothing moves. Where none stands when the move starts, the message moves
// alone with MoveAlone, and is refused (EInOutError 2) otherwise. With a
// record, its line is bound to the move (platform::MovePair).
void MoveMessagePair(const std::string& trashDirectory, const std::string& targetDirectory,
                     const std::string& name, platform::TLoneMessage lone = platform::TLoneMessage::Refuse,
                     const platform::TActivityRecord& record = {});

// Erases the pair (Delete) or moves it into targetDirectory (Relay, Archive,
// each with its rule for a message without its envelope), the record's line
// bound to it.
void DisposeOfPair(TDisposition disposition, const std::string& trashDirectory,
                   const std::string& targetDirectory, const std::string& name,
                   const platform::TActivityRecord& record);

// Relay refuses a message without its envelope, which the mail server needs to
// deliver it; Archive keeps such a message alone.
platform::TLoneMessage LoneMessageRule(TDisposition disposition);

// The activity log: beside the program, with the program's name and ".LOG",
// while the program's folder can be written (a build folder, a portable copy).
// Installed in a system folder, where it never can, the same name in the
// user's data folder: $XDG_DATA_HOME/Corvath (or %LOCALAPPDATA%\Corvath).
std::string ActivityLogPath();
std::string ActivityLogPath(const std::string& programPath, const std::string& userDataFolder);

// "[" + the time as dd/mmm/yyyy:hh:nn:ss + "]".
std::string LogStamp(const platform::TLocalTime& time, const platform::TRegionalFormat& format);

// The activity log, opened (created owner-only when missing) and locked for
// as long as the object lives. A disposition opens it before it changes
// anything, so that a log another program holds locked (past the bounded wait:
// EFileLocked), or that cannot be opened, stops it with nothing moved or erased.
class TActivityLog {
public:
    explicit TActivityLog(const std::string& path);
    // Appends stamp + tag + line and CR LF, whole or not at all. Raises
    // EInOutError on any failure.
    void WriteLine(const std::string& stampedLine);
    // The record by which a disposition writes that line to this log once it is done.
    platform::TActivityRecord Record(std::string stampedLine);
    // Closes the log; a failure to close is raised too.
    void Close();

private:
    platform::TTextFileWriter file_;
};

// The line that records a disposition: stamp + tag + the "X-ANTIRELAY:" line.
std::string ActivityLine(const std::string& stamp, TDisposition disposition,
                         const std::string& antiRelayLine);

// Opens the activity log at path and writes one line to it, as TActivityLog.
void WriteActivityLine(const std::string& path, const std::string& stampedLine);

} // namespace gryndle
