#pragma once
// Where the program's files live: its own executable, the user's folder for
// application data and the user's folder for the program's state.

#include <string>

namespace gryndle::platform {

// The full path of the running program's executable file.
std::string ProgramPath();

// The user's own folder for application data: $XDG_DATA_HOME (by default
// ~/.local/share) on POSIX, %LOCALAPPDATA% on Windows; empty when unknown.
std::string UserDataFolder();

// The user's own folder for the program's state: $XDG_STATE_HOME/Corvath
// (default ~/.local/state/Corvath) on POSIX, %LOCALAPPDATA%\Corvath on
// Windows; made owner-only when missing if create is set. Empty when there is
// none, or when it is not a folder of this user that only this user can write.
std::string StateFolder(bool create);

} // namespace gryndle::platform
