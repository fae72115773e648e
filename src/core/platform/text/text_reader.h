#pragma once
// Reads a text file line by line: a line ends at CR, LF, CR LF or LF CR; the
// character 26 (Ctrl-Z) or the physical end ends the file. Lines have no length
// limit. The file is read in large blocks and lines are handed out as views
// into the reader's buffer.

#include "core/platform/files/files.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace gryndle::platform {

class TTextLineReader {
public:
    // Raises EInOutError when the file cannot be opened. The buffer is no bigger
    // than the file needs.
    explicit TTextLineReader(const std::string& path, std::size_t blockSize = 1 << 20);
    // Reads text held in memory, which must outlive the reader.
    explicit TTextLineReader(std::string_view text, std::size_t blockSize = 1 << 20);

    // Reads up to size bytes of the source from offset, apart from the lines.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
    // How far the source has been read: the offset after the last byte read.
    std::uint64_t ReadUpTo() const { return base_ + end_; }
    // The offset in the source of a line just handed out.
    std::uint64_t OffsetOf(std::string_view line) const {
        return base_ + static_cast<std::uint64_t>(line.data() - buffer_.data());
    }

    // The next line without its line end; false at the end of the file. The view
    // stays valid until the next call. Raises EInOutError when a read fails.
    bool ReadLine(std::string_view& line);

    // The next piece of a line, so that no line, however long, is held whole:
    // goesOn is true when the line continues in the next piece; pieces are at
    // least half a block long except the last of a line. False at the end of
    // the file, which also ends a line that was still going on. Raises
    // EInOutError when a read fails.
    bool ReadLinePiece(std::string_view& piece, bool& goesOn);

private:
    // Reads more of the file behind the unread part of the buffer; false at the end.
    bool Fill();
    std::size_t ReadSource(char* buffer, std::size_t size);
    // A Ctrl-Z ends the text.
    void StopAtCtrlZ();
    // ReadLine and ReadLinePiece; a line longer than half a block comes in
    // pieces when pieces is true.
    bool Next(std::string_view& line, bool pieces, bool& goesOn);

    std::optional<TInputFile> file_;
    std::string_view text_;      // the source when there is no file
    std::uint64_t textRead_ = 0; // how much of text_ was read
    std::uint64_t base_ = 0;     // offset in the source of the buffer's first byte
    std::size_t blockSize_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // start of the unread part
    std::size_t end_ = 0;   // end of the bytes read so far
    bool atEnd_ = false;    // physical end reached or Ctrl-Z seen
    char partner_ = 0;      // a line end still to be swallowed if it comes next (LF after CR, CR after LF)
};

} // namespace gryndle::platform
