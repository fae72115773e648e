// The settings file over hostile text: it is read or refused as damaged, and
// whatever is read comes back the same after being written and read again.

#include "core/platform/errors.h"
#include "core/platform/registry/regedit_file.h"
#include "fuzz_check.h"

#include <cstdint>

using namespace gryndle;
using namespace gryndle::platform;

namespace {

bool SameFile(const TRegFile& a, const TRegFile& b) {
    if (a.Keys.size() != b.Keys.size())
        return false;
    for (std::size_t k = 0; k < a.Keys.size(); ++k) {
        const TRegFileKey& x = a.Keys[k];
        const TRegFileKey& y = b.Keys[k];
        if (x.Path != y.Path || x.Values.size() != y.Values.size())
            return false;
        for (std::size_t v = 0; v < x.Values.size(); ++v) {
            if (x.Values[v].Name != y.Values[v].Name || x.Values[v].Type != y.Values[v].Type ||
                x.Values[v].Data != y.Values[v].Data)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TRegFile first;
    try {
        first = ParseRegFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.reg");
    } catch (const ERegistryException&) {
        return 0;
    }
    std::string written = FormatRegFile(first);
    TRegFile second = ParseRegFile(written, "fuzz.reg");
    FUZZ_CHECK(SameFile(first, second));
    FUZZ_CHECK(FormatRegFile(second) == written);
    return 0;
}
