#include "core/dialog_rules/viewer_text.h"

#include "core/platform/errors.h"

#include <algorithm>
#include <cstring>

namespace gryndle {

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

// Opens the file, or raises the viewer's error for it.
platform::InputFile OpenForViewer(const std::string& path) try {
    return platform::InputFile(path);
} catch (const EInOutError&) {
    throw EFOpenError(path);
}

} // namespace

TViewerText::TViewerText(const std::string& path, std::uint64_t ceiling, std::size_t partSize)
    : path_(path), file_(OpenForViewer(path)), ceiling_(ceiling),
      partSize_(std::max<std::size_t>(partSize, 1)), block_(partSize_, '\0') {}

bool TViewerText::NextPart(std::string& part) {
    part.clear();
    if (ended_)
        return false;
    try {
        while (part.empty()) {
            std::uint64_t room = ceiling_ - shown_;
            std::size_t got =
                room == 0 ? 0 : file_.Read(block_.data(), std::min<std::uint64_t>(room, partSize_));
            if (got == 0) {
                if (room == 0)
                    StopHere();
                ended_ = true;
                size_ = std::max(size_, shown_);
                return false;
            }
            shown_ += got;
            // Each CR becomes a LF, and a LF right after a CR goes with it.
            const char* from = block_.data();
            const char* end = from + got;
            if (afterCR_ && *from == LF)
                ++from;
            afterCR_ = false;
            while (from < end) {
                const char* cr =
                    static_cast<const char*>(std::memchr(from, CR, static_cast<std::size_t>(end - from)));
                if (cr == nullptr) {
                    part.append(from, end);
                    break;
                }
                part.append(from, cr);
                part += LF;
                from = cr + 1;
                if (from == end)
                    afterCR_ = true;
                else if (*from == LF)
                    ++from;
            }
        }
    } catch (const EInOutError&) {
        throw EFOpenError(path_);
    }
    return true;
}

void TViewerText::StopHere() {
    ended_ = true;
    try {
        size_ = file_.Size();
    } catch (const EInOutError&) {
        throw EFOpenError(path_);
    }
    goesOn_ = size_ > shown_;
}

std::string FileGoesOnText(std::uint64_t shown, std::uint64_t size) {
    return "The file goes on: its first " + std::to_string(shown) + " bytes are shown, of " +
           std::to_string(size) + " in all.";
}

} // namespace gryndle
