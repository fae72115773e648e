#include "core/review/log/latest_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

// The loads run in a child process stopped after a time limit, which only
// the POSIX systems give.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

namespace gryndle {
namespace {

// The record of the line at offset that names NAME<number>.MSG.
TLogRecord Named(unsigned number, std::uint64_t offset) {
    char name[32];
    std::snprintf(name, sizeof name, "NAME%08u.MSG", number);
    return *TLogRecord::Of(name, offset, 20);
}

// Runs check in a child process that is stopped after seconds, so that a
// table that never ends a probe fails the test instead of holding it. The
// child's exit code: 0 when check passed, 200 + the signal that ended it.
int RunWithin(unsigned seconds, const std::function<bool()>& check) {
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// One core's table may hold few names or none, the other's many: taken in,
// the table holds each name once with its latest line, whichever held it.
TEST(TLatestLines, TakesInATableOfManyMoreNames) {
    for (unsigned few : {0u, 1000u, 100000u}) {
        for (unsigned many : {100000u, 400000u}) {
            EXPECT_EQ(RunWithin(10,
                                [&] {
                                    TLatestLines table;
                                    TLatestLines other;
                                    for (unsigned i = 0; i < few; ++i)
                                        table.Add(Named(i, 1000u * i));
                                    // The names of table again, on later lines, and new ones.
                                    for (unsigned i = 0; i < many; ++i)
                                        other.Add(Named(i, 1000u * i + 7));
                                    table.TakeIn(other);
                                    TLogRecords records;
                                    table.MoveInto(records);
                                    std::sort(records.begin(), records.end(),
                                              [](const TLogRecord& a, const TLogRecord& b) {
                                                  return SortsBefore(a, b);
                                              });
                                    if (records.size() != std::max(few, many))
                                        return false;
                                    for (std::size_t i = 0; i < records.size(); ++i) {
                                        const unsigned number = static_cast<unsigned>(records.size() - 1 - i);
                                        if (records[i].Name() != Named(number, 0).Name() ||
                                            records[i].Offset() != 1000u * number + (number < many ? 7 : 0))
                                            return false;
                                    }
                                    return true;
                                }),
                      0)
                << few << " names taken in " << many;
        }
    }
}
} // namespace
} // namespace gryndle
#endif
