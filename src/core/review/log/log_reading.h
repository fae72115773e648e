#pragma once
// What the log index reads a log through, shared by its loads and the index
// it keeps between runs.

#include "core/platform/files/files.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// The source of one load or read-back: the log file, or text in memory.
struct TLogIndex::Reading {
    std::string Path; // empty for text
    std::optional<platform::TInputFile> File;
    std::string_view Text;

    explicit Reading(const std::string& path) : Path(path), File(std::in_place, path) {}
    explicit Reading(std::string_view text) : Text(text) {}

    platform::TFileIdentity Identity() { return File ? File->Identity() : platform::TFileIdentity{}; }
    std::uint64_t Size() const { return File ? File->Size() : Text.size(); }
    TReadAt ReadAt() {
        if (File) {
            return [file = &*File](std::uint64_t offset, char* buffer, std::size_t size) {
                std::size_t got = 0;
                while (got < size) {
                    std::size_t more = file->ReadAt(offset + got, buffer + got, size - got);
                    if (more == 0)
                        break;
                    got += more;
                }
                return got;
            };
        }
        return [text = Text](std::uint64_t offset, char* buffer, std::size_t size) -> std::size_t {
            if (offset >= text.size())
                return 0;
            std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, text.size() - offset));
            std::memcpy(buffer, text.data() + offset, got);
            return got;
        };
    }
};

// What a scan of the source from some line on found; its records go to a table.
struct TLogIndex::Scanned {
    std::uint64_t ReadUpTo = 0;
    std::uint64_t LastLineStart = 0;
    std::optional<std::uint64_t> CtrlZAt;
    std::optional<TLogRecord> FirstRecord;
    std::optional<TLogRecord> LastRecord;
    std::uint64_t LastRecordOffset = 0;

    // Scans the lines that start from from on and before stop.
    template <class Records>
    void Scan(const TReadAt& readAt, std::uint64_t from, std::uint64_t stop, Records& records) {
        TLogScanner scanner(readAt, from, stop);
        TNamedLine line;
        while (scanner.Next(line)) {
            // A name that cannot be packed comes only from a file cut short while it was read.
            if (std::optional<TLogRecord> record =
                    TLogRecord::OfName(line.Name, line.NameLength, line.Offset, line.Length)) {
                records.Add(*record);
                if (!FirstRecord)
                    FirstRecord = *record;
                LastRecord = *record;
            }
        }
        if (LastRecord)
            LastRecordOffset = LastRecord->Offset();
        ReadUpTo = scanner.ReadUpTo();
        LastLineStart = scanner.LastLineStart();
        CtrlZAt = scanner.CtrlZAt();
    }
};

// Checksums of windows of a few KB spread evenly through the first end bytes,
// the first and the last among them; empty when the source no longer holds them.
constexpr std::uint64_t LogSampleCount = 16;
std::vector<std::uint64_t> LogSamples(const TReadAt& readAt, std::uint64_t end);

} // namespace gryndle
