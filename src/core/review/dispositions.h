#pragma once
// The file side of the three dispositions of a quarantined message pair and
// of the activity log that records them.

#include "core/platform/clock.h"

#include <string>

namespace gryndle {

enum class TDisposition { Delete, Relay, Archive };

// "delete", "relay" or "archive", as the confirmation asks.
const char* DispositionVerb(TDisposition disposition);

// " SPAM: " for Delete and Archive, " VALID: " for Relay.
const char* DispositionTag(TDisposition disposition);

// "You are about to <verb> <" + subject + ">" CR LF "Are you sure?".
std::string ConfirmationQuestion(const char* verb, const std::string& subject);

// Erases NAME.MSG and NAME.RCP from the quarantine folder where they are; a
// failed erase is not reported.
void EraseMessagePair(const std::string& trashDirectory, const std::string& name);

// Moves NAME.MSG, then NAME.RCP, from the quarantine folder into the target
// folder, never replacing a file there. Raises EInOutError at the failing step;
// what the earlier step did stays done.
void MoveMessagePair(const std::string& trashDirectory, const std::string& targetDirectory,
                     const std::string& name);

// The activity log: beside the program, with the program's name and ".LOG",
// while the program's folder can be written (a build folder, a portable copy).
// Installed in a system folder, where it never can, the same name in the
// user's data folder: $XDG_DATA_HOME/Corvath (or %LOCALAPPDATA%\Corvath).
std::string ActivityLogPath();
std::string ActivityLogPath(const std::string& programPath, const std::string& userDataFolder);

// "[" + the time as dd/mmm/yyyy:hh:nn:ss + "]".
std::string LogStamp(const platform::TLocalTime& time, const platform::TRegionalFormat& format);

// Appends stamp + tag + line and CR LF to the activity log at path, creating it
// first when it is no plain file yet. Raises EInOutError on any failure.
void WriteActivityLine(const std::string& path, const std::string& stampedLine);

} // namespace gryndle
