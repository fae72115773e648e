#pragma once
// Which names a stretch of the log may mention, in a few bits per name: a
// filter that answers "no" for certain and "maybe" otherwise, so that a name
// it says no to need never be looked for there.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gryndle {

class TNameFilter {
public:
    // Room for about `names` names at a few false "maybe"s in a hundred.
    explicit TNameFilter(std::size_t names = 0);

    // Takes in the name of this hash (a name hash of the index's seed).
    void Add(std::uint64_t hash) {
        std::uint32_t* block = &bits_[BlockStart(hash)];
        const auto key = static_cast<std::uint32_t>(hash);
        for (int i = 0; i < 8; ++i)
            block[i] |= std::uint32_t(1) << ((key * Salts[i]) >> 27);
    }
    // False when no name of this hash was taken in.
    bool MayHold(std::uint64_t hash) const {
        const std::uint32_t* block = &bits_[BlockStart(hash)];
        const auto key = static_cast<std::uint32_t>(hash);
        for (int i = 0; i < 8; ++i) {
            if ((block[i] & (std::uint32_t(1) << ((key * Salts[i]) >> 27))) == 0)
                return false;
        }
        return true;
    }
    // Takes in every name of other, a filter of the same size.
    void TakeIn(const TNameFilter& other);

    // Its bits, for the kept index; a filter made back from them answers the same.
    const std::vector<std::uint32_t>& Bits() const { return bits_; }
    static TNameFilter OfBits(std::vector<std::uint32_t> bits);

private:
    // Each name sets one bit in each of the eight words of one block of
    // 256 bits: one cache line holds a name's every bit.
    static constexpr std::uint32_t Salts[8] = {0x47b6137bU, 0x44974d91U, 0x8824ad5bU, 0xa2b7289dU,
                                               0x705495c7U, 0x2df1424bU, 0x9efc4947U, 0x5c6bfb31U};
    std::size_t BlockStart(std::uint64_t hash) const {
        const std::uint64_t blocks = bits_.size() / 8;
        return static_cast<std::size_t>(((hash >> 32) * blocks) >> 32) * 8;
    }
    std::vector<std::uint32_t> bits_; // a whole number of blocks, at least one
};

} // namespace gryndle
