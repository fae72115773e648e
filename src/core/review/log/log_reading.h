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

// Checksums of windows of a few KB spread evenly through the first end bytes,
// the first and the last among them; empty when the source no longer holds them.
constexpr std::uint64_t LogSampleCount = 16;
std::vector<std::uint64_t> LogSamples(const TReadAt& readAt, std::uint64_t end);

} // namespace gryndle
