#include "core/dialog_rules/viewer_blocks.h"

#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"

#include <algorithm>
#include <utility>

namespace gryndle {

namespace {

// What one block and one character cost the text box, in bytes: its block
// records and layout data, and the text itself in UTF-16.
constexpr std::uint64_t BlockBytes = 160;
constexpr std::uint64_t UnitBytes = 2;
// What the closing line and the text box's own bookkeeping may take.
constexpr std::uint64_t SpareBytes = 16u << 20;

} // namespace

TViewerBlocks::TViewerBlocks(std::size_t blockLength, std::size_t marksPerCharacter)
    : blockLength_(std::max<std::size_t>(blockLength, 2)), marksPerCharacter_(marksPerCharacter) {}

std::u16string TViewerBlocks::Prepare(std::u16string_view part) {
    std::u16string ready = std::move(held_);
    held_.clear();
    ready.reserve(ready.size() + part.size() + part.size() / blockLength_ + 1);
    for (std::size_t i = 0; i < part.size();) {
        std::size_t units = 0;
        const char32_t c = CharacterAt(part, i, units);
        std::u16string_view shown = part.substr(i, units);
        i += units;
        if (c == u'\n') {
            ready += u'\n';
            column_ = 0;
            marks_ = 0;
            ++blocks_;
            continue;
        }
        if (std::u16string_view symbol = VisibleSymbol(c, false); !symbol.empty())
            shown = symbol;
        const bool joins = JoinsPrevious(c);
        if (joins && ++marks_ > marksPerCharacter_) {
            if (marks_ > marksPerCharacter_ + 1)
                continue;
            shown = std::u16string_view(&CutMarkChar, 1);
        }
        if (!joins) {
            marks_ = 0;
            // Marks stay with their character, even past the block length.
            if (column_ + shown.size() > blockLength_) {
                ready += u'\n';
                column_ = 0;
                ++blocks_;
            }
        }
        ready += shown;
        column_ += shown.size();
    }
    // A part without a block end goes on the open block whole: holding it back
    // would keep the first text of a long line from showing.
    if (const std::size_t end = ready.rfind(u'\n'); end != std::u16string::npos) {
        held_.assign(ready, end + 1);
        ready.resize(end + 1);
    }
    units_ += ready.size();
    return ready;
}

std::u16string TViewerBlocks::TakeHeld() {
    units_ += held_.size();
    return std::exchange(held_, std::u16string());
}

std::uint64_t ViewerHeadroom(std::uint64_t units, std::uint64_t blocks, std::size_t partUnits) {
    const std::uint64_t held = units * UnitBytes + blocks * BlockBytes;
    return 2 * held + 8 * UnitBytes * partUnits + SpareBytes;
}

} // namespace gryndle
