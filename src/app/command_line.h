#pragma once
// The program's command line: --help and --version answer on the terminal
// without a display; anything else the program does not know is refused.

#include <optional>

namespace gryndle {

inline const char* const VersionText = "Gryndle 0.83";

// Handles the options that end the program before its window exists. Returns
// the exit code when the program is to stop (0 after --help or --version, 2
// for an option it does not know), or nothing when it is to start as usual.
// Qt's own options (-style, -platform, ...) are accepted and left to Qt.
std::optional<int> HandleCommandLine(int argc, char* argv[]);

} // namespace gryndle
