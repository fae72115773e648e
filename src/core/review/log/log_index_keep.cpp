// The index kept between runs of the program, taken only when every part of
// it checks out against itself and against the log.

#include "core/review/log/log_index.h"
#include "core/review/log/log_reading.h"
#include "core/support/kept_file.h"

#include <new>
#include <string>

namespace gryndle {

namespace {

constexpr std::string_view Magic = "GRYLOGX1";
constexpr std::uint64_t Version = 2;
constexpr std::uint64_t RecordWords = sizeof(TLogRecord) / sizeof(std::uint64_t);
static_assert(sizeof(TLogRecord) == 32);

} // namespace

void TLogIndex::WriteKept() const {
    const Source& source = *source_;
    TKeptFileWriter kept(Magic, Version);
    kept.Text(source.Path);
    for (std::uint64_t word :
         {source.Identity.Volume, source.Identity.File, source.End, std::uint64_t(source.EndedByCtrlZ),
          source.ResumeAt, source.HeadSum, source.TailSum, static_cast<std::uint64_t>(source.ModifiedAt),
          std::uint64_t(source.TailRecord.has_value())})
        kept.Word(word);
    const TLogRecord tail = source.TailRecord.value_or(TLogRecord::Free());
    for (std::uint64_t word : tail.words_)
        kept.Word(word);
    kept.Word(source.Samples.size());
    for (std::uint64_t sample : source.Samples)
        kept.Word(sample);
    // A focused reading's stretches: the seed of their filters, where they
    // end, and each one's start and filter, two of its 32-bit words a word.
    kept.Word(stretches_.size());
    if (!stretches_.empty()) {
        kept.Word(stretchSeed_);
        kept.Word(stretchesEnd_);
    }
    for (const Stretch& stretch : stretches_) {
        const std::vector<std::uint32_t>& bits = stretch.Others.Bits();
        kept.Word(stretch.Start);
        kept.Word(bits.size() / 2);
        for (std::size_t i = 0; i < bits.size(); i += 2)
            kept.Word(std::uint64_t(bits[i]) | std::uint64_t(bits[i + 1]) << 32);
    }
    kept.Word(records_.size());
    if (!records_.empty())
        kept.Words(records_.data()->words_, records_.size() * RecordWords);
    // A kept index that cannot be written is left out: the next run reads the log whole.
    kept.WriteTo(keptFile_);
}

void TLogIndex::TakeKept(Reading& reading) {
    // A kept index too big for the memory left is left out like a damaged one:
    // the log is read whole, and says so if that fails too.
    try {
        TakeKeptFile(reading);
    } catch (const std::bad_alloc&) {
        records_ = TLogRecords();
        stretches_.clear();
        source_.reset();
    }
}

void TLogIndex::TakeKeptFile(Reading& reading) {
    TKeptFileReader words(keptFile_, Magic, Version);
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
    std::vector<Stretch> stretches;
    std::uint64_t stretchCount = 0, stretchSeed = 0, stretchesEnd = 0;
    if (!words.Words(kept.Samples.data(), samples) || !words.Word(stretchCount) ||
        stretchCount > words.WordsLeft() ||
        (stretchCount > 0 &&
         (!words.Word(stretchSeed) || !words.Word(stretchesEnd) || stretchesEnd > kept.End)))
        return;
    for (std::uint64_t i = 0; i < stretchCount; ++i) {
        // Stretches in order from the log's start, each with a filter of whole blocks.
        std::uint64_t start = 0, filterWords = 0;
        if (!words.Word(start) || !words.Word(filterWords) || filterWords == 0 || filterWords % 4 != 0 ||
            filterWords > words.WordsLeft() || (i == 0) != (start == 0) ||
            (i > 0 && start <= stretches.back().Start) || start >= stretchesEnd)
            return;
        std::vector<std::uint64_t> pairs(static_cast<std::size_t>(filterWords));
        std::vector<std::uint32_t> bits;
        bits.reserve(pairs.size() * 2);
        if (!words.Words(pairs.data(), pairs.size()))
            return;
        for (std::uint64_t pair : pairs) {
            bits.push_back(static_cast<std::uint32_t>(pair));
            bits.push_back(static_cast<std::uint32_t>(pair >> 32));
        }
        stretches.push_back(Stretch{start, TNameFilter::OfBits(std::move(bits))});
    }
    // Exactly the records the file holds: a count read wrong would otherwise
    // ask for any memory at all.
    if (!words.Word(count) || count != words.WordsLeft() / RecordWords ||
        words.WordsLeft() % RecordWords != 0)
        return;
    // The log: the same file, as long at least, unchanged where it was when
    // kept; not touched since, when it did not grow.
    const std::uint64_t size = reading.Size();
    if (reading.Identity() != kept.Identity || size < kept.End ||
        (size == kept.End && reading.File->ModifiedAt() != kept.ModifiedAt) ||
        LogSamples(reading.ReadAt(), kept.End) != kept.Samples)
        return;
    TLogRecords records;
    records.resize(static_cast<std::size_t>(count));
    if (!words.Words(records.empty() ? nullptr : records.data()->words_, records.size() * RecordWords) ||
        !words.AtEnd())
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
    stretches_ = std::move(stretches);
    stretchSeed_ = stretchSeed;
    stretchesEnd_ = stretchesEnd;
    notInStretches_.clear();
    keptEnd_ = kept.End;
    source_ = std::move(kept);
    if (!Unchanged(reading)) {
        records_ = TLogRecords();
        stretches_.clear();
        source_.reset();
    }
}

} // namespace gryndle
