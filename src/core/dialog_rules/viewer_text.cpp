/*
 * Reads a file block by block and hands it out as LF-separated text in bounded parts. NextPart
 * refills block_ only once at_ has reached got_, so one block can serve several parts when the
 * line limit cuts it. The count in shown_ is of file bytes consumed, not characters produced.
 * Reaching the file's end or a ceiling sets ended_, and from then on NextPart returns false.
 */
#include "core/dialog_rules/viewer_text.h"

#include "core/platform/errors.h"
#include "core/platform/text/line_ends.h"

#include <algorithm>

namespace gryndle {

namespace {

using platform::CR;
using platform::LF;

// Opens the file, or raises the viewer's error for it.
platform::TInputFile OpenForViewer(const std::string& path) try {
    return platform::TInputFile(path);
} catch (const EInOutError&) {
    throw EFOpenError(path);
}

} // namespace

// block_ takes its size from partSize_, so partSize_ must stay declared before it. The minimum of
// one line matters too: with zero, NextPart would loop without consuming anything.
TViewerText::TViewerText(const std::string& path, std::uint64_t ceiling, std::size_t partSize,
                         std::uint64_t lineCeiling, std::size_t partLines)
    : path_(path), file_(OpenForViewer(path)), ceiling_(ceiling),
      partSize_(std::max<std::size_t>(partSize, 1)), lineCeiling_(lineCeiling),
      partLines_(std::max<std::size_t>(partLines, 1)), block_(partSize_, '\0') {}

bool TViewerText::NextPart(std::string& part) {
    part.clear();
    if (ended_)
        return false;
    try {
        // A block can yield no text, when it holds just the LF of a CR LF cut in two; the loop
        // then reads on, so true always comes with a non-empty part.
        while (part.empty()) {
            if (lines_ >= lineCeiling_) {
                StopHere();
                return false;
            }
            if (at_ == got_) {
                std::uint64_t room = ceiling_ - shown_;
                at_ = 0;
                // Reading no more than the remaining room keeps shown_ from passing the ceiling.
                got_ = room == 0 ? 0 : file_.Read(block_.data(), std::min<std::uint64_t>(room, partSize_));
                if (got_ == 0) {
                    if (room == 0)
                        StopHere();
                    ended_ = true;
                    size_ = std::max(size_, shown_);
                    return false;
                }
            }
            // Each CR becomes a LF, and a LF right after a CR goes with it.
            const char* start = block_.data() + at_;
            const char* from = start;
            const char* end = block_.data() + got_;
            // At least one unread byte is certain here, so *from is within the block.
            if (afterCR_ && *from == LF)
                ++from;
            afterCR_ = false;
            for (std::size_t lines = 0; from < end && lines < partLines_ && lines_ < lineCeiling_; ++lines) {
                const char* lineEnd = std::find_if(from, end, [](char c) { return c == CR || c == LF; });
                part.append(from, lineEnd);
                from = lineEnd;
                if (lineEnd == end)
                    break;
                part += LF;
                ++lines_;
                ++from;
                if (*lineEnd == CR) {
                    // Whether a LF follows is known only after the next read, so the flag carries
                    // the question over.
                    if (from == end)
                        afterCR_ = true;
                    else if (*from == LF)
                        ++from;
                }
            }
            shown_ += static_cast<std::uint64_t>(from - start);
            at_ = static_cast<std::size_t>(from - block_.data());
        }
    } catch (const EInOutError&) {
        throw EFOpenError(path_);
    }
    return true;
}

void TViewerText::SetPartSize(std::size_t bytes, std::size_t lines) {
    // The buffer keeps its constructed size, so a larger request is cut to it; a longer read would
    // overrun it.
    partSize_ = std::clamp<std::size_t>(bytes, 1, block_.size());
    partLines_ = std::max<std::size_t>(lines, 1);
}

void TViewerText::StopHere() {
    ended_ = true;
    try {
        size_ = file_.Size();
    } catch (const EInOutError&) {
        throw EFOpenError(path_);
    }
    // A file exactly as long as the text shown does not count as going on.
    goesOn_ = size_ > shown_;
}

std::string FileGoesOnText(std::uint64_t shown, std::uint64_t size) {
    return "The file goes on: its first " + std::to_string(shown) + " bytes are shown, of " +
           std::to_string(size) + " in all.";
}

} // namespace gryndle
