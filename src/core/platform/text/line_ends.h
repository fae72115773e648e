#pragma once
// The bytes that end a line or a text, as the mail server's logs, the
// activity log and the program's own files write them.

#include <string_view>

namespace gryndle::platform {

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';
// The end of a text file as DOS marks it: nothing after it counts.
inline constexpr char CtrlZ = '\x1a';
// The line end the program writes.
inline constexpr std::string_view CRLF = "\r\n";

} // namespace gryndle::platform
