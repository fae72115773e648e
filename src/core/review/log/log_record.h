#pragma once
// One record of the log index, the name a log line mentions packed with the
// line's place, and the radix sort that orders a few hundred million of them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// One log line and the message name it mentions, in 32 bytes: the index holds
// no line text, so its memory follows the number of named lines, not the bytes
// of the log. The whole name (at most 30 capitals of 55 possible characters) is
// packed into numbers that compare in the names' byte order, so sorting never
// reads the lines however alike their names begin. Behind the name come the
// line's place in the log file and its length: among records of the same name,
// the later line sorts first.
struct TRecordDigit;

class TLogRecord {
public:
    // An unset record, to be assigned; it leaves its memory untouched.
    TLogRecord() = default;

    // The record of the line at offset, length bytes long, that mentions name
    // (in any letter case). None when name cannot be a Name (empty, longer
    // than 30, a byte no Name holds) or the offset lies beyond 128 TiB.
    static std::optional<TLogRecord> Of(std::string_view name, std::uint64_t offset, std::uint64_t length);
    // The same for a name of nameLength bytes zero after it, as a scan gives it.
    static std::optional<TLogRecord> OfName(const char (&name)[32], std::size_t nameLength,
                                            std::uint64_t offset, std::uint64_t length);
    // What a lookup of upperName (capitals only) searches for: the greatest
    // possible place puts it before every record of its name. None when
    // upperName cannot be a Name.
    static std::optional<TLogRecord> Probe(std::string_view upperName);

    // The message file name the line mentions, in capitals, at most 30 characters.
    std::string Name() const;

    // Byte order of the two names: below 0 when this one is smaller, 0 when equal.
    int CompareName(const TLogRecord& other) const;

    // Where the line starts in the log, and its length without the line end.
    std::uint64_t Offset() const;
    std::uint64_t Length() const { return words_[3] & LengthMask; }

    // Descending order of the name, then of the place in the file.
    friend bool SortsBefore(const TLogRecord& a, const TLogRecord& b);

    // A hash of the name alone, for a table keyed by name.
    // The hash of the name under a seed. The names are outsiders' to choose:
    // each word is mixed in after the seed, so that names made to meet in one
    // slot under one seed spread under another.
    std::uint64_t NameHash(std::uint64_t seed) const {
        auto mix = [](std::uint64_t x) {
            x = (x ^ (x >> 33)) * 0xFF51AFD7ED558CCDu;
            x = (x ^ (x >> 33)) * 0xC4CEB9FE1A85EC53u;
            return x ^ (x >> 33);
        };
        return mix(mix(mix(words_[0] ^ seed) ^ words_[1]) ^ (words_[2] >> 17));
    }
    // Whether the two records name the same message.
    bool SameName(const TLogRecord& other) const {
        return words_[0] == other.words_[0] && words_[1] == other.words_[1] &&
               (words_[2] >> 17) == (other.words_[2] >> 17);
    }
    // The record of the name alone, placed at the log's start with no bytes:
    // no named line is, so a table marks a name no line was found for with it,
    // and every line of the name sorts before it.
    TLogRecord NameOnly() const {
        TLogRecord record = *this;
        record.words_[2] &= ~((std::uint64_t(1) << 17) - 1);
        record.words_[3] = 0;
        return record;
    }
    // Whether the record is the all-zero one a table marks a free slot with:
    // no record of a name is, since a name's first character counts at least 1.
    bool IsFree() const { return words_[0] == 0; }
    static TLogRecord Free() {
        TLogRecord record;
        std::fill(record.words_, record.words_ + 4, 0);
        return record;
    }

private:
    friend class TLogIndex;
    friend struct TRecordDigit;
    TLogRecord(const std::uint64_t (&key)[3], std::uint64_t offset, std::uint64_t length);

    // A longer line keeps this length: its end is looked for when it is read back.
    static constexpr std::uint64_t LengthMask = (std::uint64_t(1) << 34) - 1;

    // Characters 1 to 11, 12 to 22, 23 to 30 of the name, each a number in base
    // 56 (0 past the end); the last also holds the top of the offset, the
    // fourth word its rest and the line's length.
    std::uint64_t words_[4];
};

inline bool SortsBefore(const TLogRecord& a, const TLogRecord& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.words_[i] != b.words_[i])
            return a.words_[i] > b.words_[i];
    }
    return false;
}

// The order of SortsBefore as an object, so that the sorts and searches inline it.
struct TInRecordOrder {
    bool operator()(const TLogRecord& a, const TLogRecord& b) const { return SortsBefore(a, b); }
};

// Leaves the elements a resize adds unset: the index's array is sized before
// its records are dealt into it, and memory not yet written costs nothing.
template <class T> struct UnsetAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Args> void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
using TLogRecords = std::vector<TLogRecord, UnsetAllocator<TLogRecord>>;

// Puts the records in the order of SortsBefore.
void SortRecords(TLogRecord* first, TLogRecord* last, int depth = 0);

} // namespace gryndle
