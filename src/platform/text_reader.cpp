/*
 * Splits a file into lines and hands them out as views into one buffer. ReadLine scans the unread
 * bytes between begin_ and end_ and calls Fill when they run out; Fill moves the unread rest to
 * the front and may resize the buffer. A returned line therefore holds only until the next
 * ReadLine call. CR, LF or a pair of both ends a line, and Ctrl-Z ends the text.
 */
#include "platform/text_reader.h"

#include "platform/byte_scan.h"

#include <cstring>

namespace gryndle::platform {

namespace {

constexpr char CR = 13;
constexpr char LF = 10;
constexpr char CtrlZ = 26;

// The first CR, LF or Ctrl-Z in [from, to), or to.
const char* FindLineEnd(const char* from, const char* to) {
    return FindFirstOf3(from, to, LF, CR, CtrlZ);
}

} // namespace

TextLineReader::TextLineReader(const std::string& path, std::size_t blockSize)
    : file_(path), blockSize_(blockSize), buffer_(blockSize) {}

bool TextLineReader::Fill() {
    if (atEnd_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Grow only for a line longer than the buffer, doubling so a huge line costs linear time.
    if (end_ == buffer_.size() || buffer_.size() - end_ < blockSize_ / 2)
        buffer_.resize(buffer_.size() * 2);
    std::size_t got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool TextLineReader::ReadLine(std::string_view& line) {
    if (begin_ == end_ && !Fill())
        return false;
    // The previous line ended on the last byte then in the buffer, so the second half of its pair
    // may only arrive now: after "a\r", a "\n" that comes first is dropped instead of giving an
    // empty line.
    if (partner_ != 0) {
        if (buffer_[begin_] == partner_)
            ++begin_;
        partner_ = 0;
        if (begin_ == end_ && !Fill())
            return false;
    }
    // Ctrl-Z at the start of a line yields no line; after some text, that text is still returned
    // as the last line.
    if (buffer_[begin_] == CtrlZ) {
        atEnd_ = true;
        begin_ = end_;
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
                atEnd_ = true;
                begin_ = end_;
            } else {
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
        std::size_t pending = end_ - begin_;
        if (!Fill()) {
            // The last line has no line end.
            line = std::string_view(buffer_.data() + begin_, pending);
            begin_ = end_;
            return true;
        }
        // Fill has moved the line's start, so the position is rebuilt from begin_; the pending
        // bytes hold no line end and are not scanned again.
        scanned = begin_ + pending;
    }
}

} // namespace gryndle::platform
