#include "core/review/log/log_index.h"
#include "core/review/log/log_index_checks.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>

// The loads run in a child process stopped after a time limit, which only
// the POSIX systems give.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

constexpr std::size_t PartBytes = 16 << 20;

// What is wrong with the index of text against one plain reading of its
// lines, the latest line of each name; empty when nothing is.
std::string FirstDifference(const TLogIndex& index, const std::string& text) {
    const std::vector<TPlainNamedLine> plain = LatestNamedLines(text);
    std::ostringstream why;
    if (index.Count() != plain.size())
        why << index.Count() << " records for " << plain.size() << " names; ";
    for (std::size_t i = 0; i < std::min(index.Count(), plain.size()); ++i) {
        if (index[i].Name() != plain[i].Name || index[i].Offset() != plain[i].Offset ||
            index[i].Length() != plain[i].Length) {
            why << "record " << i << " is " << index[i].Name() << " at " << index[i].Offset() << "+"
                << index[i].Length() << ", not " << plain[i].Name << " at " << plain[i].Offset << "+"
                << plain[i].Length;
            break;
        }
    }
    return why.str();
}

// A log line naming a message among others, in the shapes a mail server and
// a damaged file write: names of every length up to beyond 30 in any letter
// case, blanks in them, bytes no name holds before them, NUL and high bytes,
// every line end.
std::string RandomLine(std::mt19937& random, unsigned names) {
    static const std::string nameChars =
        " !#$%&'()-.0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_`abcdefghijklmnopqrstuvwxyz{}~";
    static const std::string before[] = {
        "", "queued ", "12:00 C:\\MAIL\\", "<", std::string("\0x", 2), "\xe9t\xe9 ", "id=", "\x80", ":"};
    static const std::string ends[] = {"\n", "\r", "\r\n", "\n\r", "\r\n"};
    std::string line = before[random() % std::size(before)];
    if (random() % 8 == 0) {
        line += "no name here";
    } else {
        // The name of a pool, so that names come back in later parts.
        std::mt19937 nameRandom(static_cast<unsigned>(random() % names));
        const std::size_t length = 1 + nameRandom() % 40;
        for (std::size_t i = 0; i < length; ++i)
            line += nameChars[nameRandom() % nameChars.size()];
        line += random() % 2 ? ".msg" : ".MsG";
        if (random() % 4 == 0)
            line += " then b.msg";
    }
    return line + ends[random() % std::size(ends)];
}

std::string RandomLog(std::mt19937& random, std::size_t size, unsigned names) {
    std::string text;
    text.reserve(size + 128);
    while (text.size() < size)
        text += RandomLine(random, names);
    return text;
}

// Runs check in a child process stopped after seconds, so that a load that
// never ends fails instead of holding the tests. True when check passed.
bool PassesWithin(unsigned seconds, const std::function<std::string()>& check) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        const std::string why = check();
        if (!why.empty())
            std::fprintf(stderr, "%s\n", why.c_str());
        std::fflush(nullptr);
        _exit(why.empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Logs read by two cores in parts: each name's latest line, whichever part
// and core holds it, as one plain reading finds it.
TEST(LoadLogIndex, ReadingInPartsGivesTheRecordsOfOnePlainReading) {
    TempDir dir;
    const std::string log = dir / "mail.log";
    for (unsigned round = 0; round < 6; ++round) {
        std::mt19937 random(round);
        const std::size_t size = (33u << 20) + random() % (15u << 20);
        const unsigned shape = round;
        std::string text;
        std::string what;
        if (shape == 0) {
            what = "names of a small pool";
            text = RandomLog(random, size, 2000);
        } else if (shape == 1) {
            what = "names of a big pool";
            text = RandomLog(random, size, 3000000);
        } else if (shape == 2) {
            what = "names in the second part alone";
            while (text.size() < PartBytes + 1000)
                text += "no name here\n";
            text += RandomLog(random, PartBytes - 2000, 3000000);
            while (text.size() < size)
                text += "no name here\n";
        } else if (shape == 3) {
            what = "a ctrl-z in some part";
            text = RandomLog(random, size, 200000);
            const std::size_t part = random() % (text.size() / PartBytes);
            const std::size_t at = part * PartBytes + random() % PartBytes;
            text[std::min(at, text.size() - 1)] = '\x1a';
            what += " at " + std::to_string(at);
        } else if (shape == 4) {
            what = "a ctrl-z at the start of a part";
            text = RandomLog(random, size, 200000);
            const std::size_t from = (1 + random() % (text.size() / PartBytes - 1)) * PartBytes;
            const std::size_t at = text.find_first_of("\r\n", from) + 1;
            text[at] = '\x1a';
            what += " at " + std::to_string(at);
        } else {
            what = "a line over several parts";
            text = RandomLog(random, size, 200000);
            const std::size_t at = random() % (PartBytes / 2);
            const std::size_t length = PartBytes + random() % (2 * PartBytes);
            text.replace(at, length,
                         std::string(length - 40, 'w') + "LONG LINE OVER PARTS" + std::string(16, 'L') +
                             ".msg");
        }
        for (bool fromFile : {true, false}) {
            if (fromFile)
                WriteFile(log, text);
            EXPECT_TRUE(PassesWithin(30,
                                     [&] {
                                         TLogIndex index;
                                         if (fromFile)
                                             LoadLogIndex(index, log);
                                         else
                                             index.LoadText(text);
                                         return FirstDifference(index, text);
                                     }))
                << "round " << round << ": " << what << ", " << text.size() << " bytes"
                << (fromFile ? "" : " of text");
        }
    }
}
} // namespace
} // namespace gryndle
#endif
