#include "core/review/log_index.h"

#include "core/platform/text/byte_scan.h"
#include "core/platform/errors.h"
#include "core/review/log_scan.h"
#include "core/review/name_order.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"
#include "core/support/two_cores.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace gryndle {

namespace {

// Checksummed at the start of the file and before the end of the last load.
constexpr std::size_t SumWindow = 4096;

// Upper-case name characters, the only ones a Name holds, numbered 1 to 55 in
// byte order; 0 stands for "past the end", below every character.
constexpr int Base = 56;
struct NameDigits {
    std::uint8_t folded[256] = {}; // any letter case, as read from a line
    std::uint8_t exact[256] = {};  // capitals only, as given to a lookup
    char byte[Base] = {};
    constexpr NameDigits() {
        int digit = 0;
        for (int c = 0; c < 256; ++c) {
            if (IsNameChar(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'z')) {
                exact[c] = static_cast<std::uint8_t>(++digit);
                byte[digit] = static_cast<char>(c);
            }
        }
        for (int c = 0; c < 256; ++c)
            folded[c] = c >= 'a' && c <= 'z' ? exact[c - 32] : exact[c];
    }
};
constexpr NameDigits Digits;

// Characters per word of the key: 56^11 and 56^8 (times 2^17) fit 64 bits.
constexpr std::size_t WordChars[3] = {11, 11, 8};
// The offset's top bits in the third word, the rest at the top of the fourth
// above the 34 bits of the length: logs up to 128 TiB.
constexpr int OffsetHighBits = 17;
constexpr int OffsetLowBits = 30;
constexpr std::uint64_t OffsetLimit = std::uint64_t(1) << (OffsetHighBits + OffsetLowBits);
constexpr int LengthBits = 34;

// The three key words of a name; false when it cannot be a Name.
bool PackName(std::string_view name, const std::uint8_t* digitOf, std::uint64_t (&words)[3]) {
    if (name.size() > MaxNameLength)
        return false;
    // Characters past the end count 0: only the name's own are multiplied in,
    // each word a sum of independent products rather than one long chain.
    constexpr auto powers = [] {
        std::array<std::uint64_t, 11> p{};
        p[10] = 1;
        for (int i = 9; i >= 0; --i)
            p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i) + 1] * Base;
        return p;
    }();
    std::uint8_t missing = 0;
    std::size_t at = 0;
    for (int w = 0; w < 3; ++w) {
        const std::size_t count = WordChars[w];
        const std::size_t used = std::min(count, name.size() - std::min(name.size(), at));
        const std::uint64_t* power = powers.data() + (11 - count);
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < used; ++i) {
            const std::uint8_t digit = digitOf[static_cast<unsigned char>(name[at + i])];
            missing |= digit == 0 ? 1 : 0;
            word += digit * power[i];
        }
        words[w] = word;
        at += count;
    }
    return missing == 0;
}

// The sort's order as an object, so that the sorts inline it.
struct InOrder {
    bool operator()(const TLogRecord& a, const TLogRecord& b) const { return SortsBefore(a, b); }
};

// The checksum of the bytes from..to; none when the source no longer holds them all.
std::optional<std::uint64_t> Checksum(const TReadAt& readAt, std::uint64_t from, std::uint64_t to) {
    char bytes[SumWindow];
    std::uint64_t sum = 14695981039346656037u; // FNV-1a
    while (from < to) {
        std::size_t got = readAt(from, bytes, std::min<std::uint64_t>(to - from, sizeof bytes));
        if (got == 0)
            return std::nullopt;
        for (std::size_t i = 0; i < got; ++i)
            sum = (sum ^ static_cast<unsigned char>(bytes[i])) * 1099511628211u;
        from += got;
    }
    return sum;
}

// The offset of the first CR, LF or Ctrl-Z at or after from, or end.
std::uint64_t LineEndFrom(const TReadAt& readAt, std::uint64_t from, std::uint64_t end) {
    std::vector<char> bytes(64 * 1024);
    while (from < end) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), end - from));
        const std::size_t got = readAt(from, bytes.data(), size);
        if (got == 0)
            return end;
        const char* stop = platform::FindFirstOf3(bytes.data(), bytes.data() + got, '\n', '\r', '\x1a');
        if (stop != bytes.data() + got)
            return from + static_cast<std::uint64_t>(stop - bytes.data());
        from += got;
    }
    return end;
}

// Records gathered in pieces of 32 MiB: no piece is ever copied to grow, and
// each is given back to the system once its records are dealt into the index
// (the C library maps a block this big on its own and unmaps it when freed;
// smaller ones it may keep, and the index would then hold its records twice).
// Untouched room costs address space only.
class RecordPieces {
public:
    void Add(const TLogRecord& record) {
        if (pieces_.empty() || pieces_.back().size() == pieces_.back().capacity()) {
            pieces_.emplace_back();
            pieces_.back().reserve(PieceSize);
        }
        pieces_.back().push_back(record);
        ++count_;
    }
    std::size_t Count() const { return count_; }
    const TLogRecord* First() const { return count_ > 0 ? &pieces_.front().front() : nullptr; }
    const TLogRecord* Last() const { return count_ > 0 ? &pieces_.back().back() : nullptr; }
    template <class Visit> void ForEach(Visit visit) const {
        for (const std::vector<TLogRecord>& piece : pieces_) {
            for (const TLogRecord& record : piece)
                visit(record);
        }
    }
    // Hands each record to take, giving back each piece once it is taken.
    template <class Take> void Drain(Take take) {
        for (std::vector<TLogRecord>& piece : pieces_) {
            for (const TLogRecord& record : piece)
                take(record);
            piece = std::vector<TLogRecord>();
        }
        pieces_.clear();
        count_ = 0;
    }
    void MoveInto(TLogRecords& into) {
        Drain([&into](const TLogRecord& record) { into.push_back(record); });
    }

private:
    std::vector<std::vector<TLogRecord>> pieces_;
    static constexpr std::size_t PieceSize = std::size_t(1) << 20;
    std::size_t count_ = 0;
};

} // namespace

// A radix sort in place: the records are dealt into 256 buckets by the eight
// bits that follow what all of them share, then each bucket the same way, and
// small ones by comparison. However alike the names begin, each pass looks at
// bits that tell records apart, and no pass needs memory beside the records.
// The buckets of the first pass are shared out between two cores.
// The bits of the key (eight unless told) that follow what a set of records
// shares, the greatest first, so that bucket 0 holds the greatest records.
struct RecordDigit {
    // Adds the bits in which record differs from reference.
    static void AddDiffer(std::uint64_t (&differ)[4], const TLogRecord& record, const TLogRecord& reference) {
        for (int w = 0; w < 4; ++w)
            differ[w] |= record.words_[w] ^ reference.words_[w];
    }
    explicit RecordDigit(const std::uint64_t (&differ)[4], int bits = 8) : Bits(bits) {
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

void SortRecords(TLogRecord* first, TLogRecord* last, int depth) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    constexpr std::size_t ByComparison = 128;
    if (count < ByComparison) {
        std::sort(first, last, InOrder());
        return;
    }
    std::uint64_t differ[4] = {};
    for (const TLogRecord* record = first; record != last; ++record)
        RecordDigit::AddDiffer(differ, *record, *first);
    const RecordDigit bucketOf(differ);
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
    auto sortBuckets = [&](unsigned from, unsigned to) {
        for (unsigned b = from; b < to; ++b)
            SortRecords(first + bucketStart[b], first + end[b], depth + 1);
    };
    constexpr std::size_t ShareFrom = 1 << 16;
    if (depth > 0 || count < ShareFrom || !HasTwoCores()) {
        sortBuckets(0, 256);
        return;
    }
    unsigned half = 0;
    while (half < 256 && end[half] < count / 2)
        ++half;
    OnTwoCores([&] { sortBuckets(0, half); }, [&] { sortBuckets(half, 256); });
}

namespace {

// Puts the records of the parts into records, sorted. Each goes straight from
// its piece into its bucket of the first digit in which the records differ,
// each part on its own core, so no sort pass moves them around the whole
// array; then the two cores sort the buckets, each small enough for the cache.
void DealSorted(TLogRecords& records, const std::vector<RecordPieces*>& parts) {
    std::size_t count = 0;
    const TLogRecord* reference = nullptr;
    for (const RecordPieces* part : parts) {
        count += part->Count();
        if (reference == nullptr)
            reference = part->First();
    }
    records.clear();
    // Room for the lines a refresh appends without moving every record.
    records.reserve(count + count / 32 + 1024);
    if (count == 0)
        return;
    const bool share = count >= (1 << 16) && HasTwoCores();
    auto eachPart = [&](auto work) {
        if (share && parts.size() == 2) {
            OnTwoCores([&] { work(1); }, [&] { work(0); });
        } else {
            for (std::size_t p = 0; p < parts.size(); ++p)
                work(p);
        }
    };
    std::vector<std::array<std::uint64_t, 4>> differs(parts.size());
    eachPart([&](std::size_t p) {
        std::uint64_t differ[4] = {};
        parts[p]->ForEach(
            [&](const TLogRecord& record) { RecordDigit::AddDiffer(differ, record, *reference); });
        std::copy(differ, differ + 4, differs[p].begin());
    });
    std::uint64_t differ[4] = {};
    for (const auto& part : differs) {
        for (int w = 0; w < 4; ++w)
            differ[w] |= part[static_cast<std::size_t>(w)];
    }
    // Enough buckets that each holds some thousands of records, which the
    // sort then reorders within the processor's cache. The values of a digit
    // are as unevenly spread as the characters of the names (a few letters
    // and digits of the many a name may hold): sixteen bits are counted, and
    // neighbouring values joined into buckets of about the same size, so that
    // no bucket holds a crowd to be dealt again and again.
    const bool big = count >= (1 << 20);
    const RecordDigit digitOf(differ, big ? 16 : 8);
    if (digitOf.AllAlike()) {
        for (RecordPieces* part : parts)
            part->MoveInto(records);
        return;
    }
    const std::size_t values = digitOf.Buckets();
    std::vector<std::vector<std::size_t>> counted(parts.size(), std::vector<std::size_t>(values));
    eachPart([&](std::size_t p) {
        parts[p]->ForEach([&](const TLogRecord& record) { ++counted[p][digitOf(record)]; });
    });
    const std::size_t bucketSize = count / (big ? 4096 : 256) + 1;
    std::vector<std::uint32_t> bucketOfValue(values);
    std::size_t buckets = 0;
    std::size_t inBucket = 0;
    for (std::size_t value = 0; value < values; ++value) {
        std::size_t size = 0;
        for (const auto& part : counted)
            size += part[value];
        if (buckets == 0 || (inBucket > 0 && inBucket + size > bucketSize)) {
            ++buckets;
            inBucket = 0;
        }
        bucketOfValue[value] = static_cast<std::uint32_t>(buckets - 1);
        inBucket += size;
    }
    auto bucketOf = [&](const TLogRecord& record) { return bucketOfValue[digitOf(record)]; };
    std::vector<std::vector<std::size_t>> next(parts.size(), std::vector<std::size_t>(buckets));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        for (std::size_t value = 0; value < values; ++value)
            next[p][bucketOfValue[value]] += counted[p][value];
    }
    std::vector<std::size_t> bucketStart(buckets + 1);
    std::size_t start = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        bucketStart[b] = start;
        for (auto& part : next) {
            const std::size_t size = part[b];
            part[b] = start;
            start += size;
        }
    }
    bucketStart[buckets] = start;
    records.resize(count);
    TLogRecord* dealt = records.data();
    eachPart([&](std::size_t p) {
        parts[p]->Drain([&](const TLogRecord& record) { dealt[next[p][bucketOf(record)]++] = record; });
    });
    auto sortBuckets = [&](std::size_t from, std::size_t to) {
        for (std::size_t b = from; b < to; ++b)
            SortRecords(dealt + bucketStart[b], dealt + bucketStart[b + 1], 1);
    };
    if (!share) {
        sortBuckets(0, buckets);
        return;
    }
    std::size_t half = 0;
    while (half < buckets && bucketStart[half + 1] < count / 2)
        ++half;
    OnTwoCores([&] { sortBuckets(0, half); }, [&] { sortBuckets(half, buckets); });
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
        for (std::size_t i = 0; i < WordChars[w]; ++i) {
            name[--at] = Digits.byte[words[w] % Base];
            words[w] /= Base;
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

// The source of one load or read-back: the log file, or text in memory.
struct TLogIndex::Reading {
    std::string Path; // empty for text
    std::optional<platform::InputFile> File;
    std::string_view Text;

    explicit Reading(const std::string& path) : Path(path), File(std::in_place, path) {}
    explicit Reading(std::string_view text) : Text(text) {}

    platform::FileIdentity Identity() { return File ? File->Identity() : platform::FileIdentity{}; }
    std::uint64_t Size() const { return File ? File->Size() : Text.size(); }
    TReadAt ReadAt() {
        if (File) {
            return [file = &*File](std::uint64_t offset, char* buffer, std::size_t size) {
                std::size_t got = 0;
                while (got < size) {
                    std::size_t more = file->ReadAt(offset + got, buffer + got, size - got);
                    if (more == 0)
                        break;
                    got += more;
                }
                return got;
            };
        }
        return [text = Text](std::uint64_t offset, char* buffer, std::size_t size) -> std::size_t {
            if (offset >= text.size())
                return 0;
            std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, text.size() - offset));
            std::memcpy(buffer, text.data() + offset, got);
            return got;
        };
    }
};

// What a scan of the source from some line on found.
struct TLogIndex::Scanned {
    RecordPieces Records;
    std::uint64_t ReadUpTo = 0;
    std::uint64_t LastLineStart = 0;
    std::optional<std::uint64_t> CtrlZAt;
    std::optional<TLogRecord> LastRecord;
    std::uint64_t LastRecordOffset = 0;

    // Scans the lines that start from from on and before stop.
    void Scan(const TReadAt& readAt, std::uint64_t from, std::uint64_t stop) {
        TLogScanner scanner(readAt, from, stop);
        TNamedLine line;
        std::uint64_t key[3];
        while (scanner.Next(line)) {
            // A name that cannot be packed comes only from a file cut short while it was read.
            if (line.NameLength == 0 || line.Offset >= OffsetLimit ||
                !PackName(std::string_view(line.Name, line.NameLength), Digits.folded, key))
                continue;
            Records.Add(TLogRecord(key, line.Offset, line.Length));
        }
        if (const TLogRecord* last = Records.Last()) {
            LastRecord = *last;
            LastRecordOffset = last->Offset();
        }
        ReadUpTo = scanner.ReadUpTo();
        LastLineStart = scanner.LastLineStart();
        CtrlZAt = scanner.CtrlZAt();
    }
};

std::optional<TLogLine> TLogIndex::ReadLine(const TLogRecord& record, std::size_t keep) const {
    // A log gone since is no longer the one loaded; a load finds it missing.
    if (!source_ || (!path_.empty() && !PlainFileExists(path_)))
        return std::nullopt;
    std::optional<Reading> reading;
    if (path_.empty())
        reading.emplace(std::string_view(text_));
    else
        reading.emplace(path_);
    if (!Unchanged(*reading))
        return std::nullopt;
    const TReadAt readAt = reading->ReadAt();
    const std::uint64_t end = source_->End;
    const std::uint64_t offset = record.Offset();
    std::uint64_t length = record.Length();
    if (length == TLogRecord::LengthMask)
        length = LineEndFrom(readAt, offset + length, end) - offset;
    if (offset + length > end)
        return std::nullopt;
    // The line must still stand between two line ends where it was found.
    char before = '\n';
    if (offset > 0 && readAt(offset - 1, &before, 1) != 1)
        return std::nullopt;
    char after = '\n';
    if (offset + length < end && readAt(offset + length, &after, 1) != 1)
        return std::nullopt;
    if ((before != '\n' && before != '\r') || (after != '\n' && after != '\r' && after != '\x1a'))
        return std::nullopt;
    // And still name the message it was indexed for: another line of the same
    // length written in its place passes every check above.
    if (NameOfLineAt(readAt, offset, length) != record.Name())
        return std::nullopt;
    TLogLine line;
    line.Start.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, keep)));
    // A line end written into the line since would show the next line as part of it.
    if (readAt(offset, line.Start.data(), line.Start.size()) != line.Start.size() ||
        line.Start.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    line.RestBytes = length - line.Start.size();
    return line;
}

std::optional<TLogLine> TLogIndex::FindLine(std::string_view upperName, std::size_t keep) {
    const TLogRecord* record = FindRecord(upperName);
    if (record == nullptr)
        return std::nullopt;
    if (std::optional<TLogLine> line = ReadLine(*record, keep))
        return line;
    if (path_.empty())
        return std::nullopt;
    // Read whole: what changed may lie where going on from the last load would not look.
    source_.reset();
    Load(std::string(path_));
    record = FindRecord(upperName);
    return record != nullptr ? ReadLine(*record, keep) : std::nullopt;
}

bool TLogIndex::Unchanged(Reading& reading) const {
    const Source& last = *source_;
    if (reading.Size() < last.End || reading.Identity() != last.Identity)
        return false;
    const TReadAt readAt = reading.ReadAt();
    const std::uint64_t window = std::min<std::uint64_t>(last.End, SumWindow);
    return Checksum(readAt, 0, window) == last.HeadSum &&
           Checksum(readAt, last.End - window, last.End) == last.TailSum;
}

void TLogIndex::Add(std::string_view name, std::uint64_t offset, std::uint64_t length) {
    std::uint64_t key[3];
    if (name.empty() || offset >= OffsetLimit || !PackName(name, Digits.folded, key))
        throw std::invalid_argument("no message name");
    records_.push_back(TLogRecord(key, offset, length));
    sorted_ = false;
}

void TLogIndex::Clear() {
    records_ = TLogRecords();
    text_ = std::string();
    path_.clear();
    sorted_ = true;
    source_.reset();
}

std::size_t TLogIndex::HeldBytes() const {
    return records_.capacity() * sizeof(TLogRecord) + text_.size();
}

void TLogIndex::Sort() {
    if (sorted_)
        return;
    SortRecords(records_.data(), records_.data() + records_.size());
    sorted_ = true;
}

const TLogRecord* TLogIndex::FindRecord(std::string_view upperName) const {
    // A text that is no Name (too long, a byte no Name holds) equals no record.
    std::uint64_t key[3];
    if (upperName.empty() || !PackName(upperName, Digits.exact, key))
        return nullptr;
    const TLogRecord probe(key, OffsetLimit - 1, TLogRecord::LengthMask);
    if (sorted_) {
        // The greatest possible place puts the probe before every record of its name.
        auto found = std::lower_bound(records_.begin(), records_.end(), probe, InOrder());
        return found != records_.end() && found->CompareName(probe) == 0 ? &*found : nullptr;
    }
    for (const TLogRecord& record : records_) {
        int order = record.CompareName(probe);
        if (order == 0)
            return &record;
        if (order < 0)
            return nullptr;
    }
    return nullptr;
}

void TLogIndex::Load(const std::string& logFile) {
    if (!PlainFileExists(logFile)) {
        Clear();
        return;
    }
    try {
        Reading reading(logFile);
        LoadFrom(reading, reading.Size());
    } catch (...) {
        Clear();
        throw;
    }
}

bool TLogIndex::GoesOnFrom(const std::string& logFile) const {
    if (!source_ || !PlainFileExists(logFile))
        return false;
    try {
        Reading reading(logFile);
        return Continues(reading, reading.Size());
    } catch (const EInOutError&) {
        return false;
    }
}

void TLogIndex::LoadText(std::string_view text) {
    std::string copy(text);
    Reading reading{std::string_view(copy)};
    LoadFrom(reading, copy.size());
    text_ = std::move(copy);
}

void TLogIndex::LoadFrom(Reading& reading, std::uint64_t size) {
    if (!GoOn(reading, size))
        ReadWhole(reading, size);
    path_ = reading.Path;
}

bool TLogIndex::Continues(Reading& reading, std::uint64_t size) const {
    return source_ && source_->Path == reading.Path && size >= source_->End && Unchanged(reading);
}

bool TLogIndex::GoOn(Reading& reading, std::uint64_t size) {
    if (!Continues(reading, size))
        return false;
    const Source last = *source_;
    if (last.EndedByCtrlZ)
        return true;
    Sort();
    // The last line is read again: it may have been unfinished.
    std::optional<std::size_t> dropAt;
    if (last.TailRecord) {
        auto found = std::lower_bound(records_.begin(), records_.end(), *last.TailRecord, InOrder());
        if (found == records_.end() || SortsBefore(*last.TailRecord, *found))
            return false;
        dropAt = static_cast<std::size_t>(found - records_.begin());
    }
    Scanned scanned;
    scanned.Scan(reading.ReadAt(), last.ResumeAt, UINT64_MAX);
    TLogRecords added;
    added.reserve(scanned.Records.Count());
    scanned.Records.MoveInto(added);
    std::sort(added.begin(), added.end(), InOrder());
    MergeIn(added, dropAt);
    Remember(reading, scanned);
    return true;
}

void TLogIndex::ReadWhole(Reading& reading, std::uint64_t size) {
    // The last load's records are given back before this one's are gathered.
    records_ = TLogRecords();
    source_.reset();
    const TReadAt readAt = reading.ReadAt();
    // A big log is read by two cores, each its own half of whole lines, the
    // second through its own handle; the records are those of one reading.
    constexpr std::uint64_t ShareFrom = 32 << 20;
    std::optional<Reading> second;
    std::optional<std::uint64_t> split;
    if (size >= ShareFrom && HasTwoCores()) {
        split = LineStartFrom(readAt, size / 2, size);
        if (split && reading.File) {
            second.emplace(reading.Path);
            if (second->Identity() != reading.Identity())
                split.reset();
        } else if (split) {
            second.emplace(reading.Text);
        }
    }
    Scanned first;
    Scanned rest;
    if (split) {
        OnTwoCores([&] { rest.Scan(second->ReadAt(), *split, UINT64_MAX); },
                   [&] { first.Scan(readAt, 0, *split); });
    } else {
        first.Scan(readAt, 0, UINT64_MAX);
    }
    // A Ctrl-Z in the first half ends the text there.
    const bool both = split && !first.CtrlZAt;
    std::vector<RecordPieces*> parts{&first.Records};
    if (both)
        parts.push_back(&rest.Records);
    DealSorted(records_, parts);
    sorted_ = true;
    Remember(reading, both ? rest : first);
}

void TLogIndex::Remember(Reading& reading, const Scanned& scanned) {
    source_.reset();
    Source next;
    next.Path = reading.Path;
    next.Identity = reading.Identity();
    if (scanned.CtrlZAt) {
        next.End = *scanned.CtrlZAt + 1;
        next.EndedByCtrlZ = true;
        next.ResumeAt = next.End;
    } else {
        next.End = scanned.ReadUpTo;
        next.ResumeAt = scanned.LastLineStart;
    }
    const TReadAt readAt = reading.ReadAt();
    const std::uint64_t window = std::min<std::uint64_t>(next.End, SumWindow);
    std::optional<std::uint64_t> head = Checksum(readAt, 0, window);
    std::optional<std::uint64_t> tail = Checksum(readAt, next.End - window, next.End);
    // A file cut short while it was read is read whole next time.
    if (!head || !tail)
        return;
    if (!next.EndedByCtrlZ && scanned.LastRecord && scanned.LastRecordOffset == next.ResumeAt)
        next.TailRecord = scanned.LastRecord;
    next.HeadSum = *head;
    next.TailSum = *tail;
    source_ = std::move(next);
}

void TLogIndex::MergeIn(const TLogRecords& added, std::optional<std::size_t> dropAt) {
    // One pass from the back, which moves each record behind the first place
    // that changes once: a big index takes a few new lines in one sweep.
    const std::size_t old = records_.size();
    const std::size_t total = old - (dropAt ? 1 : 0) + added.size();
    if (records_.capacity() < total)
        records_.reserve(total + total / 32);
    records_.resize(std::max(old, total));
    auto i = static_cast<std::ptrdiff_t>(old) - 1;
    auto j = static_cast<std::ptrdiff_t>(added.size()) - 1;
    auto out = static_cast<std::ptrdiff_t>(total) - 1;
    const auto drop = dropAt ? static_cast<std::ptrdiff_t>(*dropAt) : -1;
    while (j >= 0) {
        if (i == drop) {
            --i;
        } else if (i >= 0 &&
                   SortsBefore(added[static_cast<std::size_t>(j)], records_[static_cast<std::size_t>(i)])) {
            records_[static_cast<std::size_t>(out--)] = records_[static_cast<std::size_t>(i--)];
        } else {
            records_[static_cast<std::size_t>(out--)] = added[static_cast<std::size_t>(j--)];
        }
    }
    // A dropped record not yet passed: the ones after it close up.
    if (drop >= 0 && drop <= i)
        std::move(records_.begin() + drop + 1, records_.begin() + i + 1, records_.begin() + drop);
    records_.resize(total);
    sorted_ = true;
}

void ClearLogIndex(TLogIndex& index) {
    index.Clear();
}

TNamePlace FindLogLineName(std::string_view line) {
    std::size_t dot = platform::FindDotMsg(line.data(), line.size());
    if (dot == line.size())
        return {};
    return NameBeforeDot(line, dot);
}

TNamePlace NameBeforeDot(std::string_view line, std::size_t dot) {
    std::size_t start = dot + 1;
    while (start > 0 && IsNameChar(static_cast<unsigned char>(line[start - 1])))
        --start;
    return {start, std::min(dot + 4 - start, MaxNameLength)};
}

std::string LogLineMessageName(std::string_view line) {
    TNamePlace place = FindLogLineName(line);
    return UpperAscii(line.substr(place.Start, place.Length));
}

void LoadLogIndex(TLogIndex& index, const std::string& logFile) {
    index.Load(logFile);
}

} // namespace gryndle
