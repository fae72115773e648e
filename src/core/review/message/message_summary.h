#pragma once
// One line of the details view for a quarantined pair: who sent it, what it is
// about and to whom, read from the head of NAME.MSG and NAME.RCP in bounded
// pieces, with the file's size and time that tell when a summary is stale.

#include "core/platform/clock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gryndle {

// What tells one state of a message file from another.
struct TMessageStamp {
    std::uint64_t Size = 0;
    std::int64_t ModifiedSeconds = 0; // since 1970-01-01 UTC
    bool operator==(const TMessageStamp&) const = default;
};

// The size and time of the entry itself (a link is not followed); none when
// nothing stands under the name or it cannot be looked at.
std::optional<TMessageStamp> ReadMessageStamp(const std::string& path);

// A time of ReadMessageStamp in the local time zone.
platform::TLocalTime LocalTimeAt(std::int64_t secondsSinceEpoch);

struct TSummaryLimits {
    // Bytes of a value kept; a longer one keeps its start, cut at a whole
    // character (WholeCharactersLength), and ends with CutMark.
    std::size_t ValueLength = 1024;
    // Of the message read for its header and of the envelope: a header that
    // goes on longer keeps what was found before.
    std::size_t HeaderBytes = 64 * 1024;
    std::size_t EnvelopeBytes = 64 * 1024;
    std::string CutMark = "...";
    std::size_t BlockSize = 16 * 1024;
};

struct TMessageSummary {
    // The envelope's first "Return-Path:", else the message's "From:" value.
    std::string Sender;
    // The last "Subject:" value of the header, its folded lines joined by a blank.
    std::string Subject;
    // The envelope's first "Recipient:", else the message's "To:" value.
    std::string FirstRecipient;
    bool HasEnvelope = false;
    // Why the message could not be read ("File not found"); empty when it was.
    std::string Error;
    // The charset the message declares (TDeclaredCharsetFinder): in its header,
    // else, where a value holds 8-bit bytes, in its first text part; empty when none.
    std::string DeclaredCharset;
};

// Reads the message's header and its envelope (named as EnvelopeName finds it
// in folder) up to the limits. Never raises: a message that cannot be read
// gives its reason in Error; an envelope that cannot be read counts as missing.
TMessageSummary ReadMessageSummary(const std::string& folder, const std::string& name,
                                   const TSummaryLimits& limits = {});

// The same for a pair held in memory; no envelope when envelope is none.
TMessageSummary SummarizeMessage(std::string_view message, std::optional<std::string_view> envelope,
                                 const TSummaryLimits& limits = {});

} // namespace gryndle
