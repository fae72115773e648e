#pragma once
// A second start over data a first run saw: the log index taken from the
// state folder instead of a reading of the whole log.

#include <string>

namespace gryndle {
class Application;
}

namespace gryndle::bench {

// A fresh index loading logFile, as a new run's first load, with the index
// that a load before it kept in keptFile.
double KeptIndexLoadMs(const std::string& logFile, const std::string& keptFile);

// A fresh window and review, as a new run makes them, over the settings the
// caller set: from their making to the list filled and its first message
// shown with its log line, painted. lineShown tells whether a log line was
// shown, logged whether the log names the message shown.
double RestartListShownMs(Application& application, bool& lineShown, bool& logged);

} // namespace gryndle::bench
