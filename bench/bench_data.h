#pragma once
// The data the benchmark measures on: a quarantine of message pairs and a
// mail-server log naming them, laid out the same on every run.

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

namespace gryndle::bench {

// The name of the i-th message, its extension in one of four letter cases.
std::string MessageName(std::size_t i);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// The i-th message with its header and bodyLines lines of body.
std::string Message(std::size_t i, std::size_t bodyLines);
// A mail-server log line; every other line names one of the first 2 x pairs
// messages, either after a folder path or, in the "blanks" shape, after words
// ("... queued message Q3E69AD.msg for review"), where every name begins alike.
std::string LogLine(const std::string& shape, std::size_t i, std::size_t pairs, std::mt19937& random);
// root/quarantine with pairs message pairs (unless it is there) and a log of
// logLines lines, or as many as make logBytes bytes when that is given, in the
// shape "path" (root/mail.log) or "blanks" (root/mail-blanks.log).
void MakeData(const std::filesystem::path& root, std::size_t pairs, std::size_t logLines,
              std::uint64_t logBytes, const std::string& shape);

} // namespace gryndle::bench
