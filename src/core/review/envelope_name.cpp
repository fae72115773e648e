/*
 * Finds a message's envelope by trying spellings of its extension on disk, first the one matching
 * the message's letter case, then the others from RCP to rcp.
 */
#include "core/review/envelope_name.h"

#include "core/platform/files.h"
#include "core/support/pathutils.h"

namespace gryndle {

namespace {

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

char Lower(char c) {
    return static_cast<char>(c - 'A' + 'a');
}

} // namespace

std::string EnvelopeName(const std::string& folder, const std::string& messageName) {
    const std::size_t dot = messageName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : messageName.substr(dot + 1);
    // "RCP" letter by letter in the case of the message's extension.
    std::string preferred = "RCP";
    // Msg gives Rcp. Letters past the end of a shorter extension stay upper case, so a name
    // without one gives RCP.
    for (std::size_t i = 0; i < preferred.size() && i < extension.size(); ++i) {
        if (IsLower(extension[i]))
            preferred[i] = Lower(preferred[i]);
    }
    const std::string prefix = WithTrailingBackslash(folder);
    const std::string first = ForceExt(messageName, "." + preferred);
    if (platform::EntryExists(prefix + first))
        return first;
    for (unsigned lowered = 0; lowered < 8; ++lowered) {
        std::string spelling = "RCP";
        for (std::size_t i = 0; i < 3; ++i) {
            // The highest of the three bits belongs to the first letter: lowered 3 gives Rcp,
            // lowered 4 gives rCP.
            if (lowered & (4u >> i))
                spelling[i] = Lower(spelling[i]);
        }
        std::string candidate = ForceExt(messageName, "." + spelling);
        if (spelling != preferred && platform::EntryExists(prefix + candidate))
            return candidate;
    }
    return first;
}

} // namespace gryndle
