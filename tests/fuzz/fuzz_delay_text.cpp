// The delay text against a plain reading of the same rules.

#include "core/dialog_rules/delay_text.h"
#include "core/platform/errors.h"
#include "fuzz_check.h"

#include <cstdint>
#include <optional>
#include <string>

using namespace gryndle;

namespace {

// Reads leading blanks, one sign, an optional hexadecimal prefix and then digits to the very end;
// anything else gives no value.
std::optional<std::int64_t> PlainValue(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';
    int base = 10;
    // After a lone sign, at equals the text's size, which compare accepts as an empty rest.
    if (text.compare(at, 1, "$") == 0 || text.compare(at, 1, "x") == 0 || text.compare(at, 1, "X") == 0) {
        base = 16;
        at += 1;
    } else if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    // A sign or prefix without digits is no number.
    if (at >= text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        int digit = (c >= '0' && c <= '9')                 ? c - '0'
                    : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                           : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checking after each digit keeps value far from overflowing 64 bits. Decimal -2147483648
        // passes, but the same digits without the minus do not.
        if (value > (base == 16 ? 0xFFFFFFFFll : (negative ? 0x80000000ll : 0x7FFFFFFFll)))
            return std::nullopt;
    }
    // Hexadecimal values wrap to 32 bits: $FFFFFFFF gives -1 and -$FFFFFFFF gives 1.
    if (base == 16)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(
            negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value)));
    return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::int64_t> expected = PlainValue(text);
    try {
        std::int32_t value = StrToInt(text);
        // A failed check aborts rather than throws, so the handler below cannot hide it.
        FUZZ_CHECK(expected.has_value() && *expected == value);
    } catch (const EConvertError&) {
        FUZZ_CHECK(!expected.has_value());
    }
    // Text that is no number must still give a delay within 1 to 60.
    std::int32_t minutes = DelayMinutesFromText(text);
    FUZZ_CHECK(minutes >= 1 && minutes <= 60);
    return 0;
}
