#pragma once
// What the log index tests hold an index to, and how they write a log.

#include "core/review/log/log_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace gryndle
