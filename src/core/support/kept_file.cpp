/*
 * Writes and reads a file of 64-bit words: a header of magic, byte order and version, then the
 * content, then a checksum. The writer gathers parts and sums the words as they are added, so
 * WriteTo has only the sum to append. The reader checks size, sum and header in its constructor,
 * and its reads fail unless all of them held. The content carries no type marks, so it must be
 * read in the order it was written.
 */
#include "core/support/kept_file.h"

#include "core/platform/files/files.h"

#include <algorithm>
#include <cstring>

namespace gryndle {

namespace {

// Read back as another number on a processor of the other byte order.
constexpr std::uint64_t ByteOrder = 0x0102030405060708u;

// Only the first eight bytes count; a shorter magic is filled up with zero bytes.
std::uint64_t MagicWord(std::string_view magic) {
    std::uint64_t word = 0;
    std::memcpy(&word, magic.data(), std::min<std::size_t>(magic.size(), sizeof word));
    return word;
}

// Four lanes, so that tens of megabytes are summed without one long chain of
// multiplications; it finds damage, not forgery (the file is the user's own).
void SumInto(std::uint64_t (&sum)[4], std::size_t& count, const std::uint64_t* words, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, ++count) {
        // The count runs on across calls, so the sum does not depend on how the words were split
        // among them: word 5 goes into lane 1 either way.
        std::uint64_t& lane = sum[count & 3];
        lane = (lane ^ words[i]) * 0x9E3779B97F4A7C15u;
        lane ^= lane >> 31;
    }
}

void StartSum(std::uint64_t (&sum)[4]) {
    sum[0] = 0x243F6A8885A308D3u;
    sum[1] = 0x13198A2E03707344u;
    sum[2] = 0xA4093822299F31D0u;
    sum[3] = 0x082EFA98EC4E6C89u;
}

std::uint64_t EndSum(const std::uint64_t (&sum)[4], std::size_t count) {
    return (sum[0] ^ (sum[1] * 3) ^ (sum[2] * 5) ^ (sum[3] * 7)) + count;
}

} // namespace

TKeptFileWriter::TKeptFileWriter(std::string_view magic, std::uint64_t version) {
    StartSum(sum_);
    Word(MagicWord(magic));
    Word(ByteOrder);
    Word(version);
}

void TKeptFileWriter::Sum(const std::uint64_t* words, std::size_t count) {
    SumInto(sum_, count_, words, count);
}

void TKeptFileWriter::Word(std::uint64_t word) {
    pending_.push_back(word);
    Sum(&word, 1);
}

void TKeptFileWriter::SetPendingAside() {
    if (pending_.empty())
        return;
    // Moving the vector keeps its buffer where it is, so the view made below stays valid.
    owned_.push_back(std::move(pending_));
    pending_.clear();
    parts_.emplace_back(reinterpret_cast<const char*>(owned_.back().data()), owned_.back().size() * 8);
}

void TKeptFileWriter::Words(const std::uint64_t* words, std::size_t count) {
    if (count == 0)
        return;
    // The words gathered so far must come before this block. The block itself is not copied: the
    // caller keeps it alive and unchanged until WriteTo.
    SetPendingAside();
    parts_.emplace_back(reinterpret_cast<const char*>(words), count * 8);
    Sum(words, count);
}

// Ten bytes take three words: the length, eight bytes, then two bytes and six zeros.
void TKeptFileWriter::Text(std::string_view text) {
    Word(text.size());
    for (std::size_t at = 0; at < text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
        Word(word);
    }
}

bool TKeptFileWriter::WriteTo(const std::string& path) {
    SetPendingAside();
    const std::uint64_t sum = EndSum(sum_, count_);
    // The sum goes into a copy, so parts_ holds content alone and can still be added to.
    std::vector<std::string_view> parts = parts_;
    parts.emplace_back(reinterpret_cast<const char*>(&sum), sizeof sum);
    return platform::ReplaceFileWith(path, path + ".new", parts);
}

TKeptFileReader::TKeptFileReader(const std::string& path, std::string_view magic, std::uint64_t version) {
    std::optional<platform::TFileBytes> bytes = platform::ReadOwnPlainFile(path);
    if (!bytes || bytes->Size % 8 != 0 || bytes->Size < 4 * 8)
        return;
    bytes_ = std::move(*bytes);
    end_ = bytes_.Size / 8 - 1;
    std::uint64_t sum[4];
    StartSum(sum);
    std::size_t count = 0;
    SumInto(sum, count, bytes_.Words.data(), end_);
    sound_ = bytes_.Words[end_] == EndSum(sum, count);
    // Words refuses to read while sound_ is false, so the sum is judged first.
    std::uint64_t header[3] = {};
    sound_ = sound_ && Words(header, 3) && header[0] == MagicWord(magic) && header[1] == ByteOrder &&
             header[2] == version;
}

bool TKeptFileReader::Words(std::uint64_t* words, std::size_t count) {
    if (!sound_ || count > end_ - at_)
        return false;
    std::memcpy(words, bytes_.Words.data() + at_, count * 8);
    at_ += count;
    return true;
}

bool TKeptFileReader::Word(std::uint64_t& word) {
    return Words(&word, 1);
}

bool TKeptFileReader::Text(std::string& text, std::size_t limit) {
    std::uint64_t size = 0;
    const std::size_t start = at_;
    // On failure the place returns to the length word, so the same text can be tried with a larger
    // limit.
    if (!Word(size) || size > limit || (size + 7) / 8 > end_ - at_) {
        at_ = start;
        return false;
    }
    text.assign(bytes_.Data() + at_ * 8, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>((size + 7) / 8);
    return true;
}

} // namespace gryndle
