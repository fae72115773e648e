#pragma once
// The index of the mail-server log: one record per log line that names a
// message file, keyed by that name in capitals.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

class TLogRecord {
public:
    TLogRecord(std::string_view upperName, std::string_view line);

    // The message file name the line mentions, in capitals, at most 30 characters.
    std::string_view Name() const { return std::string_view(name_, nameLength_); }
    // The whole log line as read, in the file's letter case.
    std::string_view Line() const { return line_; }

private:
    std::string_view line_;
    char name_[30];
    std::uint8_t nameLength_;
};

class TLogIndex {
public:
    std::size_t Count() const { return records_.size(); }
    const TLogRecord& operator[](std::size_t i) const { return records_[i]; }

    void Add(std::string_view upperName, std::string_view line);
    // Empties the index, releasing every record and line.
    void Clear();
    // Puts the records in descending order of Name.
    void Sort();

    // The record that a walk from the first record stops on for the name: the
    // first whose Name equals upperName, or none when a smaller Name comes first.
    // A binary search once sorted, with the same result.
    const TLogRecord* FindRecord(std::string_view upperName) const;

private:
    // Log lines are kept in large blocks rather than one allocation each.
    std::string_view StoreLine(std::string_view line);

    std::vector<TLogRecord> records_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t freeSize_ = 0;
    bool sorted_ = true;
};

void ClearLogIndex(TLogIndex& index);

// The 0-based position of the dot of the first ".MSG" (any letter case) in the line, or npos.
std::size_t FindMessageExtension(std::string_view line);

// The message name that a log line mentions, in capitals and cut to 30
// characters: the longest run of name characters that ends with its first
// ".MSG". Empty when the line holds no ".MSG".
std::string LogLineMessageName(std::string_view line);

// Rebuilds the index from the log file; an empty index when logFile names no
// plain file. Raises EInOutError when the file cannot be opened or read.
void LoadLogIndex(TLogIndex& index, const std::string& logFile);

} // namespace gryndle
