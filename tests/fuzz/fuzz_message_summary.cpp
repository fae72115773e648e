// The summary of a message pair for the details view over hostile texts, the
// text read both as the message and as its envelope: no crash, every value on
// one line and no longer than kept, the header alone when there is no envelope.

#include "core/review/message/message_summary.h"
#include "fuzz_check.h"

#include <cstdint>

using namespace gryndle;

namespace {

bool OneBoundedLine(const std::string& value, const TSummaryLimits& limits) {
    return value.size() <= limits.ValueLength + limits.CutMark.size() &&
           value.find('\n') == std::string::npos && value.find('\r') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TSummaryLimits limits{
        .ValueLength = 64, .HeaderBytes = 4096, .EnvelopeBytes = 4096, .CutMark = "~", .BlockSize = 512};
    TMessageSummary withEnvelope = SummarizeMessage(text, text, limits);
    TMessageSummary alone = SummarizeMessage(text, std::nullopt, limits);
    for (const TMessageSummary* summary : {&withEnvelope, &alone}) {
        FUZZ_CHECK(OneBoundedLine(summary->Sender, limits));
        FUZZ_CHECK(OneBoundedLine(summary->Subject, limits));
        FUZZ_CHECK(OneBoundedLine(summary->FirstRecipient, limits));
        FUZZ_CHECK(summary->Error.empty());
    }
    FUZZ_CHECK(withEnvelope.HasEnvelope && !alone.HasEnvelope);
    FUZZ_CHECK(withEnvelope.Subject == alone.Subject);
    return 0;
}
