#pragma once
// The file viewer's text, read from its file in parts: the first part is shown
// at once and the rest filled in behind it, up to a ceiling of text, beyond
// which one closing line says that the file goes on.

#include "core/platform/files/files.h"

#include <cstdint>
#include <string>

namespace gryndle {

// Of the file's bytes, the most the viewer holds: its text box takes some four
// bytes of memory for each, and a bigger file says so in its closing line.
inline constexpr std::uint64_t ViewerTextCeiling = std::uint64_t{128} << 20;
inline constexpr std::size_t ViewerPartSize = 256 * 1024;
// Of the text's lines: each costs the text box some hundred bytes and a few
// microseconds however short, so a file of bare line breaks stops here, and a
// part holds no more than one turn of the event loop lays out promptly.
inline constexpr std::uint64_t ViewerLineCeiling = std::uint64_t{2} << 20;
inline constexpr std::size_t ViewerPartLines = 16 * 1024;

class TViewerText {
public:
    // Raises EFOpenError ("Cannot open file %s") when the file cannot be opened.
    explicit TViewerText(const std::string& path, std::uint64_t ceiling = ViewerTextCeiling,
                         std::size_t partSize = ViewerPartSize, std::uint64_t lineCeiling = ViewerLineCeiling,
                         std::size_t partLines = ViewerPartLines);

    // The next part of the text, at most a part size and part lines, with its
    // CR LF and CR line breaks made LF (a CR LF cut between two parts
    // included). False once the file's end or a ceiling is reached. Raises EFOpenError when a read fails.
    bool NextPart(std::string& part);

    // The size of the parts from the next on, in bytes and in lines.
    void SetPartSize(std::size_t bytes, std::size_t lines);
    std::size_t PartBytes() const { return partSize_; }
    std::size_t PartLines() const { return partLines_; }

    // Ends the text where it stands, as the ceiling would.
    void StopHere();

    // After the last part: whether the file goes on beyond the ceiling.
    bool GoesOn() const { return goesOn_; }
    // Bytes of the file taken into the text so far.
    std::uint64_t Shown() const { return shown_; }
    // The file's size in bytes when it was last looked at.
    std::uint64_t FileSize() const { return size_; }

private:
    std::string path_;
    platform::TInputFile file_;
    std::uint64_t ceiling_;
    std::size_t partSize_;
    std::uint64_t lineCeiling_;
    std::size_t partLines_;
    std::string block_;
    // [at_, got_) of block_: read from the file, not yet in the text.
    std::size_t at_ = 0;
    std::size_t got_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t shown_ = 0;
    std::uint64_t size_ = 0;
    bool afterCR_ = false;
    bool goesOn_ = false;
    bool ended_ = false;
};

// The text of the closing line of a viewer that stopped at its ceiling.
std::string FileGoesOnText(std::uint64_t shown, std::uint64_t size);

} // namespace gryndle
