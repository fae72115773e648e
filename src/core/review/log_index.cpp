#include "core/review/log_index.h"

#include "core/platform/byte_scan.h"
#include "core/platform/files.h"
#include "core/platform/text_reader.h"
#include "core/review/name_order.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

namespace gryndle {

namespace {

constexpr std::size_t BlockSize = 1 << 20;

int Sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

namespace {

// The first 15 bytes of a name as two numbers in byte order. Names hold no zero
// byte, so the zero fill puts a name below every longer name it begins.
void PackKey(std::string_view name, std::uint64_t& high, std::uint64_t& low) {
    high = 0;
    low = 0;
    for (std::size_t i = 0; i < 15; ++i) {
        std::uint64_t byte = i < name.size() ? static_cast<unsigned char>(UpperAsciiChar(name[i])) : 0;
        if (i < 8)
            high |= byte << (8 * (7 - i));
        else
            low |= byte << (8 * (15 - i));
    }
    low |= std::min<std::size_t>(name.size(), 0xFF);
}

} // namespace

TLogRecord::TLogRecord(std::string_view line, std::size_t nameStart, std::size_t nameLength)
    : line_(line.data()), lineLength_(static_cast<std::uint32_t>(line.size())),
      nameStart_(static_cast<std::uint32_t>(nameStart)) {
    PackKey(line.substr(nameStart, nameLength), keyHigh_, keyLow_);
}

std::string TLogRecord::Name() const {
    return UpperAscii(Line().substr(nameStart_, NameLength()));
}

int TLogRecord::CompareSameStart(const TLogRecord& other) const {
    // Only names longer than 15 characters need their whole text.
    if (NameLength() <= KeyLength || other.NameLength() <= KeyLength)
        return (NameLength() > other.NameLength()) - (NameLength() < other.NameLength());
    return Sign(Name().compare(other.Name()));
}

int TLogRecord::CompareName(std::string_view upperName) const {
    std::uint64_t high, low;
    PackKey(upperName, high, low);
    if (keyHigh_ != high)
        return keyHigh_ < high ? -1 : 1;
    if ((keyLow_ >> 8) != (low >> 8))
        return (keyLow_ >> 8) < (low >> 8) ? -1 : 1;
    if (NameLength() <= KeyLength || upperName.size() <= KeyLength)
        return (NameLength() > upperName.size()) - (NameLength() < upperName.size());
    return Sign(std::string_view(Name()).compare(upperName));
}

void TLogIndex::Add(std::string_view line, std::size_t nameStart, std::size_t nameLength) {
    records_.emplace_back(StoreLine(line), nameStart, nameLength);
    sorted_ = false;
}

void TLogIndex::Clear() {
    records_.clear();
    longLines_.clear();
    blocksInUse_ = 0;
    free_ = nullptr;
    freeSize_ = 0;
    sorted_ = true;
}

void TLogIndex::Trim() {
    blocks_.resize(blocksInUse_);
}

void TLogIndex::Sort() {
    auto greater = [](const TLogRecord& a, const TLogRecord& b) { return a.CompareName(b) > 0; };
    // A big index is split around its middle name and the halves sorted on two
    // cores: no merge is needed, so no extra memory.
    constexpr std::size_t SplitFrom = 1 << 16;
    if (records_.size() < SplitFrom || std::thread::hardware_concurrency() < 2) {
        std::sort(records_.begin(), records_.end(), greater);
    } else {
        // The median of a sample of names splits them about evenly, in one pass.
        std::vector<TLogRecord> sample;
        for (std::size_t i = 0; i < records_.size(); i += records_.size() / 255)
            sample.push_back(records_[i]);
        std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2),
                         sample.end(), greater);
        const TLogRecord pivot = sample[sample.size() / 2];
        auto middle = std::partition(records_.begin(), records_.end(),
                                     [&](const TLogRecord& record) { return greater(record, pivot); });
        std::thread upper([&] { std::sort(records_.begin(), middle, greater); });
        std::sort(middle, records_.end(), greater);
        upper.join();
    }
    sorted_ = true;
}

const TLogRecord* TLogIndex::FindRecord(std::string_view upperName) const {
    if (sorted_) {
        auto found = std::partition_point(records_.begin(), records_.end(), [&](const TLogRecord& record) {
            return record.CompareName(upperName) > 0;
        });
        return found != records_.end() && found->CompareName(upperName) == 0 ? &*found : nullptr;
    }
    for (const TLogRecord& record : records_) {
        int order = record.CompareName(upperName);
        if (order == 0)
            return &record;
        if (order < 0)
            return nullptr;
    }
    return nullptr;
}

std::string_view TLogIndex::StoreLine(std::string_view line) {
    if (line.size() > freeSize_) {
        // A long line gets a block of its own so the shared block's rest is not wasted.
        if (line.size() > BlockSize / 4) {
            longLines_.push_back(std::make_unique<char[]>(line.size()));
            std::memcpy(longLines_.back().get(), line.data(), line.size());
            return std::string_view(longLines_.back().get(), line.size());
        }
        if (blocksInUse_ == blocks_.size())
            blocks_.push_back(std::make_unique<char[]>(BlockSize));
        free_ = blocks_[blocksInUse_++].get();
        freeSize_ = BlockSize;
    }
    std::memcpy(free_, line.data(), line.size());
    std::string_view stored(free_, line.size());
    free_ += line.size();
    freeSize_ -= line.size();
    return stored;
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
    ClearLogIndex(index);
    if (!PlainFileExists(logFile))
        return;
    platform::TextLineReader reader(logFile);
    // Room for as many records as short named lines could fill the file with:
    // untouched room costs address space, not memory, and growth never copies.
    // Held to 4 million records, so that a system that counts address space
    // strictly never refuses it; a bigger log grows as a vector does.
    constexpr std::uintmax_t MostReserved = 4'000'000;
    std::error_code unknownSize;
    if (std::uintmax_t size = std::filesystem::file_size(logFile, unknownSize); !unknownSize)
        index.Reserve(static_cast<std::size_t>(std::min(size / 48 + 1024, MostReserved)));
    std::string_view line;
    std::size_t dot;
    while (reader.ReadLineWithDotMsg(line, dot)) {
        TNamePlace name = NameBeforeDot(line, dot);
        // A line of 4 GiB or more cannot be placed by a record; no mail server writes one.
        if (line.size() <= std::numeric_limits<std::uint32_t>::max())
            index.Add(line, name.Start, name.Length);
    }
    index.Trim();
}

} // namespace gryndle
