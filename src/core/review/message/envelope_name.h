#pragma once
// Which file is a message's envelope.

#include "core/platform/errors.h"

#include <string>
#include <vector>

namespace gryndle {

// Every spelling of the message's name with its extension replaced by "RCP"
// in any letter case that stands in the folder, the one in the letter case of
// the message's own extension first (x.msg goes with x.rcp, X.MSG with X.RCP).
// A folder that ignores letter case shows one file under every spelling: it
// counts once.
std::vector<std::string> EnvelopeSpellings(const std::string& folder, const std::string& messageName);

// The envelope that the display reads: the first of those spellings; where
// none stands, the spelling in the message's own case.
std::string EnvelopeName(const std::string& folder, const std::string& messageName);

// More than one spelling of a message's envelope stands in the quarantine: a
// stranger may have planted one, so no disposition picks either.
class EAmbiguousEnvelope : public Exception {
public:
    EAmbiguousEnvelope(const std::string& messageName, const std::vector<std::string>& spellings);
};

// The envelope that Relay and Archive move with the message: as EnvelopeName,
// but raises EAmbiguousEnvelope, before anything moves, where more than one
// spelling stands.
std::string OnlyEnvelopeName(const std::string& folder, const std::string& messageName);

} // namespace gryndle
