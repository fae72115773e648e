#include "core/review/log/log_index.h"

#include "core/platform/errors.h"
#include "core/review/log/latest_lines.h"
#include "core/review/log/log_reading.h"
#include "core/review/log/log_scan.h"
#include "core/review/log/wanted_lines.h"
#include "core/review/quarantine/name_order.h"
#include "core/support/fileutils.h"
#include "core/support/two_cores.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace gryndle {

namespace {

// Checksummed at the start of the file and before the end of the last load.
constexpr std::size_t SumWindow = 4096;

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

} // namespace

std::vector<std::uint64_t> LogSamples(const TReadAt& readAt, std::uint64_t end) {
    std::vector<std::uint64_t> sums;
    const std::uint64_t window = std::min<std::uint64_t>(end, SumWindow);
    for (std::uint64_t i = 0; i < LogSampleCount; ++i) {
        const std::uint64_t from = (end - window) / (LogSampleCount - 1) * i;
        std::optional<std::uint64_t> sum = Checksum(readAt, from, from + window);
        if (!sum)
            return {};
        sums.push_back(*sum);
    }
    return sums;
}

namespace {

// Where a focused reading's records go: the wanted names' to their table,
// the hashes of all others to the part's filter.
struct TOtherNamesApart {
    TWantedLines& Lines;
    std::vector<std::uint64_t>& Others;
    void Add(const TLogRecord& record) { Lines.Add(record, Others); }
};

} // namespace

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
    const std::optional<TLogRecord> record = TLogRecord::Of(name, offset, length);
    if (!record)
        throw std::invalid_argument("no message name");
    records_.push_back(*record);
    sorted_ = false;
}

void TLogIndex::Clear() {
    records_ = TLogRecords();
    stretches_.clear();
    notInStretches_.clear();
    text_ = std::string();
    path_.clear();
    sorted_ = true;
    source_.reset();
    keepDue_ = false;
}

std::size_t TLogIndex::HeldBytes() const {
    std::size_t stretches = 0;
    for (const Stretch& stretch : stretches_)
        stretches += stretch.Others.Bits().size() * sizeof(std::uint32_t);
    return records_.capacity() * sizeof(TLogRecord) + text_.size() + stretches;
}

void TLogIndex::Sort() {
    if (sorted_)
        return;
    SortRecords(records_.data(), records_.data() + records_.size());
    KeepLatestLines();
    sorted_ = true;
}

void TLogIndex::Load(const std::string& logFile, const std::vector<std::string>* quarantineNames) {
    if (!PlainFileExists(logFile)) {
        Clear();
        return;
    }
    try {
        Reading reading(logFile);
        // Only a run's first load: one that reads whole later has found the log changed.
        if (!source_ && !keptFile_.empty() && !keptTried_) {
            keptTried_ = true;
            TakeKept(reading);
        }
        LoadFrom(reading, reading.Size(), quarantineNames);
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

void TLogIndex::LoadText(std::string_view text, const std::vector<std::string>* quarantineNames) {
    std::string copy(text);
    Reading reading{std::string_view(copy)};
    LoadFrom(reading, copy.size(), quarantineNames);
    text_ = std::move(copy);
}

void TLogIndex::LoadFrom(Reading& reading, std::uint64_t size,
                         const std::vector<std::string>* quarantineNames) {
    path_ = reading.Path;
    const bool whole = !GoOn(reading, size);
    if (whole)
        ReadWhole(reading, size, quarantineNames);
    // Kept again once the log has grown well past the kept index, so that a
    // start never reads on over more than that.
    constexpr std::uint64_t KeepAgainAfter = 64 << 20;
    keepDue_ =
        source_ && reading.File && !keptFile_.empty() && (whole || source_->End > keptEnd_ + KeepAgainAfter);
}

void TLogIndex::Keep() {
    if (!keepDue_ || !source_)
        return;
    keepDue_ = false;
    WriteKept();
    keptEnd_ = source_->End;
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
        auto found = std::lower_bound(records_.begin(), records_.end(), *last.TailRecord, TInRecordOrder());
        // A focused reading keeps no line of a name the quarantine did not
        // hold: the last line read again then adds its record.
        if (found != records_.end() && !SortsBefore(*last.TailRecord, *found))
            dropAt = static_cast<std::size_t>(found - records_.begin());
        else if (stretches_.empty())
            return false;
    }
    Scanned scanned;
    TLatestLines found;
    scanned.Scan(reading.ReadAt(), last.ResumeAt, UINT64_MAX, found);
    // The unfinished last line lay partly outside every checksum: written over
    // with another name, its record cannot simply give way, since an earlier
    // line of its name (or a later record behind it) may count again.
    if (last.TailRecord && (!scanned.FirstRecord || scanned.FirstRecord->Offset() != last.ResumeAt ||
                            scanned.FirstRecord->CompareName(*last.TailRecord) != 0))
        return false;
    TLogRecords added;
    added.reserve(found.Count());
    found.MoveInto(added);
    std::sort(added.begin(), added.end(), TInRecordOrder());
    MergeIn(added, dropAt);
    KeepLatestLines();
    Remember(reading, scanned);
    return true;
}

void TLogIndex::ReadWhole(Reading& reading, std::uint64_t size,
                          const std::vector<std::string>* quarantineNames) {
    // The last load's records are given back before this one's are gathered.
    records_ = TLogRecords();
    source_.reset();
    stretches_.clear();
    notInStretches_.clear();
    // The table of the names looked for is made only for a reading of the
    // whole: a start that takes the kept index makes none.
    std::optional<TWantedNames> wanted;
    if (quarantineNames) {
        wanted.emplace(quarantineNames->size(), FreshNameSeed());
        for (const std::string& name : *quarantineNames) {
            if (std::optional<TLogRecord> record =
                    TLogRecord::Of(std::string_view(name).substr(0, MaxNameLength), 0, 0))
                wanted->Add(*record);
        }
    }
    const TReadAt readAt = reading.ReadAt();
    // A big log is read by two cores, in parts of whole lines that each takes
    // in turn, the second through its own handle; the records are those of one
    // reading, since a table keeps the later line of a name whichever came first.
    constexpr std::uint64_t ShareFrom = 32 << 20;
    constexpr std::uint64_t PartBytes = 16 << 20;
    std::vector<std::uint64_t> starts{0};
    std::optional<Reading> second;
    // A focused reading notes the other names of each part in a filter of its
    // own: parts of the same size, so that a name is looked for in few bytes.
    if ((size >= ShareFrom && HasTwoCores()) || (wanted && size > PartBytes)) {
        // Each part begins just after a line end; a line longer than a part
        // is looked through once.
        for (std::uint64_t from = PartBytes; from < size; from = std::max(from + PartBytes, starts.back())) {
            const std::optional<std::uint64_t> start = LineStartFrom(readAt, from, size);
            if (!start || *start >= size)
                break;
            starts.push_back(*start);
        }
        if (starts.size() > 1 && HasTwoCores() && reading.File) {
            second.emplace(reading.Path);
            if (second->Identity() != reading.Identity())
                second.reset();
        } else if (starts.size() > 1 && HasTwoCores()) {
            second.emplace(reading.Text);
        }
        if (!second && !wanted)
            starts.resize(1);
    }
    std::vector<Scanned> parts;
    TLatestLines tables[2];
    std::optional<TWantedLines> lines[2];
    std::vector<TNameFilter> others;
    auto readParts = [&](std::size_t count) {
        parts.assign(count, Scanned());
        for (TLatestLines& table : tables)
            table = TLatestLines();
        if (wanted && !lines[0]) {
            if (second)
                lines[1].emplace(*wanted);
            lines[0].emplace(TWantedLines::TakingSlotsOf(*wanted));
        } else if (wanted) {
            for (std::optional<TWantedLines>& mine : lines) {
                if (mine)
                    mine->ForgetLines();
            }
        }
        if (wanted)
            others.assign(count, TNameFilter());
        auto readPart = [&](int core, std::size_t part) {
            const std::uint64_t stop = part + 1 < count ? starts[part + 1] : UINT64_MAX;
            const TReadAt& partReadAt = core == 0 ? readAt : second->ReadAt();
            if (!wanted) {
                parts[part].Scan(partReadAt, starts[part], stop, tables[core]);
                return;
            }
            thread_local std::vector<std::uint64_t> otherNames;
            otherNames.clear();
            TWantedLines& mine = *lines[core];
            TOtherNamesApart sink{mine, otherNames};
            parts[part].Scan(partReadAt, starts[part], stop, sink);
            mine.Flush(otherNames);
            TNameFilter filter(otherNames.size());
            for (std::uint64_t hash : otherNames)
                filter.Add(hash);
            others[part] = std::move(filter);
        };
        if (count > 1 && second)
            ShareOnTwoCores(count, [&](int core, std::size_t part) { readPart(core, part); });
        else
            for (std::size_t part = 0; part < count; ++part)
                readPart(0, part);
    };
    readParts(starts.size());
    // A Ctrl-Z ends the text: the parts after it are read no more.
    const auto ended =
        std::find_if(parts.begin(), parts.end(), [](const Scanned& part) { return part.CtrlZAt; });
    if (ended != parts.end() && ended + 1 != parts.end())
        readParts(static_cast<std::size_t>(ended - parts.begin()) + 1);
    if (wanted) {
        if (lines[1])
            lines[0]->TakeIn(*lines[1]);
        lines[1].reset();
        records_.reserve(wanted->Count() + wanted->Count() / 32 + 1024);
        lines[0]->MoveInto(records_);
        lines[0].reset();
        for (std::size_t part = 0; part < parts.size(); ++part)
            stretches_.push_back(Stretch{starts[part], std::move(others[part])});
        stretchSeed_ = wanted->Seed();
    } else {
        tables[0].TakeIn(tables[1]);
        // Room for what the lines a refresh appends take, without moving every record.
        const std::size_t count = tables[0].Count();
        records_.reserve(count + count / 32 + 1024);
        tables[0].MoveInto(records_);
    }
    SortRecords(records_.data(), records_.data() + records_.size());
    sorted_ = true;
    Remember(reading, parts.back());
    if (source_ && !stretches_.empty())
        stretchesEnd_ = source_->End;
    else
        stretches_.clear();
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
    if (reading.File && !keptFile_.empty()) {
        next.ModifiedAt = reading.File->ModifiedAt();
        next.Samples = LogSamples(readAt, next.End);
    }
    source_ = std::move(next);
}

void TLogIndex::MergeIn(const TLogRecords& added, std::optional<std::size_t> dropAt) {
    // One pass from the back, which moves each record behind the first place
    // that changes once: a big index takes a few new lines in one sweep.
    //
    // In place, because the write position out never passes an unread record
    // (those at i and before): out - i is the number of added records still to
    // place, less one while the dropped record lies ahead. So out > i, except
    // with one added record left and the drop ahead, where out == i. That
    // record is the greatest added, and the added hold the dropped record's
    // line read again (the same name and place, at least as long), which sorts
    // before every record behind the drop: records_[i] is then copied onto
    // itself, and the added record is written only once the drop is passed.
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

void TLogIndex::KeepLatestLines() {
    records_.resize(static_cast<std::size_t>(
        KeepFirstOfEachName(records_.data(), records_.data() + records_.size()) - records_.data()));
}

void ClearLogIndex(TLogIndex& index) {
    index.Clear();
}

void LoadLogIndex(TLogIndex& index, const std::string& logFile) {
    index.Load(logFile);
}

void LoadLogIndex(TLogIndex& index, const std::string& logFile,
                  const std::vector<std::string>& quarantineNames) {
    index.Load(logFile, &quarantineNames);
}

} // namespace gryndle
