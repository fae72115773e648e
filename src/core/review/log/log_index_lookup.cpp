// Finding the line of a name: the record looked up, or looked for in the
// stretches a focused reading read, and read back from the log.

#include "core/platform/text/line_ends.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_reading.h"
#include "core/support/fileutils.h"

#include <algorithm>

namespace gryndle {

namespace {

using platform::CR;
using platform::CtrlZ;
using platform::LF;

// The latest line of one name a scan finds.
struct TLatestOfName {
    const TLogRecord& Name;
    std::optional<TLogRecord> Line;
    void Add(const TLogRecord& record) {
        if (record.SameName(Name))
            Line = record;
    }
};

} // namespace

std::optional<TLogLine> TLogIndex::ReadLine(const TLogRecord& record, std::size_t keep) const {
    // A log gone since is no longer the one loaded; a load finds it missing.
    if (!source_ || (!path_.empty() && !PlainFileExists(path_)))
        return std::nullopt;
    std::optional<Reading> reading;
    if (path_.empty())
        reading.emplace(std::string_view(text_));
    else
        reading.emplace(path_);
    if (!Unchanged(*reading))
        return std::nullopt;
    const TReadAt readAt = reading->ReadAt();
    const std::uint64_t end = source_->End;
    const std::uint64_t offset = record.Offset();
    std::uint64_t length = record.Length();
    if (length == TLogRecord::LengthMask)
        length = LineEndFrom(readAt, offset + length, end) - offset;
    if (offset + length > end)
        return std::nullopt;
    // The line must still stand between two line ends where it was found, with none in it.
    if (LineEndFrom(readAt, offset, offset + length) != offset + length)
        return std::nullopt;
    char before = LF;
    if (offset > 0 && readAt(offset - 1, &before, 1) != 1)
        return std::nullopt;
    char after = LF;
    if (offset + length < end && readAt(offset + length, &after, 1) != 1)
        return std::nullopt;
    if ((before != LF && before != CR) || (after != LF && after != CR && after != CtrlZ))
        return std::nullopt;
    // And still name the message it was indexed for: another line of the same
    // length written in its place passes every check above.
    if (NameOfLineAt(readAt, offset, length) != record.Name())
        return std::nullopt;
    TLogLine line;
    line.Start.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, keep)));
    if (readAt(offset, line.Start.data(), line.Start.size()) != line.Start.size())
        return std::nullopt;
    line.RestBytes = length - line.Start.size();
    return line;
}

std::optional<TLogLine> TLogIndex::FindLine(std::string_view upperName, std::size_t keep) {
    bool logChanged = false;
    const TLogRecord* record = FindOrLookFor(upperName, logChanged);
    // A name the stretches could not be looked through for is looked up
    // again in the log as it is now, like a line that no longer reads back.
    if (record == nullptr && !logChanged)
        return std::nullopt;
    if (record != nullptr) {
        if (std::optional<TLogLine> line = ReadLine(*record, keep))
            return line;
    }
    // Read whole: what changed may lie where going on from the last load would not look.
    source_.reset();
    if (path_.empty())
        LoadText(std::string(text_));
    else
        Load(std::string(path_));
    record = FindOrLookFor(upperName, logChanged);
    return record != nullptr ? ReadLine(*record, keep) : std::nullopt;
}

const TLogRecord* TLogIndex::FindOrLookFor(std::string_view upperName, bool& logChanged) {
    logChanged = false;
    if (const TLogRecord* record = FindRecord(upperName))
        return record;
    const std::optional<TLogRecord> probe = TLogRecord::Probe(upperName);
    if (!probe || stretches_.empty() ||
        std::any_of(notInStretches_.begin(), notInStretches_.end(),
                    [&](const TLogRecord& name) { return name.SameName(*probe); }))
        return nullptr;
    logChanged = !LookThroughStretches(*probe);
    return FindRecord(upperName);
}

bool TLogIndex::LookThroughStretches(const TLogRecord& probe) {
    std::optional<Reading> reading;
    if (path_.empty())
        reading.emplace(std::string_view(text_));
    else if (PlainFileExists(path_))
        reading.emplace(path_);
    // A log no longer the one loaded is not looked through: the line found
    // would not be read back, and a load reads the log again.
    if (!reading || !source_ || !Unchanged(*reading))
        return false;
    const TReadAt readAt = reading->ReadAt();
    const std::uint64_t hash = probe.NameHash(stretchSeed_);
    // The latest stretch that names it holds its latest line: the lines after
    // the stretches are all in the records.
    for (std::size_t i = stretches_.size(); i-- > 0;) {
        if (!stretches_[i].Others.MayHold(hash))
            continue;
        const std::uint64_t stop = i + 1 < stretches_.size() ? stretches_[i + 1].Start : stretchesEnd_;
        TLatestOfName latest{probe, std::nullopt};
        Scanned().Scan(readAt, stretches_[i].Start, stop, latest);
        if (latest.Line) {
            Sort();
            MergeIn(TLogRecords{*latest.Line}, std::nullopt);
            return true;
        }
    }
    notInStretches_.push_back(probe);
    return true;
}

const TLogRecord* TLogIndex::FindRecord(std::string_view upperName) const {
    // A text that is no Name (too long, a byte no Name holds) equals no record.
    const std::optional<TLogRecord> probe = TLogRecord::Probe(upperName);
    if (!probe)
        return nullptr;
    if (sorted_) {
        auto found = std::lower_bound(records_.begin(), records_.end(), *probe, TInRecordOrder());
        return found != records_.end() && found->CompareName(*probe) == 0 ? &*found : nullptr;
    }
    for (const TLogRecord& record : records_) {
        int order = record.CompareName(*probe);
        if (order == 0)
            return &record;
        if (order < 0)
            return nullptr;
    }
    return nullptr;
}

} // namespace gryndle
