/*
 * Turns typed text into a refresh delay. StrToInt parses strictly and throws on malformed or
 * oversized input; DelayMinutesFromText catches that error, puts 5 in its place and clamps either
 * value, so its callers see no conversion error.
 */
#include "core/dialog_rules/delay_text.h"

#include "core/platform/errors.h"
#include "core/settings/settings.h"

namespace gryndle {

namespace {

int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A digit too large for the base fails like a non-digit: 'a' is 10, which base 10 refuses.
    return value < base ? value : -1;
}

} // namespace

std::int32_t StrToInt(std::string_view text) {
    auto fail = [&]() -> std::int32_t {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int base = 10;
    if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        base = 16;
        ++at;
    } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    // Blanks, a sign or a prefix with no digit after them, such as "0x", are an error, not zero.
    if (at == text.size())
        return fail();
    // Hexadecimal digits may fill all 32 bits; decimal ones must stay in the signed range.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        int digit = DigitValue(text[at], base);
        if (digit < 0)
            return fail();
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // 64 bits cannot wrap.
        if (value > limit)
            return fail();
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negating as unsigned avoids signed overflow for "-2147483648"; "$FFFFFFFF" becomes -1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::int32_t DelayMinutesFromText(std::string_view text) {
    std::int32_t minutes;
    try {
        minutes = StrToInt(text);
    } catch (const EConvertError&) {
        minutes = 5;
    }
    return ClampDelayMinutes(minutes);
}

} // namespace gryndle
