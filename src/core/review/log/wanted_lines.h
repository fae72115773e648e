#pragma once
// The latest line of each name the quarantine holds, as a reading of the whole
// log finds them: the names are known before the log is read, so their table
// is made once at its size and never grows, and a line of any other name
// costs a few bits in the filter of its stretch of the log instead.

#include "core/review/log/log_record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gryndle {

// A seed for the name hashes of one reading, fresh each time: names cannot be
// chosen to meet in its tables and filters without it.
std::uint64_t FreshNameSeed();

// The names looked for, shared by the cores of one reading.
class TWantedNames {
public:
    // Room for `names` names under the seed of the reading's name hashes.
    TWantedNames(std::size_t names, std::uint64_t seed);
    // Takes in a name (any place); twice the same name counts once.
    void Add(const TLogRecord& name);
    std::uint64_t Seed() const { return seed_; }
    std::size_t Count() const { return count_; }

private:
    friend class TWantedLines;
    TLogRecords slots_;                // each name once, with no line yet; free slots all zero
    std::vector<std::uint64_t> mayBe_; // a bit of each name's hash: most other names stop here
    std::uint64_t seed_;
    std::size_t count_ = 0;
};

// One core's lines of the wanted names.
class TWantedLines {
public:
    // A table of its own: a copy of the names' slots.
    explicit TWantedLines(const TWantedNames& names);
    // The table that takes the names' slots themselves, leaving them none: the
    // last one a reading makes, so that the names are not held three times.
    static TWantedLines TakingSlotsOf(TWantedNames& names);

    // Forgets every line found, for a reading begun again.
    void ForgetLines();

    // Keeps the record when its name is wanted and the line is later than the
    // one kept; hands the hash of any other name to others.
    void Add(const TLogRecord& record, std::vector<std::uint64_t>& others) {
        const std::uint64_t hash = record.NameHash(names_->seed_);
        __builtin_prefetch(&names_->mayBe_[(hash >> 6) & bucketMask_]);
        pending_[pendingCount_] = record;
        hashes_[pendingCount_++] = hash;
        if (pendingCount_ == Batch)
            Look(others);
    }
    // Places every record that waits; what is not wanted goes to others.
    void Flush(std::vector<std::uint64_t>& others);
    // Takes in the lines other, a table of the same names, kept later.
    void TakeIn(const TWantedLines& other);
    // Appends the records of the names a line was found for, in no order.
    void MoveInto(TLogRecords& into);

private:
    TWantedLines(const TWantedNames& names, TLogRecords slots);
    // Records wait twice: for the first look, fetched as they came, and then,
    // when their name may be wanted, for their slots, fetched a batch ahead.
    static constexpr std::size_t Batch = 32;
    // Takes the first look at the waiting records.
    void Look(std::vector<std::uint64_t>& others);
    // Places the records whose slots were fetched.
    void Place(std::vector<std::uint64_t>& others);

    const TWantedNames* names_;
    TLogRecords slots_;
    std::size_t bucketMask_;
    TLogRecord pending_[Batch];
    std::uint64_t hashes_[Batch];
    std::size_t pendingCount_ = 0;
    TLogRecord fetched_[2 * Batch];
    std::uint64_t fetchedHashes_[2 * Batch];
    std::size_t fetchedCount_ = 0;
};

} // namespace gryndle
