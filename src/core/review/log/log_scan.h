#pragma once
// Finds the log lines that name a message without ever holding a line: a
// line of gigabytes (a run of NUL bytes, a log without line ends) costs one
// buffer, whatever its length. Each named line is given by its place in the
// source and the name it mentions; where that name stands in a line at hand
// is found the same way.

#include "core/review/quarantine/name_order.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// One log line that names a message file.
struct TNamedLine {
    std::uint64_t Offset = 0; // where the line starts in the source
    std::uint64_t Length = 0; // its bytes, without the line end
    // The name as the line writes it, in its own letter case: the longest run
    // of name characters that ends with the line's first ".MSG", cut to 30;
    // zero after it, as name packing takes it.
    char Name[32] = {};
    std::size_t NameLength = 0;
};

// Reads a source by position: up to size bytes from offset; fewer only at its end.
using TReadAt = std::function<std::size_t(std::uint64_t offset, char* buffer, std::size_t size)>;

class TLogScanner {
public:
    // Scans the lines that start at or after from and before stop. from must
    // be the start of a line.
    TLogScanner(TReadAt readAt, std::uint64_t from, std::uint64_t stop = UINT64_MAX,
                std::size_t bufferSize = 256 * 1024);

    // The next line of the range that names a message; false when there is
    // none. Raises what readAt raises.
    bool Next(TNamedLine& line);

    // Once Next gave false: the Ctrl-Z that ended the text, if one did.
    std::optional<std::uint64_t> CtrlZAt() const { return ctrlZAt_; }
    // Once Next gave false: how far the source was read (its end, or the
    // Ctrl-Z, or the first line end at or after stop).
    std::uint64_t ReadUpTo() const { return base_ + end_; }
    // Once Next gave false at the end of the source: where its last line starts.
    std::uint64_t LastLineStart() const { return lineStart_; }

private:
    // Keeps the last bytes of the buffer (a ".MS" may end it) and reads on;
    // false at the end of the source.
    bool Refill(std::size_t keep);
    // Where the run of name characters that ends just before dot begins, not before lineStart.
    std::uint64_t NameRunStart(std::uint64_t dot);
    // Copies the name of line.NameLength bytes at from in the buffer to line.Name.
    void CopyName(std::size_t from, TNamedLine& line) const;
    // Reads on to the end of the line the scan stands in; its offset.
    std::uint64_t SkipToLineEnd();

    TReadAt readAt_;
    std::uint64_t stop_;
    std::vector<char> buffer_;
    std::uint64_t base_;     // source offset of buffer_[0]
    std::size_t at_ = 0;     // next byte to scan
    std::size_t end_ = 0;    // bytes in the buffer
    bool sourceEnd_ = false; // nothing more to read
    bool done_ = false;
    std::uint64_t lineStart_; // of the line the scan stands in
    std::optional<std::uint64_t> ctrlZAt_;
};

// Where the range from `from` on may be split in two so that each part holds
// whole lines: just after the first line end at or after `from`, or none when
// there is none up to end.
std::optional<std::uint64_t> LineStartFrom(const TReadAt& readAt, std::uint64_t from, std::uint64_t end);

// The offset of the first CR, LF or Ctrl-Z at or after from, or end.
std::uint64_t LineEndFrom(const TReadAt& readAt, std::uint64_t from, std::uint64_t end);

// The message name that the line of `length` bytes at `offset` mentions, in
// capitals, as FindLogLineName finds it; read in blocks up to its first ".MSG",
// so a long line costs only its bytes up to there. Empty when it names none.
std::string NameOfLineAt(const TReadAt& readAt, std::uint64_t offset, std::uint64_t length);

// Where the name that a log line mentions stands: the longest run of name
// characters that ends with the line's first ".MSG" (any letter case), cut to
// its first 30 characters. Length 0 when the line holds no ".MSG".
struct TNamePlace {
    std::size_t Start = 0;
    std::size_t Length = 0;
};
TNamePlace FindLogLineName(std::string_view line);
// The same, given the place of the line's first ".MSG".
TNamePlace NameBeforeDot(std::string_view line, std::size_t dot);

// The name itself, in capitals; empty when the line names none.
std::string LogLineMessageName(std::string_view line);

} // namespace gryndle
