// The message pair reader over hostile texts, read from memory as the files'
// reader reads them: no crash, at most 100 body lines, every line trimmed,
// picked-out lines taken from the header.

#include "core/review/message_pair.h"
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
    for (const std::string* picked : {&content.Subject, &content.To, &content.From, &content.AntiRelay})
        FUZZ_CHECK(picked->empty() || std::find(content.HeaderLines.begin(), content.HeaderLines.end(),
                                                *picked) != content.HeaderLines.end());
    if (!content.BodyLines.empty())
        FUZZ_CHECK(!content.HeaderLines.empty() && content.HeaderLines.back().empty());

    TEnvelope envelope = ReadEnvelopeText(text);
    FUZZ_CHECK(envelope.SMTPFrom.rfind("MAIL FROM:", 0) == 0 && envelope.SMTPTo.rfind("RCPT TO:", 0) == 0);
    return 0;
}
