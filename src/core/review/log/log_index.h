#pragma once
// The index of the mail-server log: one record per log line that names a
// message file, keyed by that name in capitals.

#include "core/platform/files/files.h"
#include "core/review/log/log_record.h"
#include "core/review/log/name_filter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// What the display keeps of a log line: its first bytes and the count of the rest.
struct TLogLine {
    std::string Start;
    std::uint64_t RestBytes = 0;
    // The start, followed by cutMark when the line goes on.
    std::string Shown(std::string_view cutMark) const {
        return RestBytes == 0 ? Start : Start + std::string(cutMark);
    }
};

class TLogIndex {
public:
    std::size_t Count() const { return records_.size(); }
    const TLogRecord& operator[](std::size_t i) const { return records_[i]; }

    // The first `keep` bytes of a record's line, read back from the log as last
    // loaded, with the count of the bytes after them. None when the log is no
    // longer what was loaded (another file, cut short, its first or last few KB
    // or the line's ends changed). Raises EInOutError when it cannot be read.
    std::optional<TLogLine> ReadLine(const TLogRecord& record, std::size_t keep) const;
    // The line a display shows for a name: the record FindRecord finds, read
    // back, or, after a reading that looked only for the quarantine's names,
    // the line the stretches of the log that may name it hold, looked through
    // once. A log changed since the last load is loaded again, as a refresh
    // loads it, and the name looked up again. None when no line names it.
    std::optional<TLogLine> FindLine(std::string_view upperName, std::size_t keep);

    // Adds a record of a line that names a message (in any letter case), placed
    // by its offset and length.
    void Add(std::string_view name, std::uint64_t offset, std::uint64_t length);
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
    // every disposition, and reading a log of gigabytes whole each time would
    // hold the window for seconds. Mail servers only append to their log; anything
    // else seen (another file, shorter, its first or last few KB changed) reads
    // it whole. Raises EInOutError when the file cannot be opened or read,
    // leaving the index empty. Given the quarantine's names (as listed, in any
    // letter case), a reading of the whole log keeps the lines of those names
    // only, and of every other name a filter of the names each stretch of the
    // log mentions, which FindLine looks through for a name it has no record of.
    void Load(const std::string& logFile, const std::vector<std::string>* quarantineNames = nullptr);
    // Whether a Load of logFile now would read on from the last load (the file
    // is the one loaded, grown or as it was) rather than read it whole. False
    // when it cannot be told; the Load then says why.
    bool GoesOnFrom(const std::string& logFile) const;
    // The same for log text in memory, which the index copies to read lines
    // back from: goes on from the last LoadText when the text only grew.
    void LoadText(std::string_view text, const std::vector<std::string>* quarantineNames = nullptr);

    // Where the index is kept between runs of the program (a file in the
    // user's own state folder; empty: nowhere). Keep writes it there after a
    // load that read the log whole (or 64 MB past the index kept); the
    // first load of a run takes it instead of
    // reading the log, when it is whole and sound and the log is the file it
    // was made of (identity, modification time unless grown, its first and
    // last few KB and samples spread through it), then reads on from it as
    // from a load of its own. Anything else drops it, and the log is read whole.
    void KeepIn(std::string keptFile) { keptFile_ = std::move(keptFile); }
    // Writes the index to the kept file when the last load made it due: after
    // the list is shown, so a start waits for it no longer than it must.
    void Keep();

    // The bytes of memory the index holds.
    std::size_t HeldBytes() const;

private:
    // What the last load read, for the next one to go on from and for lines to
    // be read back from.
    struct Source {
        std::string Path;
        platform::TFileIdentity Identity;
        std::uint64_t End = 0;      // bytes that count: up to a Ctrl-Z, else all that was read
        bool EndedByCtrlZ = false;  // nothing after End can add a record
        std::uint64_t ResumeAt = 0; // the start of the last line, which may be unfinished
        std::uint64_t HeadSum = 0;  // checksums of the first and the last few KB before End
        std::uint64_t TailSum = 0;
        std::optional<TLogRecord> TailRecord; // the last line's record, read again next time
        std::int64_t ModifiedAt = 0;          // the file's modification time, as the system counts it
        std::vector<std::uint64_t> Samples;   // checksums of windows spread through the bytes before End
    };
    struct Scanned;
    struct Reading;
    // A stretch of the log as a reading focused on the quarantine's names read
    // it: where it starts, and which other names it may mention.
    struct Stretch {
        std::uint64_t Start = 0;
        TNameFilter Others;
    };

    // The record of a name: FindRecord's, or the latest line of it the
    // stretches hold, looked for there once and merged in. logChanged tells
    // that they could not be looked through: the log is no longer the one loaded.
    const TLogRecord* FindOrLookFor(std::string_view upperName, bool& logChanged);
    // False when the log is no longer the one loaded.
    bool LookThroughStretches(const TLogRecord& probe);

    void LoadFrom(Reading& reading, std::uint64_t size, const std::vector<std::string>* quarantineNames);
    // Writes the index to the kept file, leaving it out where that fails.
    void WriteKept() const;
    // Takes the kept index when it is sound and the source is the file it was
    // made of; changes nothing otherwise.
    void TakeKept(Reading& reading);
    void TakeKeptFile(Reading& reading);
    // Goes on from the last load when the source is that text, grown; false,
    // having changed nothing, otherwise.
    bool GoOn(Reading& reading, std::uint64_t size);
    // Whether the source is the one last loaded, as it was or grown to size.
    bool Continues(Reading& reading, std::uint64_t size) const;
    void ReadWhole(Reading& reading, std::uint64_t size, const std::vector<std::string>* quarantineNames);
    void Remember(Reading& reading, const Scanned& scanned);
    // Merges the sorted records added into the sorted index, taking out the one at dropAt.
    void MergeIn(const TLogRecords& added, std::optional<std::size_t> dropAt);
    // Keeps, of the sorted records, the first of each name: its latest line.
    void KeepLatestLines();
    // Whether the source read by readAt is still the one loaded.
    bool Unchanged(Reading& reading) const;

    TLogRecords records_;
    // Of the last whole reading when it was focused (else empty), with the
    // hash seed of their filters and where the reading ended; the names looked
    // for in them and not found.
    std::vector<Stretch> stretches_;
    std::uint64_t stretchSeed_ = 0;
    std::uint64_t stretchesEnd_ = 0;
    std::vector<TLogRecord> notInStretches_;
    std::string path_; // of the last load; empty for text
    std::string text_; // the text of the last LoadText
    bool sorted_ = true;
    std::optional<Source> source_;
    std::string keptFile_;
    bool keptTried_ = false;
    bool keepDue_ = false;
    std::uint64_t keptEnd_ = 0; // where the log ended when the index was last kept or taken
};

void ClearLogIndex(TLogIndex& index);

// Rebuilds the index from the log file, sorted; an empty index, holding no
// memory, when logFile names no plain file. Raises EInOutError when the file
// cannot be opened or read.
void LoadLogIndex(TLogIndex& index, const std::string& logFile);
// The same, a reading of the whole log looking for the quarantine's names.
void LoadLogIndex(TLogIndex& index, const std::string& logFile,
                  const std::vector<std::string>& quarantineNames);

} // namespace gryndle
