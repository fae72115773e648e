#pragma once
// The index of the mail-server log: one record per log line that names a
// message file, keyed by that name in capitals.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// One log line and the message name it mentions. The name is kept as its
// place in the line, with its first 15 capitals inline as two numbers that
// compare in the names' byte order, so that sorting rarely reads the line and
// a record takes 32 bytes beside its line.
class TLogRecord {
public:
    TLogRecord(std::string_view line, std::size_t nameStart, std::size_t nameLength);

    // The message file name the line mentions, in capitals, at most 30 characters.
    std::string Name() const;
    // The whole log line as read, in the file's letter case.
    std::string_view Line() const { return std::string_view(line_, lineLength_); }

    // Byte order of the two names: below 0 when this one is smaller, 0 when equal.
    int CompareName(const TLogRecord& other) const {
        if (keyHigh_ != other.keyHigh_)
            return keyHigh_ < other.keyHigh_ ? -1 : 1;
        if ((keyLow_ >> 8) != (other.keyLow_ >> 8))
            return (keyLow_ >> 8) < (other.keyLow_ >> 8) ? -1 : 1;
        return CompareSameStart(other);
    }
    int CompareName(std::string_view upperName) const;

private:
    static constexpr std::size_t KeyLength = 15;
    std::size_t NameLength() const { return keyLow_ & 0xFF; }
    // The order of two names whose first 15 capitals are the same.
    int CompareSameStart(const TLogRecord& other) const;

    const char* line_;
    std::uint32_t lineLength_;
    std::uint32_t nameStart_;
    std::uint64_t keyHigh_; // capitals 1 to 8, the first in the highest byte, zero-filled
    std::uint64_t keyLow_;  // capitals 9 to 15 likewise, then the name's length in the lowest byte
};

class TLogIndex {
public:
    std::size_t Count() const { return records_.size(); }
    const TLogRecord& operator[](std::size_t i) const { return records_[i]; }

    // Adds a record for the line, which is copied into the index; nameStart and
    // nameLength place the mentioned name in it.
    void Add(std::string_view line, std::size_t nameStart, std::size_t nameLength);
    // Empties the index. Its memory is kept for the next load, which the
    // refresh cycle runs on every tick; what that load leaves unused is released.
    void Clear();
    // Puts the records in descending order of Name.
    void Sort();
    // Makes room for this many records at once, so that growing never copies the records.
    void Reserve(std::size_t records) { records_.reserve(records); }
    // Gives back the line blocks that the last load did not use. The records'
    // room stays: what was never touched costs no memory.
    void Trim();

    // The record that a walk from the first record stops on for the name: the
    // first whose Name equals upperName, or none when a smaller Name comes first.
    // A binary search once sorted, with the same result.
    const TLogRecord* FindRecord(std::string_view upperName) const;

private:
    // Log lines are kept in large blocks rather than one allocation each.
    std::string_view StoreLine(std::string_view line);

    std::vector<TLogRecord> records_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blocksInUse_ = 0; // shared blocks of this load; the rest wait for reuse
    std::vector<std::unique_ptr<char[]>> longLines_;
    char* free_ = nullptr;
    std::size_t freeSize_ = 0;
    bool sorted_ = true;
};

void ClearLogIndex(TLogIndex& index);

// Where the name that a log line mentions stands: the longest run of name
// characters that ends with the line's first ".MSG" (any letter case), cut to
// its first 30 characters. Length 0 when the line holds no ".MSG".
struct TNamePlace {
    std::size_t Start = 0;
    std::size_t Length = 0;
};
TNamePlace FindLogLineName(std::string_view line);
// The same, given the place of the line's first ".MSG".
TNamePlace NameBeforeDot(std::string_view line, std::size_t dot);

// The name itself, in capitals; empty when the line names none.
std::string LogLineMessageName(std::string_view line);

// Rebuilds the index from the log file; an empty index when logFile names no
// plain file. Raises EInOutError when the file cannot be opened or read.
void LoadLogIndex(TLogIndex& index, const std::string& logFile);

} // namespace gryndle
