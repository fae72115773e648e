#pragma once
// What is read of a quarantined message pair: NAME.MSG (its header, picked-out
// header lines and the first 100 body lines) and NAME.RCP (envelope sender and
// recipients). The files come from outsiders: what is kept is bounded by what
// the display can show, whatever their size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

inline constexpr int MaxBodyLines = 100;

// How much of a message pair the display keeps.
struct TShownLimits {
    // Bytes of one trimmed line; a longer line keeps its start and ends with
    // CutMark. The panes lay out a line without blanks in time that grows with
    // the square of its length: 16 KB take them some 30 ms.
    std::size_t LineLength = 16 * 1024;
    // Of the header lines kept for the header pane; the lines beyond them are
    // left out for one line made of CutMark alone. Picks still see every line.
    std::size_t HeaderBytes = 1024 * 1024;
    std::size_t HeaderLines = 10000;
    // Marks where a text was cut, in the bytes of the local code page.
    std::string CutMark = "...";
    // Of each read; a line longer than half of it is read in pieces. A block
    // that stays in the processor's cache scans a huge header fastest.
    std::size_t BlockSize = 64 * 1024;
    // Of a message file or an envelope file: a file that goes on beyond it is
    // shown as far as it was read, with NotReadLine after it, and its picked
    // lines come from that part. An endless header line would otherwise be
    // read to its end on every display.
    std::uint64_t ReadBudget = std::uint64_t{64} << 20;
};

// The line that follows what was read of a file that goes on beyond the read budget.
std::string NotReadLine(const TShownLimits& limits);

// The line itself, or its first LineLength bytes followed by CutMark.
std::string ShownLine(std::string_view line, const TShownLimits& limits);

struct TMessageContent {
    std::vector<std::string> HeaderLines; // trimmed, up to and including the first empty line
    std::vector<std::string> BodyLines;   // trimmed, at most 100
    // The last header line of each kind, trimmed, in the file's letter case; empty when none.
    std::string Subject;
    std::string To;
    std::string From;
    std::string AntiRelay;
    // The charset the message declares (TDeclaredCharsetFinder) in the lines read; empty when none.
    std::string DeclaredCharset;
    // Whether the file went on beyond the read budget: the last line of the
    // header, or of the body once the header was read, is then NotReadLine.
    bool RestNotRead = false;
};

// Reads the message file only as far as its 101st body line, in pieces of
// bounded size. Raises EInOutError when it cannot be opened or read.
TMessageContent ReadMessageFile(const std::string& path, const TShownLimits& limits = {});
// The same for the text of a message held in memory.
TMessageContent ReadMessageText(std::string_view text, const TShownLimits& limits = {});

struct TEnvelope {
    // The captions of the envelope labels: "MAIL FROM:" and "RCPT TO:", each
    // followed by a blank and the rest of every "Return-Path:" or "Recipient:" line.
    std::string SMTPFrom = "MAIL FROM:";
    std::string SMTPTo = "RCPT TO:";
    // Whether the file went on beyond the read budget: the recipients' caption
    // then ends with a blank and NotReadLine.
    bool RestNotRead = false;
};

// Reads the envelope file to its end, or until the recipients' caption is
// longer than a line is kept (it is then cut and marked; so is a sender caption
// that grows as long, which stops it growing). Raises EInOutError when it
// cannot be opened or read.
TEnvelope ReadEnvelopeFile(const std::string& path, const TShownLimits& limits = {});
// The same for the text of an envelope held in memory.
TEnvelope ReadEnvelopeText(std::string_view text, const TShownLimits& limits = {});

} // namespace gryndle
