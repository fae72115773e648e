#include "core/review/quarantine/name_sort.h"

#include "core/review/quarantine/name_order.h"
#include "core/support/two_cores.h"

#include <algorithm>

namespace gryndle {

namespace {

using Key = TSortedNames::Key;

Key KeyOf(const std::string& name) {
    std::uint64_t prefix[2] = {};
    for (std::size_t b = 0; b < 16; ++b) {
        const unsigned byte = b < name.size() ? static_cast<unsigned char>(name[b]) : 0u;
        prefix[b / 8] = (prefix[b / 8] << 8) | byte;
    }
    return {prefix[0], prefix[1]};
}

// Whether the first name comes before the second, greatest first.
bool Before(const Key& a, const std::string& aName, const Key& b, const std::string& bName) {
    if (a.High != b.High)
        return a.High > b.High;
    if (a.Low != b.Low)
        return a.Low > b.Low;
    return CompareNamesDescending(aName, bName) < 0;
}

// Merges a[i..iEnd) and b[j..jEnd) into out from at on; a's name first where two are equal.
void MergeRange(TSortedNames& a, std::size_t i, std::size_t iEnd, TSortedNames& b, std::size_t j,
                std::size_t jEnd, TSortedNames& out, std::size_t at) {
    auto take = [&](TSortedNames& from, std::size_t& index) {
        out.Names[at] = std::move(from.Names[index]);
        if (!out.Keys.empty())
            out.Keys[at] = from.Keys[index];
        ++index;
        ++at;
    };
    while (i < iEnd && j < jEnd) {
        if (Before(b.Keys[j], b.Names[j], a.Keys[i], a.Names[i]))
            take(b, j);
        else
            take(a, i);
    }
    while (i < iEnd)
        take(a, i);
    while (j < jEnd)
        take(b, j);
}

// The two runs as one, their keys kept for merging on unless this is the last
// merge; with two cores, each merges one half of the result.
TSortedNames Merge(TSortedNames a, TSortedNames b, bool twoCores, bool last) {
    const std::size_t total = a.Names.size() + b.Names.size();
    TSortedNames merged;
    merged.Names.resize(total);
    if (!last)
        merged.Keys.resize(total);
    if (!twoCores || total < (1 << 16)) {
        MergeRange(a, 0, a.Names.size(), b, 0, b.Names.size(), merged, 0);
        return merged;
    }
    // The first half of the result takes a's first i and b's first half - i:
    // the least i whose next name of a goes before b's last one taken.
    const std::size_t half = total / 2;
    const std::size_t low = half > b.Names.size() ? half - b.Names.size() : 0;
    const std::size_t high = std::min(half, a.Names.size());
    std::size_t i = low;
    std::size_t end = high;
    while (i < end) {
        const std::size_t at = i + (end - i) / 2;
        const std::size_t j = half - at;
        if (at < a.Names.size() && j > 0 && !Before(b.Keys[j - 1], b.Names[j - 1], a.Keys[at], a.Names[at]))
            i = at + 1;
        else
            end = at;
    }
    const std::size_t j = half - i;
    OnTwoCores([&] { MergeRange(a, i, a.Names.size(), b, j, b.Names.size(), merged, half); },
               [&] { MergeRange(a, 0, i, b, 0, j, merged, 0); });
    return merged;
}

} // namespace

TSortedNames SortNames(std::vector<std::string> names) {
    struct Keyed {
        Key Of;
        std::uint32_t Index;
    };
    std::vector<Keyed> keys(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys[i] = {KeyOf(names[i]), static_cast<std::uint32_t>(i)};
    std::sort(keys.begin(), keys.end(), [&](const Keyed& a, const Keyed& b) {
        return Before(a.Of, names[a.Index], b.Of, names[b.Index]);
    });
    TSortedNames sorted;
    sorted.Names.reserve(names.size());
    sorted.Keys.reserve(names.size());
    for (const Keyed& key : keys) {
        sorted.Names.push_back(std::move(names[key.Index]));
        sorted.Keys.push_back(key.Of);
    }
    return sorted;
}

std::vector<std::string> MergeSortedNames(TSortedNames a, TSortedNames b) {
    return Merge(std::move(a), std::move(b), HasTwoCores(), true).Names;
}

void TNameMerger::Add(std::vector<std::string> block) {
    runs_.push_back(SortNames(std::move(block)));
    while (runs_.size() >= 2 && runs_.back().Names.size() >= runs_[runs_.size() - 2].Names.size()) {
        TSortedNames last = std::move(runs_.back());
        runs_.pop_back();
        runs_.back() = Merge(std::move(runs_.back()), std::move(last), false, false);
    }
}

std::vector<std::string> TNameMerger::Take() {
    if (runs_.empty())
        return {};
    const bool twoCores = HasTwoCores();
    while (runs_.size() >= 2) {
        TSortedNames last = std::move(runs_.back());
        runs_.pop_back();
        runs_.back() = Merge(std::move(runs_.back()), std::move(last), twoCores, runs_.size() == 1);
    }
    std::vector<std::string> names = std::move(runs_.front().Names);
    runs_.clear();
    return names;
}

} // namespace gryndle
