#pragma once
// What the log index tests hold an index to, and how they write a log.

#include "core/platform/text/text_reader.h"
#include "core/review/log/log_index.h"
#include "core/review/log/log_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

// The same records, in the same order, as an index of the log read whole.
inline void ExpectSameRecords(const TLogIndex& index, const TLogIndex& whole, const std::string& why) {
    ASSERT_EQ(index.Count(), whole.Count()) << why;
    for (std::size_t i = 0; i < whole.Count(); ++i) {
        ASSERT_EQ(index[i].Name(), whole[i].Name()) << why << ", record " << i;
        ASSERT_EQ(index[i].Offset(), whole[i].Offset()) << why << ", record " << i;
        ASSERT_EQ(index[i].Length(), whole[i].Length()) << why << ", record " << i;
    }
}

// A line that names a message, as a plain reading finds it.
struct TPlainNamedLine {
    std::string Name; // in capitals
    std::uint64_t Offset, Length;
};

// The latest line of each name in text, in the index's order, as reading
// every line and looking would find them.
inline std::vector<TPlainNamedLine> LatestNamedLines(const std::string& text) {
    std::vector<TPlainNamedLine> plain;
    platform::TTextLineReader reader{std::string_view(text)};
    std::string_view line;
    while (reader.ReadLine(line)) {
        if (std::string name = LogLineMessageName(line); !name.empty())
            plain.push_back({name, reader.OffsetOf(line), line.size()});
    }
    std::sort(plain.begin(), plain.end(), [](const TPlainNamedLine& a, const TPlainNamedLine& b) {
        return a.Name != b.Name ? a.Name > b.Name : a.Offset > b.Offset;
    });
    plain.erase(
        std::unique(plain.begin(), plain.end(),
                    [](const TPlainNamedLine& a, const TPlainNamedLine& b) { return a.Name == b.Name; }),
        plain.end());
    return plain;
}

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace gryndle
