/*
 * Finds a message's envelope by probing the folder for the message name under each of the eight
 * letter cases of the extension "RCP". A case is a three-bit mask: one helper reads it from the
 * message's own extension, another turns it into a file name. The display takes the first spelling
 * found, while the strict variant throws when there are several. Nothing is cached, so each call
 * looks at the folder again.
 */
#include "core/review/message/envelope_name.h"

#include "core/platform/files/files.h"
#include "core/support/pathutils.h"

#include <algorithm>

namespace gryndle {

namespace {

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// Correct for capitals only; the sole caller passes letters of "RCP".
char Lower(char c) {
    return static_cast<char>(c - 'A' + 'a');
}

// The name with "RCP" as its extension, letter i lowered where bit i of lowered is set.
std::string Spelling(const std::string& messageName, unsigned lowered) {
    std::string extension = "RCP";
    for (std::size_t i = 0; i < 3; ++i) {
        if (lowered & (1u << i))
            extension[i] = Lower(extension[i]);
    }
    return ForceExt(messageName, "." + extension);
}

// The letters of the message's own extension that are lower case, as Spelling counts them.
unsigned OwnCase(const std::string& messageName) {
    // For x.Msg, s and g set bits 1 and 2, giving 6, which Spelling turns into "Rcp". Without a
    // dot the result is 0, all capitals.
    const std::size_t dot = messageName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : messageName.substr(dot + 1);
    unsigned lowered = 0;
    for (std::size_t i = 0; i < 3 && i < extension.size(); ++i) {
        if (IsLower(extension[i]))
            lowered |= 1u << i;
    }
    return lowered;
}

} // namespace

std::vector<std::string> EnvelopeSpellings(const std::string& folder, const std::string& messageName) {
    const std::string prefix = WithTrailingBackslash(folder);
    const unsigned own = OwnCase(messageName);
    std::vector<std::string> spellings;
    std::vector<platform::TFileIdentity> seen;
    // The message's own case goes first because callers take the front element; its second turn is
    // skipped once anything has been found.
    for (unsigned lowered : {own, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        if (lowered == own && !spellings.empty())
            continue;
        std::string name = Spelling(messageName, lowered);
        std::optional<platform::TFileIdentity> identity = platform::EntryIdentity(prefix + name);
        // Comparing identities rather than names makes one file reached through several spellings
        // count once.
        if (!identity || std::find(seen.begin(), seen.end(), *identity) != seen.end() ||
            std::find(spellings.begin(), spellings.end(), name) != spellings.end())
            continue;
        seen.push_back(*identity);
        spellings.push_back(name);
    }
    return spellings;
}

std::string EnvelopeName(const std::string& folder, const std::string& messageName) {
    std::vector<std::string> spellings = EnvelopeSpellings(folder, messageName);
    return spellings.empty() ? Spelling(messageName, OwnCase(messageName)) : spellings.front();
}

EAmbiguousEnvelope::EAmbiguousEnvelope(const std::string& messageName,
                                       const std::vector<std::string>& spellings)
    : Exception([&] {
          // The text promises that nothing was moved, so throw this only before the first move.
          std::string text = "More than one envelope for " + messageName + " (";
          for (std::size_t i = 0; i < spellings.size(); ++i)
              text += (i > 0 ? ", " : "") + spellings[i];
          return text + "): nothing was moved";
      }()) {}

std::string OnlyEnvelopeName(const std::string& folder, const std::string& messageName) {
    std::vector<std::string> spellings = EnvelopeSpellings(folder, messageName);
    if (spellings.size() > 1)
        throw EAmbiguousEnvelope(messageName, spellings);
    // With no envelope present, the name returned is of a file that was not found.
    return spellings.empty() ? Spelling(messageName, OwnCase(messageName)) : spellings.front();
}

} // namespace gryndle
