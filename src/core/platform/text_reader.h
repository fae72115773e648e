#pragma once
// Reads a text file line by line: a line ends at CR, LF, CR LF or LF CR; the
// character 26 (Ctrl-Z) or the physical end ends the file. Lines have no length
// limit. The file is read in large blocks and lines are handed out as views
// into the reader's buffer.

#include "core/platform/files.h"

#include <string_view>
#include <vector>

namespace gryndle::platform {

class TextLineReader {
public:
    // Raises EInOutError when the file cannot be opened.
    explicit TextLineReader(const std::string& path, std::size_t blockSize = 1 << 20);

    // The next line without its line end; false at the end of the file. The view
    // stays valid until the next call. Raises EInOutError when a read fails.
    bool ReadLine(std::string_view& line);

    // The next piece of a line, so that no line, however long, is held whole:
    // goesOn is true when the line continues in the next piece; pieces are at
    // least half a block long except the last of a line. False at the end of
    // the file, which also ends a line that was still going on. Raises
    // EInOutError when a read fails.
    bool ReadLinePiece(std::string_view& piece, bool& goesOn);

    // Reads on to the next line that holds ".MSG" (letters in any case) and gives
    // it whole, with dot at that line's first ".MSG". The lines before it are
    // skipped without being split, which is what makes a big log fast to index.
    // False at the end of the file. Not to be mixed with ReadLine on one reader.
    bool ReadLineWithDotMsg(std::string_view& line, std::size_t& dot);

private:
    // Reads more of the file behind the unread part of the buffer; false at the end.
    bool Fill();
    // ReadLine and ReadLinePiece; a line longer than half a block comes in
    // pieces when pieces is true.
    bool Next(std::string_view& line, bool pieces, bool& goesOn);

    InputFile file_;
    std::size_t blockSize_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; // start of the unread part
    std::size_t end_ = 0;   // end of the bytes read so far
    bool atEnd_ = false;    // physical end reached or Ctrl-Z seen
    char partner_ = 0;      // a line end still to be swallowed if it comes next (LF after CR, CR after LF)
};

} // namespace gryndle::platform
