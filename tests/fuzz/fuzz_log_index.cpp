// The log index over hostile log files: the name of every line as the plain
// algorithm finds it, a consistent order, lookups that find every name.

#include "core/platform/byte_scan.h"
#include "core/platform/text_reader.h"
#include "core/review/log_index.h"
#include "core/review/name_order.h"
#include "core/support/strutils.h"
#include "fuzz_check.h"
#include "scratch_file.h"

#include <cstdint>

using namespace gryndle;

namespace {

// The name as the algorithm states it: upper-case the line, take up to the
// first ".MSG", walk back over name characters, keep 30.
std::string PlainName(std::string_view line) {
    std::string upper = UpperAscii(line);
    std::size_t p = upper.find(".MSG");
    if (p == std::string::npos)
        return std::string();
    std::size_t k = p + 1;
    while (k > 0 && IsNameChar(static_cast<unsigned char>(upper[k - 1])))
        --k;
    return upper.substr(k, p + 4 - k).substr(0, 30);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(LogLineMessageName(text) == PlainName(text));
    FUZZ_CHECK(platform::FindDotMsg(text.data(), text.size()) ==
               platform::FindDotMsgPlain(text.data(), text.size()));

    const std::string log = ScratchFile("mail.log", text.data(), text.size());
    TLogIndex index;
    LoadLogIndex(index, log);
    // Every line that names a message, as reading every line finds them.
    std::size_t named = 0;
    {
        platform::TextLineReader reader(log);
        std::string_view line;
        while (reader.ReadLine(line))
            named += PlainName(line).empty() ? 0 : 1;
    }
    FUZZ_CHECK(index.Count() == named);
    index.Sort();
    for (std::size_t i = 0; i < index.Count(); ++i) {
        std::string name = index[i].Name();
        FUZZ_CHECK(!name.empty() && name == PlainName(index.Line(index[i])));
        if (i > 0)
            FUZZ_CHECK(CompareNamesDescending(index[i - 1].Name(), name) <= 0);
        const TLogRecord* found = index.FindRecord(name);
        FUZZ_CHECK(found != nullptr && found->Name() == name);
    }
    return 0;
}
