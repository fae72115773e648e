#pragma once
// Finds the ".MSG" that ends the message name a log line mentions, and where
// the name begins, sixteen or thirty-two bytes at a time where the processor
// has SSE2, SSSE3 or AVX2, byte by byte elsewhere. Every form gives the same
// results.

#include <cstddef>
#include <vector>

namespace gryndle {

// The position of the dot of the first ".MSG" (letters in any case) in the
// bytes, or size when there is none.
std::size_t FindDotMsg(const char* data, std::size_t size);

// The position of the first ".MSG" or of the first byte stop before it, or
// size when there is neither; one pass where two searches would take two.
std::size_t FindDotMsgOrByte(const char* data, std::size_t size, char stop);

// The plain byte-by-byte forms, kept for tests of the fast ones.
std::size_t FindDotMsgPlain(const char* data, std::size_t size);
std::size_t FindDotMsgOrBytePlain(const char* data, std::size_t size, char stop);

// Every form of FindDotMsgOrByte this processor runs, the plain loop last, for tests.
using TDotMsgOrByteSearch = std::size_t (*)(const char* data, std::size_t size, char stop);
std::vector<TDotMsgOrByteSearch> DotMsgOrByteForms();

// Where the run of name characters that ends just before end begins, not
// before low: the walk back from a ".MSG" that finds a name's start, sixteen
// bytes at a time where the processor has SSSE3.
std::size_t NameRunBegin(const char* data, std::size_t low, std::size_t end);

// Every form of NameRunBegin this processor runs, the plain loop last, for tests.
using TNameRunSearch = std::size_t (*)(const char* data, std::size_t low, std::size_t end);
std::vector<TNameRunSearch> NameRunForms();

} // namespace gryndle
