#pragma once
// The refresh delay as typed into the preferences.

#include <cstdint>
#include <string_view>

namespace gryndle {

// A text as a signed 32-bit integer: leading blanks, an optional sign, decimal
// digits or hexadecimal ones after "$", "x", "X" or "0x". Raises EConvertError
// ("'%s' is not a valid integer value") for anything else or a value out of range.
std::int32_t StrToInt(std::string_view text);

// The delay in minutes: the converted text, 5 when it does not convert, then
// brought into 1..60.
std::int32_t DelayMinutesFromText(std::string_view text);

} // namespace gryndle
