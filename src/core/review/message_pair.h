#pragma once
// What is read of a quarantined message pair: NAME.MSG (its header, picked-out
// header lines and the first 100 body lines) and NAME.RCP (envelope sender and
// recipients).

#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

inline constexpr int MaxBodyLines = 100;

struct TMessageContent {
    std::vector<std::string> HeaderLines; // trimmed, up to and including the first empty line
    std::vector<std::string> BodyLines;   // trimmed, at most 100
    // The last header line of each kind, trimmed, in the file's letter case; empty when none.
    std::string Subject;
    std::string To;
    std::string From;
    std::string AntiRelay;
};

// Reads the message file only as far as its 101st body line. Raises EInOutError
// when it cannot be opened or read.
TMessageContent ReadMessageFile(const std::string& path);
// The same for the text of a message held in memory.
TMessageContent ReadMessageText(std::string_view text);

struct TEnvelope {
    // The captions of the envelope labels: "MAIL FROM:" and "RCPT TO:", each
    // followed by a blank and the rest of every "Return-Path:" or "Recipient:" line.
    std::string SMTPFrom = "MAIL FROM:";
    std::string SMTPTo = "RCPT TO:";
};

// Reads the whole envelope file. Raises EInOutError when it cannot be opened or read.
TEnvelope ReadEnvelopeFile(const std::string& path);
TEnvelope ReadEnvelopeText(std::string_view text);

} // namespace gryndle
