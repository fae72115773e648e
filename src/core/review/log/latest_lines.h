#pragma once
// The latest line of each message name a scan finds: a table keyed by name,
// so that a log naming a message on many lines costs one record for it, and
// only those records are ever sorted.

#include "core/review/log/log_record.h"

#include <array>
#include <cstddef>

namespace gryndle {

class TLatestLines {
public:
    TLatestLines();

    // Keeps record unless a record of its name that sorts before it (a later
    // line) is kept; it replaces one that sorts after it.
    void Add(const TLogRecord& record) {
        pending_[pendingCount_++] = record;
        if (pendingCount_ == Batch)
            Flush();
    }
    // The records kept, at most.
    std::size_t Count() const { return count_ + pendingCount_; }
    // Takes in the records of other, a table of this run, and empties it: two
    // cores' tables make one that holds each name once, before any sort. Part
    // by part, so that each part's slots stay in the cache while they are
    // placed, and on two cores.
    void TakeIn(TLatestLines& other);
    // Appends the kept records to into, in no order, and empties the table,
    // giving back its memory part by part as they are taken.
    void MoveInto(TLogRecords& into);

private:
    // A table of millions of slots is mostly out of the cache: the slots of a
    // batch of records are fetched together, each access waiting for none of
    // the others.
    static constexpr std::size_t Batch = 32;
    // The table is split by the top bits of the name's hash into parts that
    // grow one at a time: growing never holds two copies of the whole table.
    static constexpr int PartBits = 8;
    struct Part {
        TLogRecords Slots; // all-zero where free; a power of two of them
        std::size_t Count = 0;
    };
    void Flush();
    // Places the record in the part, its probe starting at slot, counting it
    // in the part's Count when it takes a free slot.
    static void Place(Part& part, const TLogRecord& record, std::size_t slot);
    // Doubles the part's slots until there are at least slots of them.
    void Grow(Part& part, std::size_t slots) const;
    // Makes room in the part for more records: at most half the slots are
    // taken, so a probe ends soon (and always ends), however many come at once.
    void MakeRoom(Part& part, std::size_t more) const {
        if (2 * (part.Count + more) > part.Slots.size())
            Grow(part, 2 * (part.Count + more));
    }
    void Recount();

    std::array<Part, std::size_t(1) << PartBits> parts_;
    std::size_t count_ = 0; // of all parts
    TLogRecord pending_[Batch];
    std::size_t pendingCount_ = 0;
    std::uint64_t seed_;
};

// Keeps only the first record of each run of records of one name: in the
// order of SortsBefore, the latest line that names it. Returns the new end.
TLogRecord* KeepFirstOfEachName(TLogRecord* first, TLogRecord* last);

} // namespace gryndle
