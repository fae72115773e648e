/*
 * Parses the text of a message or an envelope into the lines and captions kept for display. The
 * file and text entry points differ only in how they build the reader; each kind then goes through
 * one shared loop, so both sources give the same result for the same lines.
 */
#include "core/review/message_pair.h"

#include "core/platform/text_reader.h"
#include "core/support/strutils.h"

namespace gryndle {

namespace {

const std::string ReturnPathPrefix = "RETURN-PATH:";
const std::string RecipientPrefix = "RECIPIENT:";

} // namespace

namespace {

TMessageContent ReadMessage(platform::TextLineReader& reader) {
    TMessageContent content;
    std::string_view raw;
    bool inHeader = true;
    while (reader.ReadLine(raw)) {
        std::string line = TrimBlanks(raw);
        if (!inHeader) {
            // Tested before the append, so the 101st body line is read but dropped, and the rest
            // of a long message is left unread.
            if (content.BodyLines.size() == MaxBodyLines)
                break;
            content.BodyLines.push_back(std::move(line));
            continue;
        }
        // The empty line still falls through to the append below, so it becomes the last header
        // line; body lines start with the next one.
        if (line.empty())
            inHeader = false;
        // Plain assignment lets a later line of the same kind replace an earlier one; the field
        // name stays in the kept text.
        if (StartsWithUpper(line, "SUBJECT:"))
            content.Subject = line;
        if (StartsWithUpper(line, "TO:"))
            content.To = line;
        if (StartsWithUpper(line, "FROM:"))
            content.From = line;
        if (StartsWithUpper(line, "X-ANTIRELAY:"))
            content.AntiRelay = line;
        // The move comes last because the matches above copy from the line.
        content.HeaderLines.push_back(std::move(line));
    }
    return content;
}

TEnvelope ReadEnvelope(platform::TextLineReader& reader) {
    TEnvelope envelope;
    std::string_view raw;
    while (reader.ReadLine(raw)) {
        std::string line = TrimBlanks(raw);
        if (StartsWithUpper(line, ReturnPathPrefix)) {
            // Only the prefix goes; several matching lines pile up in one caption, in file order.
            line.erase(0, ReturnPathPrefix.size());
            envelope.SMTPFrom += " " + line;
        }
        if (StartsWithUpper(line, RecipientPrefix)) {
            line.erase(0, RecipientPrefix.size());
            envelope.SMTPTo += " " + line;
        }
    }
    return envelope;
}

} // namespace

TMessageContent ReadMessageFile(const std::string& path) {
    platform::TextLineReader reader(path);
    return ReadMessage(reader);
}

TMessageContent ReadMessageText(std::string_view text) {
    platform::TextLineReader reader(text);
    return ReadMessage(reader);
}

TEnvelope ReadEnvelopeFile(const std::string& path) {
    platform::TextLineReader reader(path);
    return ReadEnvelope(reader);
}

TEnvelope ReadEnvelopeText(std::string_view text) {
    platform::TextLineReader reader(text);
    return ReadEnvelope(reader);
}

} // namespace gryndle
