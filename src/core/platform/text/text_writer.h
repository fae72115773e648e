#pragma once
// Appending whole lines to a text file with CR LF line ends, as the activity
// log is written. Every failure raises EInOutError with the Windows code; a
// write cut short by a full disk is "Disk full" (101), and the part of the line
// that was written is cut off again, so that a line is whole or absent. The
// file is held locked against other writers from opening to closing.

#include "core/platform/files/files.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gryndle::platform {

class TTextFileWriter {
public:
    // Opens the plain file for appending at its end, creating it owner-only
    // when missing: one step, so that no other writer's file is ever
    // truncated. Then locks it, waiting at most LockWaitMilliseconds for
    // another holder (which a reader, too, may be): EFileLocked after that.
    explicit TTextFileWriter(const std::string& path);
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    // Writes the text and CR LF in one call; after a short write the file is
    // cut back to where it ended before. A last line left unfinished (a writer
    // killed in the middle of its write, an edit by hand) is ended first, so
    // that the line starts a line of its own.
    void WriteLine(std::string_view text);
    // The file's size in bytes.
    std::uint64_t Size();
    // Where the next line goes: the size, once an unfinished last line is ended.
    std::uint64_t NextLineAt();
    // Which file it is, whatever its name becomes.
    TFileIdentity Identity();
    // Whether exactly these bytes stand at that place in the file.
    bool Holds(std::uint64_t at, std::string_view bytes);
    // Cuts the file back to that size: a line cut short, and nothing after it, goes.
    void CutBack(std::uint64_t size);
    // Puts what was written on the disk.
    void Flush();
    // Closes the file; a failure to close is raised too.
    void Close();

private:
    // Reads exactly size bytes from that place; false at the end, or where the
    // file was opened for writing only.
    bool ReadAt(std::uint64_t at, char* buffer, std::size_t size);
    // Ends with CR LF a last line that does not end with a line feed.
    void EndUnfinishedLine();
    // Writes the text and CR LF in one call, cut back after a short write.
    void Append(const std::string& line);

    TFileHandle file_;
};

} // namespace gryndle::platform
