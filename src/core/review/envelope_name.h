#pragma once
// Which file is a message's envelope.

#include <string>

namespace gryndle {

// The envelope of a message in its folder: the message's name with its
// extension replaced by "RCP" in any letter case. Where several spellings
// exist, the one in the letter case of the message's own extension wins
// (x.msg goes with x.rcp, X.MSG with X.RCP); where none exists, that spelling
// is the name given.
std::string EnvelopeName(const std::string& folder, const std::string& messageName);

} // namespace gryndle
