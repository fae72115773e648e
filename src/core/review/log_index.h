#pragma once
// The index of the mail-server log: one record per log line that names a
// message file, keyed by that name in capitals.

#include "core/platform/files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

namespace platform {
class TextLineReader;
}

// One log line and the message name it mentions, in 32 bytes. The whole name
// (at most 30 capitals of 55 possible characters) is packed into numbers that
// compare in the names' byte order, so sorting never reads the lines however
// alike their names begin. Behind the name comes the line's place in the
// index's store, which follows the order of the file: among records of the same
// name, the later line sorts first.
class TLogRecord {
public:
    // The message file name the line mentions, in capitals, at most 30 characters.
    std::string Name() const;

    // Byte order of the two names: below 0 when this one is smaller, 0 when equal.
    int CompareName(const TLogRecord& other) const;

    // Descending order of the name, then of the place in the file.
    friend bool SortsBefore(const TLogRecord& a, const TLogRecord& b);

private:
    friend class TLogIndex;
    friend void SortRecords(TLogRecord* first, TLogRecord* last, int depth);
    TLogRecord(const std::uint64_t (&key)[3], std::uint64_t position, std::uint32_t lineLength);
    std::uint64_t Position() const;
    std::uint32_t LineLength() const { return static_cast<std::uint32_t>(words_[3]); }

    // Characters 1 to 11, 12 to 22, 23 to 30 of the name, each a number in base
    // 56 (0 past the end); the last also holds the top of the position, the
    // fourth word its rest and the line's length.
    std::uint64_t words_[4];
};

// Puts the records in the order of SortsBefore.
void SortRecords(TLogRecord* first, TLogRecord* last, int depth = 0);

inline bool SortsBefore(const TLogRecord& a, const TLogRecord& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.words_[i] != b.words_[i])
            return a.words_[i] > b.words_[i];
    }
    return false;
}

class TLogIndex {
public:
    std::size_t Count() const { return records_.size(); }
    const TLogRecord& operator[](std::size_t i) const { return records_[i]; }
    // The whole log line of a record, as read, in the file's letter case.
    std::string_view Line(const TLogRecord& record) const;

    // Adds a record for the line, which is copied into the index; nameStart and
    // nameLength place the mentioned name in it.
    void Add(std::string_view line, std::size_t nameStart, std::size_t nameLength);
    // Empties the index and gives back all its memory.
    void Clear();
    // Puts the records in descending order of Name.
    void Sort();

    // The record that a walk from the first record stops on for the name: the
    // first whose Name equals upperName, or none when a smaller Name comes first.
    // A binary search once sorted, with the same result.
    const TLogRecord* FindRecord(std::string_view upperName) const;

    // The index of the log file, as a whole load of it gives, sorted. The file
    // is opened every time, but when it is the file of the last load and has
    // only grown, just the new lines are read and merged in: a refresh follows
    // every disposition, and reading a log of gigabytes whole each time froze
    // the window for seconds. Mail servers only append to their log; anything
    // else seen (another file, shorter, its first or last few KB changed) reads
    // it whole. Raises EInOutError when the file cannot be opened or read,
    // leaving the index empty.
    void Load(const std::string& logFile);
    // The same for log text in memory: goes on from the last LoadText when the
    // text only grew.
    void LoadText(std::string_view text);

    // The bytes of memory the index holds.
    std::size_t HeldBytes() const;

private:
    // What the last load read, for the next one to go on from.
    struct Source {
        std::string Path;
        platform::FileIdentity Identity;
        std::uint64_t End = 0;      // bytes that count: up to a Ctrl-Z, else all that was read
        bool EndedByCtrlZ = false;  // nothing after End can add a record
        std::uint64_t ResumeAt = 0; // the start of the last line, which may be unfinished
        std::uint64_t HeadSum = 0;  // checksums of the first and the last few KB before End
        std::uint64_t TailSum = 0;
        std::optional<TLogRecord> TailRecord; // the last line's record, read again next time
    };

    struct TNamedLine {
        std::uint64_t Offset; // where the line starts in the file
        TLogRecord Record;
    };
    void LoadFrom(platform::TextLineReader& reader, const std::string& path, std::uint64_t size);
    // Goes on from the last load when the reader's source is that text, grown;
    // false, having changed nothing, otherwise.
    bool GoOn(platform::TextLineReader& reader, const std::string& path, std::uint64_t size);
    void ReadWhole(platform::TextLineReader& reader, const std::string& path, std::uint64_t size);
    // Adds the records of every line from the reader's position on; gives the last of them.
    std::optional<TNamedLine> ReadRecords(platform::TextLineReader& reader);
    void Remember(platform::TextLineReader& reader, const std::string& path, std::uint64_t from,
                  const std::optional<TNamedLine>& lastNamed);
    // Empties the index, keeping its full line blocks for the load that follows.
    void Restart();
    // Takes the last line's record and its stored copy out; false when they are not the last.
    bool DropTailRecord(const TLogRecord& tail);
    // Sorts the records from first on and merges them into the sorted ones before.
    void MergeFrom(std::size_t first);

    // Log lines are kept in large blocks rather than one allocation each;
    // returns the line's position in the store.
    std::uint64_t StoreLine(std::string_view line);

    struct Segment {
        std::uint64_t Start; // store position of its first byte
        const char* Data;
    };
    std::vector<TLogRecord> records_;
    struct Block {
        std::unique_ptr<char[]> Data;
        std::size_t Size;
    };
    std::vector<Block> blocks_;
    std::size_t blocksInUse_ = 0; // the rest wait for reuse during a whole load
    std::vector<std::unique_ptr<char[]>> longLines_;
    std::vector<Segment> segments_; // where each stretch of the store lies in memory
    std::uint64_t stored_ = 0;      // position of the next stored byte
    const char* storedEnd_ = nullptr;
    char* free_ = nullptr;
    std::size_t freeSize_ = 0;
    std::size_t blockSize_ = 0; // for the next shared block: less for a small log
    std::size_t lineBytes_ = 0; // held by the blocks and long lines
    bool sorted_ = true;
    std::optional<Source> source_;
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

// Rebuilds the index from the log file, sorted; an empty index, holding no
// memory, when logFile names no plain file. Raises EInOutError when the file
// cannot be opened or read.
void LoadLogIndex(TLogIndex& index, const std::string& logFile);

} // namespace gryndle
