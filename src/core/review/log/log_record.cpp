#include "core/review/log/log_record.h"

#include "core/review/log/name_packing.h"
#include "core/review/quarantine/name_order.h"
#include "core/support/two_cores.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gryndle {

namespace {

// The offset's top bits in the third word, the rest at the top of the fourth
// above the 34 bits of the length: logs up to 128 TiB.
constexpr int OffsetHighBits = 17;
constexpr int OffsetLowBits = 30;
constexpr std::uint64_t OffsetLimit = std::uint64_t(1) << (OffsetHighBits + OffsetLowBits);
constexpr int LengthBits = 34;

// The three key words of a name; false when it cannot be a Name.
bool PackName(std::string_view name, TNamePacking pack, std::uint64_t (&words)[3]) {
    if (name.size() > MaxNameLength)
        return false;
    char padded[32] = {};
    std::memcpy(padded, name.data(), name.size());
    return pack(padded, name.size(), words);
}

} // namespace

TLogRecord::TLogRecord(const std::uint64_t (&key)[3], std::uint64_t offset, std::uint64_t length) {
    words_[0] = key[0];
    words_[1] = key[1];
    words_[2] = (key[2] << OffsetHighBits) | (offset >> OffsetLowBits);
    words_[3] =
        ((offset & ((std::uint64_t(1) << OffsetLowBits) - 1)) << LengthBits) | std::min(length, LengthMask);
}

std::uint64_t TLogRecord::Offset() const {
    return ((words_[2] & ((1u << OffsetHighBits) - 1)) << OffsetLowBits) | (words_[3] >> LengthBits);
}

std::string TLogRecord::Name() const {
    char name[MaxNameLength];
    std::size_t at = MaxNameLength;
    std::uint64_t words[3] = {words_[0], words_[1], words_[2] >> OffsetHighBits};
    for (int w = 2; w >= 0; --w) {
        for (std::size_t i = 0; i < NameWordChars[w]; ++i) {
            name[--at] = NameCharOfDigit(words[w] % NameBase);
            words[w] /= NameBase;
        }
    }
    return std::string(name, std::find(name, name + MaxNameLength, '\0'));
}

int TLogRecord::CompareName(const TLogRecord& other) const {
    const std::uint64_t mine[3] = {words_[0], words_[1], words_[2] >> OffsetHighBits};
    const std::uint64_t theirs[3] = {other.words_[0], other.words_[1], other.words_[2] >> OffsetHighBits};
    for (int i = 0; i < 3; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

std::optional<TLogRecord> TLogRecord::Of(std::string_view name, std::uint64_t offset, std::uint64_t length) {
    std::uint64_t key[3];
    if (name.empty() || offset >= OffsetLimit || !PackName(name, PackFoldedName, key))
        return std::nullopt;
    return TLogRecord(key, offset, length);
}

std::optional<TLogRecord> TLogRecord::OfName(const char (&name)[32], std::size_t nameLength,
                                             std::uint64_t offset, std::uint64_t length) {
    std::uint64_t key[3];
    if (nameLength == 0 || offset >= OffsetLimit || !PackFoldedName(name, nameLength, key))
        return std::nullopt;
    return TLogRecord(key, offset, length);
}

std::optional<TLogRecord> TLogRecord::Probe(std::string_view upperName) {
    std::uint64_t key[3];
    if (upperName.empty() || !PackName(upperName, PackExactName, key))
        return std::nullopt;
    return TLogRecord(key, OffsetLimit - 1, LengthMask);
}

// The bits of the key (eight unless told) that follow what a set of records
// shares, the greatest first, so that bucket 0 holds the greatest records.
struct TRecordDigit {
    // Adds the bits in which record differs from reference.
    static void AddDiffer(std::uint64_t (&differ)[4], const TLogRecord& record, const TLogRecord& reference) {
        for (int w = 0; w < 4; ++w)
            differ[w] |= record.words_[w] ^ reference.words_[w];
    }
    explicit TRecordDigit(const std::uint64_t (&differ)[4], int bits = 8) : Bits(bits) {
        while (Word < 4 && differ[Word] == 0)
            ++Word;
        if (Word < 4)
            Top = 63 - std::countl_zero(differ[Word]);
    }
    bool AllAlike() const { return Word == 4; }
    std::size_t Buckets() const { return std::size_t(1) << Bits; }
    std::size_t operator()(const TLogRecord& record) const {
        std::uint64_t bits = record.words_[Word] << (63 - Top);
        if (Top < Bits - 1 && Word < 3)
            bits |= record.words_[Word + 1] >> (Top + 1);
        return Buckets() - 1 - static_cast<std::size_t>(bits >> (64 - Bits));
    }
    int Bits;
    int Word = 0;
    int Top = 0;
};

// A radix sort in place: the records are dealt into 256 buckets by the eight
// bits that follow what all of them share, then each bucket the same way, and
// small ones by comparison. However alike the names begin, each pass looks at
// bits that tell records apart, and no pass needs memory beside the records.
// The buckets of the first pass are shared out between two cores.
void SortRecords(TLogRecord* first, TLogRecord* last, int depth) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    constexpr std::size_t ByComparison = 128;
    if (count < ByComparison) {
        std::sort(first, last, TInRecordOrder());
        return;
    }
    std::uint64_t differ[4] = {};
    for (const TLogRecord* record = first; record != last; ++record)
        TRecordDigit::AddDiffer(differ, *record, *first);
    const TRecordDigit bucketOf(differ);
    if (bucketOf.AllAlike())
        return;
    // A set small enough for the cache is dealt out of place through a buffer
    // of this thread's: no chains of swaps, each record's bucket found once.
    constexpr std::size_t ThroughBuffer = 1 << 16;
    if (count <= ThroughBuffer) {
        thread_local TLogRecords buffer;
        thread_local std::vector<std::uint8_t> bucketOfRecord;
        buffer.resize(std::max(buffer.size(), count));
        bucketOfRecord.resize(std::max(bucketOfRecord.size(), count));
        std::size_t sizes[256] = {};
        for (std::size_t i = 0; i < count; ++i) {
            const auto bucket = static_cast<std::uint8_t>(bucketOf(first[i]));
            bucketOfRecord[i] = bucket;
            ++sizes[bucket];
        }
        std::size_t starts[257];
        starts[0] = 0;
        for (int b = 0; b < 256; ++b)
            starts[b + 1] = starts[b] + sizes[b];
        std::size_t next[256];
        std::copy(starts, starts + 256, next);
        for (std::size_t i = 0; i < count; ++i)
            buffer[next[bucketOfRecord[i]]++] = first[i];
        std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count), first);
        for (int b = 0; b < 256; ++b) {
            if (starts[b + 1] - starts[b] > 1)
                SortRecords(first + starts[b], first + starts[b + 1], depth + 1);
        }
        return;
    }
    std::size_t next[256] = {};
    for (const TLogRecord* record = first; record != last; ++record)
        ++next[bucketOf(*record)];
    std::size_t end[256];
    std::size_t start = 0;
    for (int b = 0; b < 256; ++b) {
        std::size_t size = next[b];
        next[b] = start;
        start += size;
        end[b] = start;
    }
    std::size_t bucketStart[256];
    std::copy(next, next + 256, bucketStart);
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
            TLogRecord moving = first[next[b]];
            for (std::size_t to = bucketOf(moving); to != b; to = bucketOf(moving))
                std::swap(moving, first[next[to]++]);
            first[next[b]++] = moving;
        }
    }
    constexpr std::size_t ShareFrom = 1 << 16;
    if (depth > 0 || count < ShareFrom || !HasTwoCores()) {
        for (std::size_t b = 0; b < 256; ++b)
            SortRecords(first + bucketStart[b], first + end[b], depth + 1);
        return;
    }
    ShareOnTwoCores(
        256, [&](int, std::size_t b) { SortRecords(first + bucketStart[b], first + end[b], depth + 1); });
}

} // namespace gryndle
