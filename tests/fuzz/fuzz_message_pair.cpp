// The message pair reader over hostile texts, read from memory as the files'
// reader reads them: no crash, at most 100 body lines, every line trimmed and
// cut to the kept length, picked-out lines taken from the header.

#include "core/review/message/message_pair.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>

using namespace gryndle;

namespace {

bool Trimmed(const std::string& line) {
    return line.empty() ||
           (static_cast<unsigned char>(line.front()) > 32 && static_cast<unsigned char>(line.back()) > 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TMessageContent content = ReadMessageText(text);
    FUZZ_CHECK(content.BodyLines.size() <= static_cast<std::size_t>(MaxBodyLines));
    FUZZ_CHECK(std::all_of(content.HeaderLines.begin(), content.HeaderLines.end(), Trimmed));
    FUZZ_CHECK(std::all_of(content.BodyLines.begin(), content.BodyLines.end(), Trimmed));
    // A pick stands in the header pane unless the pane left lines out for its one mark.
    const TShownLimits limits;
    auto inHeader = [&](const std::string& line) {
        return std::find(content.HeaderLines.begin(), content.HeaderLines.end(), line) !=
               content.HeaderLines.end();
    };
    for (const std::string* picked : {&content.Subject, &content.To, &content.From, &content.AntiRelay})
        FUZZ_CHECK(picked->empty() || inHeader(*picked) || inHeader(limits.CutMark));
    for (const auto* lines : {&content.HeaderLines, &content.BodyLines})
        FUZZ_CHECK(std::all_of(lines->begin(), lines->end(), [&](const std::string& line) {
            return line.size() <= limits.LineLength + limits.CutMark.size();
        }));
    if (!content.BodyLines.empty())
        FUZZ_CHECK(!content.HeaderLines.empty() && content.HeaderLines.back().empty());

    TEnvelope envelope = ReadEnvelopeText(text);
    FUZZ_CHECK(envelope.SMTPFrom.rfind("MAIL FROM:", 0) == 0 && envelope.SMTPTo.rfind("RCPT TO:", 0) == 0);
    return 0;
}
