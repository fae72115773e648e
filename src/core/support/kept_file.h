#pragma once
// The files the program keeps in the user's state folder between runs, so
// that a start reads only what changed: words of eight bytes in this
// processor's order, a magic word, the byte order and a version first and a
// checksum of every word last. A file is read back only when it is whole,
// owner-only and the checksum matches; what it says is still checked against
// what it describes.

#include "core/platform/files/files.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle {

class TKeptFileWriter {
public:
    TKeptFileWriter(std::string_view magic, std::uint64_t version);
    void Word(std::uint64_t word);
    // The caller's words, which must stay where they are until WriteTo.
    void Words(const std::uint64_t* words, std::size_t count);
    // Its length, then its bytes, filled up to a whole word.
    void Text(std::string_view text);
    // Written to path + ".new" first, flushed and renamed over path; false
    // when any step failed. A run killed meanwhile leaves that one file, which
    // the next write replaces; of two runs writing at once, the one whose file
    // the other cut into leaves a file whose checksum no longer matches.
    bool WriteTo(const std::string& path);

private:
    void Sum(const std::uint64_t* words, std::size_t count);
    // Ends the words of its own so far as a part, before the caller's block.
    void SetPendingAside();

    // What is written, in order: the words of its own and the caller's
    // blocks, which are written from where they lie.
    std::vector<std::string_view> parts_;
    std::deque<std::vector<std::uint64_t>> owned_;
    std::vector<std::uint64_t> pending_;
    std::uint64_t sum_[4];
    std::size_t count_ = 0;
};

class TKeptFileReader {
public:
    // Reads the file at path; Sound() tells whether it was a plain file of the
    // user's own, whole, of this magic, byte order and version, and its checksum right.
    TKeptFileReader(const std::string& path, std::string_view magic, std::uint64_t version);
    bool Sound() const { return sound_; }
    // Each false, having read nothing, when too few words are left.
    bool Word(std::uint64_t& word);
    bool Words(std::uint64_t* words, std::size_t count);
    bool Text(std::string& text, std::size_t limit);
    // Whether every word but the checksum was read.
    bool AtEnd() const { return sound_ && at_ == end_; }
    // Words left before the checksum.
    std::size_t WordsLeft() const { return sound_ ? end_ - at_ : 0; }

private:
    platform::TFileBytes bytes_;
    std::size_t at_ = 0;  // in words
    std::size_t end_ = 0; // the checksum's place
    bool sound_ = false;
};

} // namespace gryndle
