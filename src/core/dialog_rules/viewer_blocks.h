#pragma once
// The viewer's text as its text box lays it out: the box starts a block at
// more characters than the line feed, lays out a long block or a long run of
// marks in time that grows with the square of its length, and needs memory
// that grows with its blocks. The parts of the decoded text are made ready
// here, one after the other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gryndle {

// The longest run of characters kept in one block: a longer line goes on in
// the next block. With word wrap on, the break barely shows.
inline constexpr std::size_t ViewerBlockLength = 16 * 1024;

class TViewerBlocks {
public:
    explicit TViewerBlocks(std::size_t blockLength = ViewerBlockLength, std::size_t marksPerCharacter = 8);

    // The part ready for the text box: the line feed is its only block end;
    // every other character the layout breaks at, and every control character
    // but the tab, shows as its symbol; a run of marks is cut as on a label;
    // a line feed is put wherever a line would grow beyond the block length.
    // What follows the last block end is held back for the next part, so that
    // the text box lays out no block twice: a block the next part went on in
    // would be laid out again whole.
    std::u16string Prepare(std::u16string_view part);
    // The text held back after the last part, which ends the text.
    std::u16string TakeHeld();

    // UTF-16 units of the last block, still open.
    std::size_t Column() const { return column_; }
    // Of all the parts given out: their units; of all prepared, the blocks they make.
    std::uint64_t Units() const { return units_; }
    std::uint64_t Blocks() const { return blocks_; }

private:
    std::size_t blockLength_;
    std::size_t marksPerCharacter_;
    std::size_t column_ = 0;
    std::size_t marks_ = 0;
    std::u16string held_;
    std::uint64_t units_ = 0;
    std::uint64_t blocks_ = 1;
};

// The memory to find free before a part of partUnits goes into a text box that
// holds units in blocks: room for each of its arrays to grow to twice their
// size at once, for the part several times over, and for the closing line.
std::uint64_t ViewerHeadroom(std::uint64_t units, std::uint64_t blocks, std::size_t partUnits);

} // namespace gryndle
