/*
 * Walks a log through a caller's read function and yields the lines that hold a .MSG, each with
 * its offset, its length and the run of name characters around the first one. The scanner slides
 * one buffer over the source: Next finds a hit, works out where its line and name begin, then
 * moves past the line's end. Positions handed out are offsets in the source, while at_ and end_
 * count within the buffer. The free functions at the end do the same for one line, read from the
 * source or already in memory.
 */
#include "core/review/log/log_scan.h"

#include "core/platform/text/byte_scan.h"
#include "core/platform/text/line_ends.h"
#include "core/review/log/dot_msg_scan.h"
#include "core/support/strutils.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gryndle {

namespace {

using platform::CR;
using platform::CtrlZ;
using platform::LF;

// Bytes read at a time when a name run or a line goes back beyond the buffer.
constexpr std::size_t BackStep = 4096;

// The offset of the first a, b or c at or after from and before end; none
// when there is none, or the source ends before.
std::optional<std::uint64_t> FindFirstOf3At(const TReadAt& readAt, std::uint64_t from, std::uint64_t end,
                                            char a, char b, char c) {
    std::vector<char> bytes(64 * 1024);
    while (from < end) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), end - from));
        const std::size_t got = readAt(from, bytes.data(), size);
        if (got == 0)
            return std::nullopt;
        const char* found = platform::FindFirstOf3(bytes.data(), bytes.data() + got, a, b, c);
        if (found != bytes.data() + got)
            return from + static_cast<std::uint64_t>(found - bytes.data());
        // A read may return less than asked for, so the search goes on after the bytes it got;
        // only a read of nothing ends it.
        from += got;
    }
    return std::nullopt;
}

} // namespace

// At least 8 bytes, so that the three a refill keeps leave room for new ones: a full buffer would
// ask for no bytes and take the answer for the source's end.
TLogScanner::TLogScanner(TReadAt readAt, std::uint64_t from, std::uint64_t stop, std::size_t bufferSize)
    : readAt_(std::move(readAt)), stop_(stop), buffer_(std::max<std::size_t>(bufferSize, 8)), base_(from),
      lineStart_(from) {}

// Moves the last keep bytes to the front and reads on behind them. Byte i of the buffer stays the
// source's byte base_ + i: with 1000 bytes held and 3 kept, base_ grows by 997. Scanning restarts
// at the kept bytes.
bool TLogScanner::Refill(std::size_t keep) {
    if (sourceEnd_)
        return false;
    keep = std::min(keep, end_);
    std::memmove(buffer_.data(), buffer_.data() + end_ - keep, keep);
    base_ += end_ - keep;
    end_ = keep;
    at_ = 0;
    std::size_t got = readAt_(base_ + end_, buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        sourceEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool TLogScanner::Next(TNamedLine& line) {
    while (!done_) {
        if (at_ == end_ && !Refill(3)) {
            done_ = true;
            break;
        }
        const char* data = buffer_.data();
        const std::size_t hit = at_ + FindDotMsgOrByte(data + at_, end_ - at_, CtrlZ);
        // Lines without a name are passed over in bulk: only the last line end before the hit
        // matters. This also steps over the LF of a CR LF pair, which would otherwise count as the
        // line's first byte.
        if (const char* lineEnd = platform::FindLastOf2(data + at_, data + hit, CR, LF))
            lineStart_ = base_ + static_cast<std::uint64_t>(lineEnd - data) + 1;
        // A line belongs to the scan it starts in: one begun before stop is read to its end even
        // beyond it, one begun at stop is left out.
        if (lineStart_ >= stop_) {
            done_ = true;
            break;
        }
        if (hit == end_) {
            // ".MS" may end the buffer: Refill keeps its last three bytes.
            at_ = end_;
            continue;
        }
        if (data[hit] == CtrlZ) {
            ctrlZAt_ = base_ + hit;
            done_ = true;
            break;
        }
        const std::uint64_t dot = base_ + hit;
        const std::uint64_t runStart = NameRunStart(dot);
        line.Offset = lineStart_;
        // The four bytes of .MSG count as part of the name; a longer run keeps its first
        // MaxNameLength characters.
        line.NameLength =
            static_cast<std::size_t>(std::min<std::uint64_t>(dot + 4 - runStart, MaxNameLength));
        if (runStart >= base_) {
            CopyName(static_cast<std::size_t>(runStart - base_), line);
        } else {
            // The name began before the buffer, so it is read from the source again. A short read
            // shortens NameLength, down to 0 when nothing is left.
            std::memset(line.Name, 0, sizeof line.Name);
            line.NameLength = readAt_(runStart, line.Name, line.NameLength);
        }
        // The rest of the line is skipped unsearched, so a line is reported once, for its first
        // name.
        at_ = hit + 4;
        const std::uint64_t lineEnd = SkipToLineEnd();
        line.Length = lineEnd - line.Offset;
        // When the scan ends within this line, lineStart_ stays at the line's own start.
        if (!done_)
            lineStart_ = lineEnd + 1;
        return true;
    }
    return false;
}

void TLogScanner::CopyName(std::size_t from, TNamedLine& line) const {
    const char* name = buffer_.data() + from;
#if defined(__SSE2__)
    // Two stores of sixteen bytes, which the packing's two loads then take
    // straight from the stores.
    if (from + sizeof line.Name <= buffer_.size()) {
        // The bytes at places below NameLength are kept and the others zeroed: a length of 18
        // keeps all of the first sixteen and two of the last. The loads may take in bytes after
        // end_, but the masks clear them.
        const __m128i length = _mm_set1_epi8(static_cast<char>(line.NameLength));
        const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i sixteen = _mm_set1_epi8(16);
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.Name),
                         _mm_and_si128(first, _mm_cmplt_epi8(places, length)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.Name + 16),
                         _mm_and_si128(last, _mm_cmplt_epi8(_mm_add_epi8(places, sixteen), length)));
        return;
    }
#endif
    // So near the buffer's end, loading 32 bytes would read past it.
    std::memset(line.Name, 0, sizeof line.Name);
    std::memcpy(line.Name, name, line.NameLength);
}

// The walk back stops at the line's start. A result of 0 is final only if the line starts in the
// buffer; otherwise the run may go on before it.
std::uint64_t TLogScanner::NameRunStart(std::uint64_t dot) {
    // The dot is a name character itself: the walk starts on it.
    const std::size_t low = lineStart_ > base_ ? static_cast<std::size_t>(lineStart_ - base_) : 0;
    const std::size_t i = NameRunBegin(buffer_.data(), low, static_cast<std::size_t>(dot - base_));
    if (i > 0 || lineStart_ >= base_)
        return base_ + i;
    // The run began before the buffer: it is read backwards a little at a time.
    char bytes[BackStep];
    // With base_ 10000 and the line starting at 1000, the pieces begin at 5904, 1808 and 1000. A
    // piece made up of name characters alone gives 0 and the walk goes on.
    std::uint64_t at = base_;
    while (at > lineStart_) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(BackStep, at - lineStart_));
        if (readAt_(at - size, bytes, size) < size)
            return at; // the source was cut short meanwhile
        const std::size_t j = NameRunBegin(bytes, 0, size);
        if (j > 0)
            return at - size + j;
        at -= size;
    }
    return at;
}

// Returns the offset of the line end and leaves at_ just behind it. Ctrl-Z ends the line and the
// whole scan.
std::uint64_t TLogScanner::SkipToLineEnd() {
    for (;;) {
        const char* data = buffer_.data();
        const char* stop = platform::FindFirstOf3(data + at_, data + end_, LF, CR, CtrlZ);
        if (stop != data + end_) {
            const auto i = static_cast<std::size_t>(stop - data);
            if (*stop == CtrlZ) {
                ctrlZAt_ = base_ + i;
                done_ = true;
            }
            at_ = i + 1;
            return base_ + i;
        }
        at_ = end_;
        // A line end is a single byte, so nothing need be kept. At the source's end, base_ + end_
        // is the offset just after its last byte.
        if (!Refill(0)) {
            done_ = true;
            return base_ + end_;
        }
    }
}

// LF is passed twice because the search takes three bytes. Of a CR LF pair the CR is found, so the
// start returned is then the LF.
std::optional<std::uint64_t> LineStartFrom(const TReadAt& readAt, std::uint64_t from, std::uint64_t end) {
    const std::optional<std::uint64_t> lineEnd = FindFirstOf3At(readAt, from, end, LF, CR, LF);
    return lineEnd ? std::optional<std::uint64_t>(*lineEnd + 1) : std::nullopt;
}

// Also gives end when the source stops short of it, so a caller has to read the bytes to know they
// are there.
std::uint64_t LineEndFrom(const TReadAt& readAt, std::uint64_t from, std::uint64_t end) {
    return FindFirstOf3At(readAt, from, end, LF, CR, CtrlZ).value_or(end);
}

std::string NameOfLineAt(const TReadAt& readAt, std::uint64_t offset, std::uint64_t length) {
    std::vector<char> block(64 * 1024);
    const std::uint64_t end = offset + length;
    std::uint64_t runStart = offset; // just after the last byte seen that is no name character
    for (std::uint64_t at = offset; at < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - at));
        const std::size_t got = readAt(at, block.data(), want);
        if (got == 0)
            return std::string();
        const std::size_t dot = FindDotMsg(block.data(), got);
        // Walks back from the dot, or from the block's end when there is none, to the nearest byte
        // that cannot be in a name. A block without one leaves runStart as it was, which carries a
        // run across blocks. For "see AB.MSG" at offset 100 the blank at 103 gives 104, and the
        // length is 106 + 4 - 104 = 6.
        for (std::size_t i = std::min(dot, got); i-- > 0;) {
            if (!IsNameChar(static_cast<unsigned char>(block[i]))) {
                runStart = std::max(runStart, at + i + 1);
                break;
            }
        }
        if (dot < got) {
            std::string name(
                static_cast<std::size_t>(std::min<std::uint64_t>(at + dot + 4 - runStart, MaxNameLength)),
                '\0');
            if (readAt(runStart, name.data(), name.size()) != name.size())
                return std::string();
            // Records give their names in capitals, and the result is compared with those.
            for (char& c : name)
                c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            return name;
        }
        // A ".MS" may end the block: its last three bytes are read again.
        at += got > 3 && at + got < end ? got - 3 : got;
    }
    return std::string();
}

TNamePlace FindLogLineName(std::string_view line) {
    std::size_t dot = FindDotMsg(line.data(), line.size());
    if (dot == line.size())
        return {};
    return NameBeforeDot(line, dot);
}

// Expects the four bytes from dot on to lie within line. Starting at dot + 1 makes the dot the
// first byte tested: in "see AB.MSG" the dot is at 6, the start comes to 4 and the length to 6.
TNamePlace NameBeforeDot(std::string_view line, std::size_t dot) {
    std::size_t start = dot + 1;
    while (start > 0 && IsNameChar(static_cast<unsigned char>(line[start - 1])))
        --start;
    return {start, std::min(dot + 4 - start, MaxNameLength)};
}

std::string LogLineMessageName(std::string_view line) {
    TNamePlace place = FindLogLineName(line);
    return UpperAscii(line.substr(place.Start, place.Length));
}

} // namespace gryndle
