// The index kept between runs of the program: written whole under another
// name and then renamed over the last, owner-only; taken only when every part
// of it checks out against itself and against the log.

#include "core/platform/files/files.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_reading.h"

#include <cstring>
#include <optional>
#include <sstream>
#include <string>

namespace gryndle {

namespace {

constexpr char Magic[8] = {'G', 'R', 'Y', 'L', 'O', 'G', 'X', '1'};
// Read back as another number on a processor of the other byte order.
constexpr std::uint64_t ByteOrder = 0x0102030405060708u;
constexpr std::uint64_t Version = 1;
constexpr std::uint64_t RecordWords = sizeof(TLogRecord) / sizeof(std::uint64_t);
static_assert(sizeof(TLogRecord) == 32);

// A checksum of words, fast enough for tens of megabytes.
struct TWordSum {
    std::uint64_t Sum = 0x243F6A8885A308D3u;
    void Add(const std::uint64_t* words, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Sum = (Sum ^ words[i]) * 0x9E3779B97F4A7C15u;
            Sum ^= Sum >> 31;
        }
    }
};

void PutText(std::vector<std::uint64_t>& words, const std::string& text) {
    words.push_back(text.size());
    for (std::size_t at = 0; at < text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
        words.push_back(word);
    }
}

// Reads the words of a kept file in order; false once one is missing.
class TWordReader {
public:
    explicit TWordReader(std::istream& in) : in_(in) {}
    bool Word(std::uint64_t& word) {
        if (!in_.read(reinterpret_cast<char*>(&word), sizeof word))
            return false;
        sum_.Add(&word, 1);
        return true;
    }
    bool Text(std::string& text, std::size_t limit) {
        std::uint64_t size = 0;
        if (!Word(size) || size > limit)
            return false;
        std::vector<std::uint64_t> words((size + 7) / 8);
        if (!in_.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(words.size() * 8)))
            return false;
        sum_.Add(words.data(), words.size());
        text.assign(reinterpret_cast<const char*>(words.data()), static_cast<std::size_t>(size));
        return true;
    }
    bool Words(std::uint64_t* words, std::size_t count) {
        if (!in_.read(reinterpret_cast<char*>(words), static_cast<std::streamsize>(count * 8)))
            return false;
        sum_.Add(words, count);
        return true;
    }
    // Whether the checksum that follows is that of every word read, and nothing comes after it.
    bool SumMatches() {
        const std::uint64_t expected = sum_.Sum;
        std::uint64_t stored = 0;
        if (!in_.read(reinterpret_cast<char*>(&stored), sizeof stored) || stored != expected)
            return false;
        return in_.peek() == std::char_traits<char>::eof();
    }

private:
    std::istream& in_;
    TWordSum sum_;
};

} // namespace

void TLogIndex::WriteKept() const {
    const Source& source = *source_;
    std::vector<std::uint64_t> header(1);
    std::memcpy(header.data(), Magic, sizeof Magic);
    header.push_back(ByteOrder);
    header.push_back(Version);
    PutText(header, source.Path);
    header.insert(header.end(),
                  {source.Identity.Volume, source.Identity.File, source.End, source.EndedByCtrlZ ? 1u : 0u,
                   source.ResumeAt, source.HeadSum, source.TailSum,
                   static_cast<std::uint64_t>(source.ModifiedAt), source.TailRecord ? 1u : 0u});
    const TLogRecord tail = source.TailRecord.value_or(TLogRecord::Free());
    header.insert(header.end(), tail.words_, tail.words_ + RecordWords);
    header.push_back(source.Samples.size());
    header.insert(header.end(), source.Samples.begin(), source.Samples.end());
    header.push_back(records_.size());
    TWordSum sum;
    sum.Add(header.data(), header.size());
    sum.Add(records_.empty() ? nullptr : records_.data()->words_, records_.size() * RecordWords);

    // A kept index that cannot be written is left out: the next run reads the log whole.
    platform::ReplaceFileWith(
        keptFile_, platform::TemporaryNameBeside(keptFile_),
        {{reinterpret_cast<const char*>(header.data()), header.size() * 8},
         {reinterpret_cast<const char*>(records_.data()), records_.size() * sizeof(TLogRecord)},
         {reinterpret_cast<const char*>(&sum.Sum), sizeof sum.Sum}});
}

void TLogIndex::TakeKept(Reading& reading) {
    const std::optional<std::string> bytes = platform::ReadOwnPlainFile(keptFile_);
    if (!bytes)
        return;
    std::istringstream in(*bytes);
    TWordReader words(in);
    std::uint64_t magic = 0, order = 0, version = 0;
    if (!words.Word(magic) || std::memcmp(&magic, Magic, sizeof Magic) != 0 || !words.Word(order) ||
        order != ByteOrder || !words.Word(version) || version != Version)
        return;
    Source kept;
    std::uint64_t fields[9];
    if (!words.Text(kept.Path, 1 << 16) || kept.Path != reading.Path || !words.Words(fields, 9))
        return;
    kept.Identity = {fields[0], fields[1]};
    kept.End = fields[2];
    kept.EndedByCtrlZ = fields[3] == 1;
    kept.ResumeAt = fields[4];
    kept.HeadSum = fields[5];
    kept.TailSum = fields[6];
    kept.ModifiedAt = static_cast<std::int64_t>(fields[7]);
    TLogRecord tail = TLogRecord::Free();
    std::uint64_t samples = 0, count = 0;
    if (fields[3] > 1 || fields[8] > 1 || kept.ResumeAt > kept.End ||
        !words.Words(tail.words_, RecordWords) || !words.Word(samples) || samples != LogSampleCount)
        return;
    if (fields[8] == 1) {
        if (tail.IsFree() || tail.Offset() != kept.ResumeAt)
            return;
        kept.TailRecord = tail;
    }
    kept.Samples.resize(samples);
    if (!words.Words(kept.Samples.data(), samples) || !words.Word(count))
        return;
    // The log: the same file, as long at least, unchanged where it was when
    // kept; not touched since, when it did not grow.
    const std::uint64_t size = reading.Size();
    if (reading.Identity() != kept.Identity || size < kept.End ||
        (size == kept.End && reading.File->ModifiedAt() != kept.ModifiedAt) ||
        LogSamples(reading.ReadAt(), kept.End) != kept.Samples)
        return;
    // Exactly the records the file holds, followed by its checksum: a count
    // read wrong would otherwise ask for any memory at all.
    const std::uintmax_t fileSize = bytes->size();
    const std::streamoff at = in.tellg();
    if (at < 0 || count > fileSize / sizeof(TLogRecord) ||
        fileSize - static_cast<std::uintmax_t>(at) != count * sizeof(TLogRecord) + sizeof(std::uint64_t))
        return;
    TLogRecords records;
    records.resize(static_cast<std::size_t>(count));
    if (!words.Words(records.empty() ? nullptr : records.data()->words_, records.size() * RecordWords) ||
        !words.SumMatches())
        return;
    // Each name once, in order, each line within the log.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TLogRecord& record = records[i];
        if (record.IsFree() ||
            record.Offset() + std::min(record.Length(), TLogRecord::LengthMask - 1) > kept.End ||
            (i > 0 && records[i - 1].CompareName(record) <= 0))
            return;
    }
    records_ = std::move(records);
    sorted_ = true;
    keptEnd_ = kept.End;
    source_ = std::move(kept);
    if (!Unchanged(reading)) {
        records_ = TLogRecords();
        source_.reset();
    }
}

} // namespace gryndle
