#include "core/review/log/wanted_lines.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace gryndle {

namespace {

std::size_t PowerOfTwoAtLeast(std::size_t count) {
    std::size_t size = 64;
    while (size < count)
        size *= 2;
    return size;
}

} // namespace

std::uint64_t FreshNameSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

TWantedNames::TWantedNames(std::size_t names, std::uint64_t seed) : seed_(seed) {
    // At most half the slots taken, so that a probe ends soon; sixteen bits a
    // name in the first look, which most other names stop at.
    slots_.assign(PowerOfTwoAtLeast(2 * names), TLogRecord::Free());
    mayBe_.assign(PowerOfTwoAtLeast(names / 4 + 1), 0);
}

void TWantedNames::Add(const TLogRecord& name) {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t hash = name.NameHash(seed_);
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        if (slots_[i].IsFree()) {
            // A table that would be more than half full is made no fuller: the
            // names it was made for are all in.
            if (2 * (count_ + 1) > slots_.size())
                throw std::length_error("more wanted names than room was made for");
            slots_[i] = name.NameOnly();
            ++count_;
            break;
        }
        if (slots_[i].SameName(name))
            break;
    }
    mayBe_[(hash >> 6) & (mayBe_.size() - 1)] |= std::uint64_t(1) << (hash & 63);
}

TWantedLines::TWantedLines(const TWantedNames& names, TLogRecords slots)
    : names_(&names), slots_(std::move(slots)), bucketMask_(names.mayBe_.size() - 1) {}

TWantedLines::TWantedLines(const TWantedNames& names) : TWantedLines(names, names.slots_) {}

TWantedLines TWantedLines::TakingSlotsOf(TWantedNames& names) {
    TLogRecords slots = std::move(names.slots_);
    names.slots_ = TLogRecords();
    return TWantedLines(names, std::move(slots));
}

void TWantedLines::ForgetLines() {
    pendingCount_ = 0;
    fetchedCount_ = 0;
    for (TLogRecord& slot : slots_) {
        if (!slot.IsFree())
            slot = slot.NameOnly();
    }
}

void TWantedLines::Flush(std::vector<std::uint64_t>& others) {
    Look(others);
    Place(others);
}

void TWantedLines::Look(std::vector<std::uint64_t>& others) {
    // A table of millions of slots is mostly out of the cache: the slots of
    // the names that may be wanted are fetched a batch before they are placed.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        const std::uint64_t hash = hashes_[i];
        if (((names_->mayBe_[(hash >> 6) & bucketMask_] >> (hash & 63)) & 1) == 0) {
            others.push_back(hash);
            continue;
        }
        __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & mask]);
        fetched_[fetchedCount_] = pending_[i];
        fetchedHashes_[fetchedCount_++] = hash;
    }
    pendingCount_ = 0;
    if (fetchedCount_ >= Batch)
        Place(others);
}

void TWantedLines::Place(std::vector<std::uint64_t>& others) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < fetchedCount_; ++i) {
        const TLogRecord& record = fetched_[i];
        for (std::size_t slot = static_cast<std::size_t>(fetchedHashes_[i]) & mask;;
             slot = (slot + 1) & mask) {
            TLogRecord& kept = slots_[slot];
            if (kept.IsFree()) {
                others.push_back(fetchedHashes_[i]);
                break;
            }
            if (kept.SameName(record)) {
                if (SortsBefore(record, kept))
                    kept = record;
                break;
            }
        }
    }
    fetchedCount_ = 0;
}

void TWantedLines::TakeIn(const TWantedLines& other) {
    // Both tables hold the same names in the same slots.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (SortsBefore(other.slots_[i], slots_[i]))
            slots_[i] = other.slots_[i];
    }
}

void TWantedLines::MoveInto(TLogRecords& into) {
    for (const TLogRecord& record : slots_) {
        if (!record.IsFree() && record.Length() != 0)
            into.push_back(record);
    }
    slots_ = TLogRecords();
}

} // namespace gryndle
