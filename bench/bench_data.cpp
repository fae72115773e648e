// The data the benchmark measures on: a quarantine of message pairs and a
// mail-server log naming them, laid out the same on every run.

#include "bench_data.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace gryndle::bench {

namespace {

// logLines lines, or as many as make logBytes bytes when that is given.
void MakeLog(const std::filesystem::path& log, const std::string& shape, std::size_t pairs,
             std::size_t logLines, std::uint64_t logBytes) {
    std::ofstream out(log, std::ios::binary);
    std::mt19937 random(1);
    std::uint64_t written = 0;
    for (std::size_t i = 0; logBytes > 0 ? written < logBytes : i < logLines; ++i) {
        const std::string line = LogLine(shape, i, pairs, random);
        out << line;
        written += line.size();
    }
}

void MakeQuarantine(const std::filesystem::path& folder, std::size_t pairs) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < pairs; ++i) {
        std::string name = MessageName(i);
        WriteFile(folder / name, Message(i, 20));
        WriteFile(folder / (name.substr(0, name.size() - 4) + ".RCP"),
                  "Return-Path: <sender" + std::to_string(i) +
                      "@example.net>\r\nRecipient: <postmaster@example.org>\r\n");
    }
}

} // namespace

// A mail-server log line; every other line names a message, either after a
// folder path or, in the "blanks" shape, after words ("... queued message
// Q3E69AD.msg for review"), where every name begins with the same words.
std::string LogLine(const std::string& shape, std::size_t i, std::size_t pairs, std::mt19937& random) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "2026-12-14 %02zu:%02zu:%02zu.%03zu ", i / 360000 % 24, i / 6000 % 60,
                  i / 100 % 60, i % 1000);
    std::string line = stamp;
    if (i % 2 == 1)
        line += "smtp: connection from 198.51.100." + std::to_string(i % 250) +
                " closed after 3 commands, 1.2 kB in, 0.4 kB out";
    else if (shape == "blanks")
        line += "queue[" + std::to_string(i % 30000) + "]: queued message " +
                MessageName(random() % (pairs * 2)) + " for review, refused sender" + std::to_string(i) +
                "@example.net";
    else
        line += "relay: refused sender" + std::to_string(i) + "@example.net from 192.0.2." +
                std::to_string(i % 250) + ", parked as D:\\MAIL\\TRASH\\" +
                MessageName(random() % (pairs * 2));
    return line + "\r\n";
}

std::string MessageName(std::size_t i) {
    char name[32];
    static const char* const extensions[] = {".msg", ".MSG", ".Msg", ".mSg"};
    std::snprintf(name, sizeof name, "Q%08zX%s", i * 2654435761u % 0xFFFFFFFFu, extensions[i % 4]);
    return name;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string Message(std::size_t i, std::size_t bodyLines) {
    std::string text = "Received: from mx.relay.example\r\nFrom: <sender" + std::to_string(i) +
                       "@example.net>\r\nTo: <postmaster@example.org>\r\nSubject: Offer number " +
                       std::to_string(i) + "\r\nX-ANTIRELAY: refused 192.0.2." + std::to_string(i % 250) +
                       "\r\n\r\n";
    for (std::size_t line = 0; line < bodyLines; ++line)
        text +=
            "Body line " + std::to_string(line) + " of an unwanted message, padded to a usual length.\r\n";
    return text;
}

void MakeData(const std::filesystem::path& root, std::size_t pairs, std::size_t logLines,
              std::uint64_t logBytes, const std::string& shape) {
    if (!std::filesystem::exists(root / "quarantine"))
        MakeQuarantine(root / "quarantine", pairs);
    MakeLog(root / (shape == "blanks" ? "mail-blanks.log" : "mail.log"), shape, pairs, logLines, logBytes);
}

} // namespace gryndle::bench
