#pragma once
// Fast searches over raw bytes for the text-file reader and the log scan,
// sixteen bytes at a time where the processor has SSE2, byte by byte
// elsewhere. Every form gives the same results.

namespace gryndle::platform {

// The first byte in [from, to) that is a, b or c; to when there is none.
const char* FindFirstOf3(const char* from, const char* to, char a, char b, char c);

// The last byte in [from, to) that is a or b; nullptr when there is none.
const char* FindLastOf2(const char* from, const char* to, char a, char b);

// The plain byte-by-byte forms, kept for tests of the fast ones.
const char* FindFirstOf3Plain(const char* from, const char* to, char a, char b, char c);
const char* FindLastOf2Plain(const char* from, const char* to, char a, char b);

} // namespace gryndle::platform
