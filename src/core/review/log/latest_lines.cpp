/*
 * Keeps one record for each name, the one that sorts first, in hash tables split into parts by the
 * top bits of the name's hash. New records wait in a pending batch, and Flush places them, so
 * whatever reads the parts or count_ flushes first. TakeIn merges another table part by part, and
 * MoveInto empties the table into a list. KeepFirstOfEachName does the same reduction on an array
 * without a table.
 */
#include "core/review/log/latest_lines.h"

#include "core/support/two_cores.h"

#include <algorithm>
#include <random>

namespace gryndle {

namespace {

// A power of two, and sizes only ever double, so that size - 1 works as the mask for slot numbers.
constexpr std::size_t FirstSlots = 64;

// One seed a run: a log's names cannot be made to meet in the table without it.
std::uint64_t RunSeed() {
    // Shared by all tables of the run: TakeIn merges parts of equal index, which is right only if
    // both tables hash a name alike.
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

} // namespace

TLatestLines::TLatestLines() : seed_(RunSeed()) {}

// Works in two passes so that the slots prefetched in the first are on their way into the cache
// when the second probes them.
void TLatestLines::Flush() {
    std::size_t partOf[Batch];
    std::size_t slotOf[Batch];
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        const std::uint64_t hash = pending_[i].NameHash(seed_);
        Part& part = parts_[static_cast<std::size_t>(hash >> (64 - PartBits))];
        // Room for a whole batch is asked for before the slot is computed, as all records may fall
        // into one part. The second pass must not grow a part, or the stored slot numbers would be
        // wrong.
        MakeRoom(part, Batch);
        partOf[i] = static_cast<std::size_t>(hash >> (64 - PartBits));
        slotOf[i] = static_cast<std::size_t>(hash) & (part.Slots.size() - 1);
        __builtin_prefetch(&part.Slots[slotOf[i]]);
    }
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        Part& part = parts_[partOf[i]];
        const std::size_t before = part.Count;
        Place(part, pending_[i], slotOf[i]);
        count_ += part.Count - before;
    }
    pendingCount_ = 0;
}

// Probes onward from slot, wrapping from the last to 0, until it meets the same name or a free
// slot. The part must have a free slot, or a new name would loop forever.
void TLatestLines::Place(Part& part, const TLogRecord& record, std::size_t slot) {
    const std::size_t mask = part.Slots.size() - 1;
    for (std::size_t i = slot;; i = (i + 1) & mask) {
        TLogRecord& kept = part.Slots[i];
        if (kept.IsFree()) {
            kept = record;
            ++part.Count;
            return;
        }
        if (kept.SameName(record)) {
            if (SortsBefore(record, kept))
                kept = record;
            return;
        }
    }
}

// At least doubles the part, then goes on until slots fit: an empty part asked for 100 gets 128.
// Every record is placed anew, because its slot depends on the mask.
void TLatestLines::Grow(Part& part, std::size_t slots) const {
    std::size_t size = std::max(FirstSlots, part.Slots.size() * 2);
    while (size < slots)
        size *= 2;
    TLogRecords old(size, TLogRecord::Free());
    old.swap(part.Slots);
    part.Count = 0;
    const std::size_t mask = part.Slots.size() - 1;
    for (const TLogRecord& record : old) {
        if (!record.IsFree())
            Place(part, record, static_cast<std::size_t>(record.NameHash(seed_)) & mask);
    }
}

void TLatestLines::Recount() {
    count_ = 0;
    for (const Part& part : parts_)
        count_ += part.Count;
}

void TLatestLines::TakeIn(TLatestLines& other) {
    Flush();
    other.Flush();
    // Leaves count_ alone, since two threads may run this at once; Recount sets both totals
    // afterwards.
    auto takePart = [&](std::size_t index) {
        Part& part = parts_[index];
        Part taken = std::move(other.parts_[index]);
        other.parts_[index] = Part();
        MakeRoom(part, taken.Count);
        const std::size_t mask = part.Slots.size() - 1;
        for (const TLogRecord& record : taken.Slots) {
            if (!record.IsFree())
                Place(part, record, static_cast<std::size_t>(record.NameHash(seed_)) & mask);
        }
    };
    // Parts hold names of their own, so two threads never share one.
    if (count_ + other.count_ >= (1 << 16) && HasTwoCores())
        ShareOnTwoCores(parts_.size(), [&](int, std::size_t index) { takePart(index); });
    else
        for (std::size_t index = 0; index < parts_.size(); ++index)
            takePart(index);
    Recount();
    other.Recount();
}

// Appends in slot order, which is no useful order, and gives up each part's memory once it is
// copied.
void TLatestLines::MoveInto(TLogRecords& into) {
    Flush();
    into.reserve(into.size() + count_);
    for (Part& part : parts_) {
        for (const TLogRecord& record : part.Slots) {
            if (!record.IsFree())
                into.push_back(record);
        }
        part = Part();
    }
    count_ = 0;
}

// Only neighbours are compared, so records of one name must already stand together, the wanted one
// first. Returns the new end; what lies beyond it is not to be used.
TLogRecord* KeepFirstOfEachName(TLogRecord* first, TLogRecord* last) {
    return std::unique(first, last, [](const TLogRecord& a, const TLogRecord& b) { return a.SameName(b); });
}

} // namespace gryndle
