#pragma once
// Fast searches over raw bytes for the text-file reader and the log index,
// sixteen or thirty-two bytes at a time where the processor has SSE2 or AVX2,
// byte by byte elsewhere. Every form gives the same results.

#include <cstddef>
#include <vector>

namespace gryndle::platform {

// The first byte in [from, to) that is a, b or c; to when there is none.
const char* FindFirstOf3(const char* from, const char* to, char a, char b, char c);

// The position of the dot of the first ".MSG" (letters in any case) in the
// bytes, or size when there is none.
std::size_t FindDotMsg(const char* data, std::size_t size);

// The position of the first ".MSG" or of the first byte stop before it, or
// size when there is neither; one pass where two searches would take two.
std::size_t FindDotMsgOrByte(const char* data, std::size_t size, char stop);

// The last byte in [from, to) that is a or b; nullptr when there is none.
const char* FindLastOf2(const char* from, const char* to, char a, char b);

// The plain byte-by-byte forms, kept for tests of the fast ones.
const char* FindFirstOf3Plain(const char* from, const char* to, char a, char b, char c);
std::size_t FindDotMsgPlain(const char* data, std::size_t size);
std::size_t FindDotMsgOrBytePlain(const char* data, std::size_t size, char stop);
const char* FindLastOf2Plain(const char* from, const char* to, char a, char b);

// Every form of FindDotMsgOrByte this processor runs, the plain loop last, for tests.
using TDotMsgOrByteSearch = std::size_t (*)(const char* data, std::size_t size, char stop);
std::vector<TDotMsgOrByteSearch> DotMsgOrByteForms();

} // namespace gryndle::platform
