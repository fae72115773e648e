// The log index over hostile log texts, read from memory as a file is read: the
// latest line of every name as the plain algorithm finds it, a consistent order,
// lookups that find every name, and the same index when the text grew between
// two loads.

#include "core/platform/text/text_reader.h"
#include "core/review/log/dot_msg_scan.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_scan.h"
#include "core/review/quarantine/name_order.h"
#include "core/support/strutils.h"
#include "fuzz_check.h"

#include <cstdint>
#include <map>
#include <string>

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
    FUZZ_CHECK(FindDotMsg(text.data(), text.size()) == FindDotMsgPlain(text.data(), text.size()));

    TLogIndex index;
    index.LoadText(text);
    // The latest line that names each message, as reading every line finds them.
    std::map<std::string, std::uint64_t> latest;
    {
        platform::TTextLineReader reader(text);
        std::string_view line;
        while (reader.ReadLine(line)) {
            if (std::string name = PlainName(line); !name.empty())
                latest[name] = reader.OffsetOf(line);
        }
    }
    FUZZ_CHECK(index.Count() == latest.size());
    for (std::size_t i = 0; i < index.Count(); ++i) {
        std::string name = index[i].Name();
        const std::optional<TLogLine> line = index.ReadLine(index[i], SIZE_MAX);
        FUZZ_CHECK(line && line->RestBytes == 0 && !name.empty() && name == PlainName(line->Start));
        FUZZ_CHECK(latest.count(name) == 1 && latest[name] == index[i].Offset());
        if (i > 0)
            FUZZ_CHECK(CompareNamesDescending(index[i - 1].Name(), name) < 0);
        const TLogRecord* found = index.FindRecord(name);
        FUZZ_CHECK(found != nullptr && found->Name() == name);
    }

    // The same text as a log that grew: loaded up to a cut chosen by the first
    // byte, then again whole, going on from the first load.
    if (size > 0) {
        TLogIndex grown;
        grown.LoadText(text.substr(0, data[0] * size / 256));
        grown.LoadText(text);
        FUZZ_CHECK(grown.Count() == index.Count());
        for (std::size_t i = 0; i < index.Count(); ++i)
            FUZZ_CHECK(grown[i].Name() == index[i].Name() && grown[i].Offset() == index[i].Offset() &&
                       grown[i].Length() == index[i].Length());
    }
    return 0;
}
