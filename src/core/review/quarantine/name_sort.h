#pragma once
// Sorting message names in the one order of the listing (name_order.h) by
// their first sixteen bytes as two numbers, whole names compared only where
// those are alike: a million names sort without chasing a million strings in
// memory. Blocks sorted as they come are merged into one list.

#include <cstdint>
#include <string>
#include <vector>

namespace gryndle {

// Names sorted greatest first, each with the key it sorted by.
struct TSortedNames {
    struct Key {
        std::uint64_t High = 0;
        std::uint64_t Low = 0;
    };
    std::vector<std::string> Names;
    std::vector<Key> Keys;
};

// The names sorted on this thread.
TSortedNames SortNames(std::vector<std::string> names);

// Two sorted lists as one, two cores merging where there are two.
std::vector<std::string> MergeSortedNames(TSortedNames a, TSortedNames b);

// Sorted blocks merged as they come, a block with the one before it once it is
// as long, so that most merging is done by the time the last block comes.
class TNameMerger {
public:
    // Sorts the block and merges what is due, on this thread.
    void Add(std::vector<std::string> block);
    // All blocks merged into one list, two cores merging each pair where there are two.
    std::vector<std::string> Take();

private:
    std::vector<TSortedNames> runs_; // each shorter than the one before
};

} // namespace gryndle
