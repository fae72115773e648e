#include "core/review/log_index.h"

#include "core/platform/byte_scan.h"
#include "core/platform/text_reader.h"
#include "core/review/name_order.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace gryndle {

namespace {

constexpr std::size_t BlockSize = 1 << 20;
constexpr std::size_t SmallestBlock = 4096;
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
constexpr int PositionHighBits = 17;
constexpr std::uint64_t PositionLimit = std::uint64_t(1) << 48;

// The three key words of a name; false when it cannot be a Name.
bool PackName(std::string_view name, const std::uint8_t* digitOf, std::uint64_t (&words)[3]) {
    if (name.size() > MaxNameLength)
        return false;
    std::uint8_t digits[MaxNameLength] = {};
    std::uint8_t missing = 1;
    for (std::size_t i = 0; i < name.size(); ++i) {
        digits[i] = digitOf[static_cast<unsigned char>(name[i])];
        missing &= digits[i] != 0 ? 1 : 0;
    }
    // Sums of independent products rather than one long chain of them.
    constexpr auto powers = [] {
        std::array<std::uint64_t, 11> p{};
        p[10] = 1;
        for (int i = 9; i >= 0; --i)
            p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i) + 1] * Base;
        return p;
    }();
    const std::uint8_t* digit = digits;
    for (int w = 0; w < 3; ++w) {
        std::uint64_t word = 0;
        const std::size_t count = WordChars[w];
        for (std::size_t i = 0; i < count; ++i)
            word += digit[i] * powers[11 - count + i];
        digit += count;
        words[w] = word;
    }
    return missing == 1;
}

// The sort's order as an object, so that the sorts inline it.
struct InOrder {
    bool operator()(const TLogRecord& a, const TLogRecord& b) const { return SortsBefore(a, b); }
};

// The checksum of the bytes from..to; none when the file no longer holds them all.
std::optional<std::uint64_t> Checksum(platform::TextLineReader& reader, std::uint64_t from,
                                      std::uint64_t to) {
    char bytes[SumWindow];
    std::uint64_t sum = 14695981039346656037u; // FNV-1a
    while (from < to) {
        std::size_t got = reader.ReadAt(from, bytes, std::min<std::uint64_t>(to - from, sizeof bytes));
        if (got == 0)
            return std::nullopt;
        for (std::size_t i = 0; i < got; ++i)
            sum = (sum ^ static_cast<unsigned char>(bytes[i])) * 1099511628211u;
        from += got;
    }
    return sum;
}

// The start of the last line before end: just after its last CR or LF, or
// from; none when the file no longer holds the bytes before end.
std::optional<std::uint64_t> LastLineStart(platform::TextLineReader& reader, std::uint64_t from,
                                           std::uint64_t end) {
    char bytes[SumWindow];
    while (end > from) {
        std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(end - from, sizeof bytes));
        if (reader.ReadAt(end - size, bytes, size) < size)
            return std::nullopt;
        if (const char* lineEnd = platform::FindLastOf2(bytes, bytes + size, '\r', '\n'))
            return end - size + static_cast<std::uint64_t>(lineEnd - bytes) + 1;
        end -= size;
    }
    return from;
}

} // namespace

// A radix sort in place: the records are dealt into 256 buckets by the eight
// bits that follow what all of them share, then each bucket the same way, and
// small ones by comparison. However alike the names begin, each pass looks at
// bits that tell records apart, and no pass needs memory beside the records.
// The buckets of the first pass are shared out between two cores.
void SortRecords(TLogRecord* first, TLogRecord* last, int depth) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    constexpr std::size_t ByComparison = 128;
    if (count < ByComparison) {
        std::sort(first, last, InOrder());
        return;
    }
    std::uint64_t differ[4] = {};
    for (const TLogRecord* record = first; record != last; ++record) {
        for (int w = 0; w < 4; ++w)
            differ[w] |= record->words_[w] ^ first->words_[w];
    }
    int word = 0;
    while (word < 4 && differ[word] == 0)
        ++word;
    if (word == 4)
        return; // all alike
    const int top = 63 - std::countl_zero(differ[word]);
    // The greatest digit first, so that bucket 0 holds the greatest records.
    auto bucketOf = [&](const TLogRecord& record) {
        std::uint64_t bits = record.words_[word] << (63 - top);
        if (top < 7 && word < 3)
            bits |= record.words_[word + 1] >> (top + 1);
        return 255 - static_cast<unsigned>(bits >> 56);
    };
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
    for (unsigned b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
            TLogRecord moving = first[next[b]];
            for (unsigned to = bucketOf(moving); to != b; to = bucketOf(moving))
                std::swap(moving, first[next[to]++]);
            first[next[b]++] = moving;
        }
    }
    auto sortBuckets = [&](unsigned from, unsigned to) {
        for (unsigned b = from; b < to; ++b)
            SortRecords(first + bucketStart[b], first + end[b], depth + 1);
    };
    constexpr std::size_t ShareFrom = 1 << 16;
    if (depth > 0 || count < ShareFrom || std::thread::hardware_concurrency() < 2) {
        sortBuckets(0, 256);
        return;
    }
    unsigned half = 0;
    while (half < 256 && end[half] < count / 2)
        ++half;
    std::thread other([&] { sortBuckets(0, half); });
    sortBuckets(half, 256);
    other.join();
}

TLogRecord::TLogRecord(const std::uint64_t (&key)[3], std::uint64_t position, std::uint32_t lineLength) {
    words_[0] = key[0];
    words_[1] = key[1];
    words_[2] = (key[2] << PositionHighBits) | (position >> (48 - PositionHighBits));
    words_[3] = ((position & ((std::uint64_t(1) << (48 - PositionHighBits)) - 1)) << 32) | lineLength;
}

std::uint64_t TLogRecord::Position() const {
    return ((words_[2] & ((1u << PositionHighBits) - 1)) << (48 - PositionHighBits)) | (words_[3] >> 32);
}

std::string TLogRecord::Name() const {
    char name[MaxNameLength];
    std::size_t at = MaxNameLength;
    std::uint64_t words[3] = {words_[0], words_[1], words_[2] >> PositionHighBits};
    for (int w = 2; w >= 0; --w) {
        for (std::size_t i = 0; i < WordChars[w]; ++i) {
            name[--at] = Digits.byte[words[w] % Base];
            words[w] /= Base;
        }
    }
    return std::string(name, std::find(name, name + MaxNameLength, '\0'));
}

int TLogRecord::CompareName(const TLogRecord& other) const {
    const std::uint64_t mine[3] = {words_[0], words_[1], words_[2] >> PositionHighBits};
    const std::uint64_t theirs[3] = {other.words_[0], other.words_[1], other.words_[2] >> PositionHighBits};
    for (int i = 0; i < 3; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

std::string_view TLogIndex::Line(const TLogRecord& record) const {
    const std::uint64_t position = record.Position();
    auto segment = std::upper_bound(segments_.begin(), segments_.end(), position,
                                    [](std::uint64_t at, const Segment& s) { return at < s.Start; });
    --segment;
    return std::string_view(segment->Data + (position - segment->Start), record.LineLength());
}

void TLogIndex::Add(std::string_view line, std::size_t nameStart, std::size_t nameLength) {
    std::uint64_t key[3];
    if (nameStart + nameLength > line.size() || nameLength == 0 ||
        !PackName(line.substr(nameStart, nameLength), Digits.folded, key) ||
        line.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("no message name in the log line");
    std::uint64_t position = StoreLine(line);
    records_.push_back(TLogRecord(key, position, static_cast<std::uint32_t>(line.size())));
    sorted_ = false;
}

void TLogIndex::Clear() {
    records_ = std::vector<TLogRecord>();
    blocks_ = std::vector<Block>();
    segments_ = std::vector<Segment>();
    Restart();
}

void TLogIndex::Restart() {
    records_.clear();
    longLines_ = std::vector<std::unique_ptr<char[]>>();
    // Full blocks wait for the load that follows; a small log's one small block does not.
    std::erase_if(blocks_, [](const Block& block) { return block.Size < BlockSize; });
    blocksInUse_ = 0;
    lineBytes_ = blocks_.size() * BlockSize;
    segments_.clear();
    stored_ = 0;
    storedEnd_ = nullptr;
    free_ = nullptr;
    freeSize_ = 0;
    blockSize_ = 0;
    sorted_ = true;
    source_.reset();
}

std::size_t TLogIndex::HeldBytes() const {
    std::size_t bytes = records_.capacity() * sizeof(TLogRecord) + segments_.capacity() * sizeof(Segment);
    return bytes + lineBytes_;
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
    const TLogRecord probe(key, PositionLimit - 1, std::numeric_limits<std::uint32_t>::max());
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

std::uint64_t TLogIndex::StoreLine(std::string_view line) {
    if (stored_ + line.size() >= PositionLimit)
        throw std::length_error("log index full");
    const char* data;
    if (line.size() > BlockSize / 4) {
        // A long line gets a block of its own so the shared block's rest is not wasted.
        longLines_.push_back(std::make_unique_for_overwrite<char[]>(line.size()));
        lineBytes_ += line.size();
        data = longLines_.back().get();
    } else {
        if (line.size() > freeSize_) {
            if (blocksInUse_ == blocks_.size()) {
                std::size_t size = std::max(blockSize_, SmallestBlock);
                blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
                lineBytes_ += size;
                blockSize_ = BlockSize;
            }
            free_ = blocks_[blocksInUse_].Data.get();
            freeSize_ = blocks_[blocksInUse_].Size;
            ++blocksInUse_;
        }
        data = free_;
        free_ += line.size();
        freeSize_ -= line.size();
    }
    std::memcpy(const_cast<char*>(data), line.data(), line.size());
    if (data != storedEnd_ || segments_.empty())
        segments_.push_back({stored_, data});
    storedEnd_ = data + line.size();
    std::uint64_t position = stored_;
    stored_ += line.size();
    return position;
}

void TLogIndex::Load(const std::string& logFile) {
    if (!PlainFileExists(logFile)) {
        Clear();
        return;
    }
    try {
        platform::TextLineReader reader(logFile);
        LoadFrom(reader, logFile, reader.File()->Size());
    } catch (...) {
        Clear();
        throw;
    }
}

void TLogIndex::LoadText(std::string_view text) {
    platform::TextLineReader reader(text);
    LoadFrom(reader, std::string(), text.size());
}

void TLogIndex::LoadFrom(platform::TextLineReader& reader, const std::string& path, std::uint64_t size) {
    if (!GoOn(reader, path, size))
        ReadWhole(reader, path, size);
}

bool TLogIndex::GoOn(platform::TextLineReader& reader, const std::string& path, std::uint64_t size) {
    if (!source_ || source_->Path != path || size < source_->End)
        return false;
    const Source last = *source_;
    if (reader.File() != nullptr && reader.File()->Identity() != last.Identity)
        return false;
    const std::uint64_t window = std::min<std::uint64_t>(last.End, SumWindow);
    if (Checksum(reader, 0, window) != last.HeadSum ||
        Checksum(reader, last.End - window, last.End) != last.TailSum)
        return false;
    if (last.EndedByCtrlZ)
        return true;
    Sort();
    if (last.TailRecord && !DropTailRecord(*last.TailRecord))
        return false;
    const std::size_t first = records_.size();
    reader.Seek(last.ResumeAt);
    std::optional<TNamedLine> lastNamed = ReadRecords(reader);
    MergeFrom(first);
    Remember(reader, path, last.ResumeAt, lastNamed);
    return true;
}

void TLogIndex::ReadWhole(platform::TextLineReader& reader, const std::string& path, std::uint64_t size) {
    // The memory of the last load is used again: a refresh that reads a log whole
    // after a rotation or a change of the setting then needs no more.
    Restart();
    if (size < BlockSize) {
        blocks_.clear();
        lineBytes_ = 0;
    }
    blockSize_ = static_cast<std::size_t>(std::min<std::uint64_t>(size + 1, BlockSize));
    // Room for as many records as short named lines could fill the file with:
    // untouched room costs address space, not memory, and growth never copies.
    // Held to 4 million records, so that a system that counts address space
    // strictly never refuses it; a bigger log grows as a vector does.
    constexpr std::uint64_t MostReserved = 4'000'000;
    const auto room = static_cast<std::size_t>(std::min(size / 48 + 16, MostReserved));
    records_.reserve(room);
    std::optional<TNamedLine> lastNamed = ReadRecords(reader);
    // What this load did not need of the last one's memory is given back.
    lineBytes_ -= (blocks_.size() - blocksInUse_) * BlockSize;
    blocks_.resize(blocksInUse_);
    if (records_.capacity() > 2 * std::max(room, records_.size())) {
        std::vector<TLogRecord> fitted;
        fitted.reserve(std::max(room, records_.size()));
        fitted.assign(records_.begin(), records_.end());
        records_.swap(fitted);
    }
    Sort();
    Remember(reader, path, 0, lastNamed);
}

std::optional<TLogIndex::TNamedLine> TLogIndex::ReadRecords(platform::TextLineReader& reader) {
    std::optional<TNamedLine> lastNamed;
    std::string_view line;
    std::size_t dot;
    while (reader.ReadLineWithDotMsg(line, dot)) {
        // A line of 4 GiB or more cannot be placed by a record; no mail server writes one.
        if (line.size() > std::numeric_limits<std::uint32_t>::max())
            continue;
        TNamePlace name = NameBeforeDot(line, dot);
        Add(line, name.Start, name.Length);
        lastNamed = TNamedLine{reader.OffsetOf(line), records_.back()};
    }
    return lastNamed;
}

void TLogIndex::Remember(platform::TextLineReader& reader, const std::string& path, std::uint64_t from,
                         const std::optional<TNamedLine>& lastNamed) {
    source_.reset();
    Source next;
    next.Path = path;
    if (reader.File() != nullptr)
        next.Identity = reader.File()->Identity();
    std::optional<std::uint64_t> resumeAt;
    if (std::optional<std::uint64_t> ctrlZ = reader.CtrlZAt()) {
        next.End = *ctrlZ + 1;
        next.EndedByCtrlZ = true;
        resumeAt = next.End;
    } else {
        next.End = reader.ReadUpTo();
        resumeAt = LastLineStart(reader, from, next.End);
    }
    const std::uint64_t window = std::min<std::uint64_t>(next.End, SumWindow);
    std::optional<std::uint64_t> head = Checksum(reader, 0, window);
    std::optional<std::uint64_t> tail = Checksum(reader, next.End - window, next.End);
    // A file cut short while it was read is read whole next time.
    if (!resumeAt || !head || !tail)
        return;
    next.ResumeAt = *resumeAt;
    if (!next.EndedByCtrlZ && lastNamed && lastNamed->Offset == next.ResumeAt)
        next.TailRecord = lastNamed->Record;
    next.HeadSum = *head;
    next.TailSum = *tail;
    source_ = std::move(next);
}

bool TLogIndex::DropTailRecord(const TLogRecord& tail) {
    auto found = std::lower_bound(records_.begin(), records_.end(), tail, InOrder());
    if (found == records_.end() || SortsBefore(tail, *found) ||
        tail.Position() + tail.LineLength() != stored_)
        return false;
    records_.erase(found);
    // Its line was the last one stored: the store goes back to before it.
    const std::uint32_t length = tail.LineLength();
    stored_ -= length;
    if (length > BlockSize / 4) {
        longLines_.pop_back();
        lineBytes_ -= length;
    } else {
        free_ -= length;
        freeSize_ += length;
    }
    while (!segments_.empty() && segments_.back().Start >= stored_)
        segments_.pop_back();
    storedEnd_ = nullptr;
    return true;
}

void TLogIndex::MergeFrom(std::size_t first) {
    auto middle = records_.begin() + static_cast<std::ptrdiff_t>(first);
    std::sort(middle, records_.end(), InOrder());
    // Merged from the back with room for the new records only.
    std::inplace_merge(records_.begin(), middle, records_.end(), InOrder());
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
