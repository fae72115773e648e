#include "core/review/message_pair.h"

#include "core/platform/text_reader.h"
#include "core/support/strutils.h"

namespace gryndle {

namespace {

const std::string ReturnPathPrefix = "RETURN-PATH:";
const std::string RecipientPrefix = "RECIPIENT:";

} // namespace

TMessageContent ReadMessageFile(const std::string& path) {
    TMessageContent content;
    platform::TextLineReader reader(path);
    std::string_view raw;
    bool inHeader = true;
    while (reader.ReadLine(raw)) {
        std::string line = TrimBlanks(raw);
        if (!inHeader) {
            if (content.BodyLines.size() == MaxBodyLines)
                break;
            content.BodyLines.push_back(std::move(line));
            continue;
        }
        if (line.empty())
            inHeader = false;
        if (StartsWithUpper(line, "SUBJECT:"))
            content.Subject = line;
        if (StartsWithUpper(line, "TO:"))
            content.To = line;
        if (StartsWithUpper(line, "FROM:"))
            content.From = line;
        if (StartsWithUpper(line, "X-ANTIRELAY:"))
            content.AntiRelay = line;
        content.HeaderLines.push_back(std::move(line));
    }
    return content;
}

TEnvelope ReadEnvelopeFile(const std::string& path) {
    TEnvelope envelope;
    platform::TextLineReader reader(path);
    std::string_view raw;
    while (reader.ReadLine(raw)) {
        std::string line = TrimBlanks(raw);
        if (StartsWithUpper(line, ReturnPathPrefix)) {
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

} // namespace gryndle
