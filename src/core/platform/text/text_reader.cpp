/*
 * Splits a file or a text in memory into lines, handed out as views into one buffer. The unread
 * bytes lie between begin_ and end_; Next scans them for a line end and calls Fill for more when
 * there is none. Fill moves and may reallocate the buffer, so a view holds only until the next
 * read. Ctrl-Z or the end of the source sets atEnd_, after which nothing more is fetched.
 */
#include "core/platform/text/text_reader.h"

#include "core/platform/text/byte_scan.h"
#include "core/platform/text/line_ends.h"

#include <algorithm>
#include <cstring>

namespace gryndle::platform {

namespace {

// The first CR, LF or Ctrl-Z in [from, to), or to.
const char* FindLineEnd(const char* from, const char* to) {
    return FindFirstOf3(from, to, LF, CR, CtrlZ);
}

// A buffer for a source of this size: the block size, or less for a small source.
std::size_t BufferSizeFor(std::uint64_t sourceSize, std::size_t blockSize) {
    constexpr std::size_t Smallest = 256;
    // With blocks of 65536, a source of 1000 bytes gets 1001 and one of 10 bytes gets 256.
    // blockSize must be at least 256, because clamp requires ordered bounds.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(sourceSize + 1, Smallest, blockSize));
}

} // namespace

TTextLineReader::TTextLineReader(const std::string& path, std::size_t blockSize)
    : file_(std::in_place, path) {
    blockSize_ = BufferSizeFor(file_->Size(), blockSize);
    buffer_.resize(blockSize_);
}

TTextLineReader::TTextLineReader(std::string_view text, std::size_t blockSize)
    : text_(text), blockSize_(BufferSizeFor(text.size(), blockSize)), buffer_(blockSize_) {}

std::size_t TTextLineReader::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    if (file_)
        return file_->ReadAt(offset, buffer, size);
    // Tested first, since the unsigned subtraction below would wrap for an offset past the end.
    if (offset >= text_.size())
        return 0;
    std::size_t got = std::min<std::uint64_t>(size, text_.size() - offset);
    std::memcpy(buffer, text_.data() + offset, got);
    return got;
}

std::size_t TTextLineReader::ReadSource(char* buffer, std::size_t size) {
    if (file_)
        return file_->Read(buffer, size);
    std::size_t got = ReadAt(textRead_, buffer, size);
    textRead_ += got;
    return got;
}

void TTextLineReader::StopAtCtrlZ() {
    // Dropping the buffered bytes and setting atEnd_ together make each later call return false.
    // The buffer itself is untouched, so a line just cut from it stays readable.
    atEnd_ = true;
    begin_ = end_;
}

bool TTextLineReader::Fill() {
    if (atEnd_)
        return false;
    // The unread bytes move to the front to make room, and base_ advances by as many bytes as were
    // dropped.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        base_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    // Grow only for a line longer than the buffer, doubling so a huge line costs linear time.
    if (end_ == buffer_.size() || buffer_.size() - end_ < blockSize_ / 2)
        buffer_.resize(buffer_.size() * 2);
    std::size_t got = ReadSource(buffer_.data() + end_, buffer_.size() - end_);
    // Bytes still unread stay in the buffer, so Next can hand them out as the last line.
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool TTextLineReader::ReadLine(std::string_view& line) {
    bool goesOn = false;
    return Next(line, false, goesOn);
}

bool TTextLineReader::ReadLinePiece(std::string_view& piece, bool& goesOn) {
    return Next(piece, true, goesOn);
}

bool TTextLineReader::Next(std::string_view& line, bool pieces, bool& goesOn) {
    goesOn = false;
    if (begin_ == end_ && !Fill())
        return false;
    // The last line end was the final byte in the buffer, so its possible other half is looked for
    // only now. Fetching it earlier would have moved the buffer under the line being returned.
    if (partner_ != 0) {
        if (buffer_[begin_] == partner_)
            ++begin_;
        partner_ = 0;
        if (begin_ == end_ && !Fill())
            return false;
    }
    // Ctrl-Z at the start of a line ends the text without giving an empty line.
    if (buffer_[begin_] == CtrlZ) {
        StopAtCtrlZ();
        return false;
    }
    std::size_t scanned = begin_;
    for (;;) {
        const char* data = buffer_.data();
        const char* stop = FindLineEnd(data + scanned, data + end_);
        if (stop != data + end_) {
            std::size_t stopAt = static_cast<std::size_t>(stop - data);
            line = std::string_view(data + begin_, stopAt - begin_);
            if (*stop == CtrlZ) {
                StopAtCtrlZ();
            } else {
                // CR LF and LF CR each count as one line end, two equal bytes as two: "a\r\n\nb"
                // gives "a", an empty line and "b".
                partner_ = *stop == CR ? LF : CR;
                begin_ = stopAt + 1;
                if (begin_ < end_) {
                    if (buffer_[begin_] == partner_)
                        ++begin_;
                    partner_ = 0;
                }
            }
            return true;
        }
        // Taken before Fill, which shifts begin_ and end_.
        std::size_t pending = end_ - begin_;
        // With a blockSize_ of 256, a piece goes out once more than 128 bytes wait. If the line
        // end comes right after it, the next piece is empty with goesOn false; if the source ends
        // there, the next call returns false.
        if (pieces && pending > blockSize_ / 2) {
            // Handed out before Fill would have to grow the buffer for it.
            line = std::string_view(buffer_.data() + begin_, pending);
            begin_ = end_;
            goesOn = true;
            return true;
        }
        if (!Fill()) {
            // The last line has no line end.
            line = std::string_view(buffer_.data() + begin_, pending);
            begin_ = end_;
            return true;
        }
        // Only the new bytes are scanned, so a long line is not searched again from its start.
        scanned = begin_ + pending;
    }
}

} // namespace gryndle::platform
