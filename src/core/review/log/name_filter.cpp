#include "core/review/log/name_filter.h"

#include <algorithm>
#include <stdexcept>

namespace gryndle {

namespace {

// Twelve bits a name, eight of them set: well under one false "maybe" in a hundred.
constexpr std::size_t BitsPerName = 12;

} // namespace

TNameFilter::TNameFilter(std::size_t names)
    : bits_(std::max<std::size_t>(1, (names * BitsPerName + 255) / 256) * 8, 0) {}

void TNameFilter::TakeIn(const TNameFilter& other) {
    if (other.bits_.size() != bits_.size())
        throw std::invalid_argument("filters of two sizes");
    for (std::size_t i = 0; i < bits_.size(); ++i)
        bits_[i] |= other.bits_[i];
}

TNameFilter TNameFilter::OfBits(std::vector<std::uint32_t> bits) {
    if (bits.empty() || bits.size() % 8 != 0)
        throw std::invalid_argument("not a whole number of blocks");
    TNameFilter filter;
    filter.bits_ = std::move(bits);
    return filter;
}

} // namespace gryndle
