/*
 * Turns a log into records that can be looked up by message name. LoadLogIndex reads line by line,
 * LogLineMessageName takes the name out of each, and Add copies the line into blocks that the
 * index owns, while the record keeps the name itself and a view of the line. Records stay in log
 * order until Sort is called, and FindRecord chooses its way of searching by sorted_.
 */
#include "review/log_index.h"

#include "platform/text_reader.h"
#include "review/name_order.h"
#include "support/fileutils.h"
#include "support/strutils.h"

#include <algorithm>
#include <cstring>

namespace gryndle {

namespace {

constexpr std::size_t BlockSize = 1 << 20;

// Start of the name that ends with the ".MSG" whose dot is at dot.
std::size_t NameStart(std::string_view line, std::size_t dot) {
    std::size_t k = dot + 1;
    while (k > 0 && IsNameChar(static_cast<unsigned char>(line[k - 1])))
        --k;
    return k;
}

} // namespace

// Only the name is copied, up to the size of name_; the line's bytes must outlive the record.
TLogRecord::TLogRecord(std::string_view upperName, std::string_view line)
    : line_(line), nameLength_(static_cast<std::uint8_t>(std::min(upperName.size(), sizeof name_))) {
    std::memcpy(name_, upperName.data(), nameLength_);
}

void TLogIndex::Add(std::string_view upperName, std::string_view line) {
    records_.emplace_back(upperName, StoreLine(line));
    sorted_ = false;
}

void TLogIndex::Clear() {
    records_.clear();
    records_.shrink_to_fit();
    blocks_.clear();
    // The shared block has just been released, so the next StoreLine must find no room left and
    // allocate a new one.
    free_ = nullptr;
    freeSize_ = 0;
    sorted_ = true;
}

void TLogIndex::Sort() {
    // Records with equal names may come out in any order among themselves, not necessarily that of
    // the log.
    std::sort(records_.begin(), records_.end(), [](const TLogRecord& a, const TLogRecord& b) {
        return CompareNamesDescending(a.Name(), b.Name()) < 0;
    });
    sorted_ = true;
}

const TLogRecord* TLogIndex::FindRecord(std::string_view upperName) const {
    if (sorted_) {
        // Skips the names that sort before the wanted one: with C, B, A and a search for B, it
        // stops on B. The pointer returned is good until the records change.
        auto found = std::partition_point(records_.begin(), records_.end(), [&](const TLogRecord& record) {
            return CompareNamesDescending(record.Name(), upperName) < 0;
        });
        return found != records_.end() && found->Name() == upperName ? &*found : nullptr;
    }
    for (const TLogRecord& record : records_) {
        int order = CompareNamesDescending(record.Name(), upperName);
        if (order == 0)
            return &record;
        // A smaller name ends the walk even in an unsorted index: with B, A, C, a search for C
        // stops at B and finds nothing.
        if (order > 0)
            return nullptr;
    }
    return nullptr;
}

std::string_view TLogIndex::StoreLine(std::string_view line) {
    if (line.size() > freeSize_) {
        // A long line gets a block of its own so the shared block's rest is not wasted.
        if (line.size() > BlockSize / 4) {
            blocks_.push_back(std::make_unique<char[]>(line.size()));
            std::memcpy(blocks_.back().get(), line.data(), line.size());
            return std::string_view(blocks_.back().get(), line.size());
        }
        // At most a quarter of a block is given up here, since longer lines went the other way.
        // Blocks stay where they are when blocks_ grows, so earlier views remain valid.
        blocks_.push_back(std::make_unique<char[]>(BlockSize));
        free_ = blocks_.back().get();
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

std::size_t FindMessageExtension(std::string_view line) {
    const char* data = line.data();
    std::size_t at = 0;
    while (at + 4 <= line.size()) {
        // Looks only at dots with three characters after them, which keeps the reads below inside
        // the line: in "x.msg" the search covers positions 0 and 1.
        const void* dot = std::memchr(data + at, '.', line.size() - 3 - at);
        if (dot == nullptr)
            return std::string_view::npos;
        at = static_cast<std::size_t>(static_cast<const char*>(dot) - data);
        if ((data[at + 1] | 0x20) == 'm' && (data[at + 2] | 0x20) == 's' && (data[at + 3] | 0x20) == 'g')
            return at;
        ++at;
    }
    return std::string_view::npos;
}

std::string LogLineMessageName(std::string_view line) {
    std::size_t dot = FindMessageExtension(line);
    if (dot == std::string_view::npos)
        return std::string();
    std::size_t start = NameStart(line, dot);
    // The 4 takes in the extension: a dot at 8 and a start at 4 give 8 characters, such as
    // AB12.MSG. A name over the limit loses its end.
    return UpperAscii(line.substr(start, std::min(dot + 4 - start, MaxNameLength)));
}

void LoadLogIndex(TLogIndex& index, const std::string& logFile) {
    ClearLogIndex(index);
    if (!PlainFileExists(logFile))
        return;
    platform::TextLineReader reader(logFile);
    std::string_view line;
    while (reader.ReadLine(line)) {
        std::string name = LogLineMessageName(line);
        if (!name.empty())
            index.Add(name, line);
    }
}

} // namespace gryndle
