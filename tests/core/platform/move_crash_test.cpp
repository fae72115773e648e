// A move across file systems killed at random points: after the recovery that
// the next start runs, every message is whole under its name in exactly one
// of the two folders, and no scan lists a leftover.

#include "core/platform/files.h"
#include "core/review/quarantine_scan.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;

// True only when the file is there and its bytes match in full, so false may mean absent or
// partial. The test therefore pairs it with an existence check to tell a half-written message
// under its final name from no message at all.
bool Whole(const std::string& path, const std::string& content) {
    return testkit::Exists(path) && testkit::ReadFile(path) == content;
}

TEST(MoveCrash, AMoveKilledAnywhereLeavesTheMessageWholeInOneFolder) {
    std::string source = testkit::OtherFileSystemFolder();
    if (source.empty())
        GTEST_SKIP() << "no second file system at hand";
    testkit::TempDir target;
    std::mt19937 random(42);
    std::string message(4 << 20, '\0');
    // Varied letters make a short or misplaced stretch of a copy differ from the message. The
    // fixed seed gives the same content each time.
    for (char& c : message)
        c = static_cast<char>('a' + random() % 26);

    // The child leaves through _exit, so it runs none of the destructors of the objects it shares
    // by copy with the parent, such as the target folder's.
    auto moveInChild = [&]() {
        pid_t child = fork();
        if (child == 0) {
            try {
                MoveFileNoReplace(source + "/A.MSG", target / "A.MSG");
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        return child;
    };
    auto reset = [&] {
        fs::remove_all(source);
        fs::create_directories(source);
        for (const auto& entry : fs::directory_iterator(target.Path()))
            fs::remove_all(entry.path());
        testkit::WriteFile(source + "/A.MSG", message);
    };

    // How long one whole move takes, to spread the kills over it.
    reset();
    auto start = std::chrono::steady_clock::now();
    pid_t child = moveInChild();
    int status = 0;
    waitpid(child, &status, 0);
    auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(Whole(target / "A.MSG", message));

    int killedMidway = 0;
    for (int run = 0; run < 80; ++run) {
        reset();
        // The remainder gives a delay from zero up to the whole measured time, both included.
        // Adding one also keeps the divisor from being zero.
        auto delay = std::chrono::microseconds(random() % (whole.count() + 1));
        child = moveInChild();
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        // Waiting before the recovery ensures the child has ended, so nothing still moves files
        // while they are examined.
        waitpid(child, &status, 0);
        // A child that finished before the signal exits normally and is not counted here.
        killedMidway += WIFSIGNALED(status) ? 1 : 0;

        RecoverInterruptedMoves(source);
        bool inSource = Whole(source + "/A.MSG", message);
        bool inTarget = Whole(target / "A.MSG", message);
        // Two booleans that differ mean exactly one whole copy: this refuses both a loss and a
        // double.
        EXPECT_NE(inSource, inTarget) << "run " << run << " killed after " << delay.count() << " us";
        EXPECT_TRUE(inSource || !testkit::Exists(source + "/A.MSG")) << "a partial message under its name";
        EXPECT_TRUE(inTarget || !testkit::Exists(target / "A.MSG")) << "a partial message under its name";
        for (const std::string& folder : {source + "/", target.Folder()}) {
            TMessageNames names;
            ScanQuarantine(names, folder);
            EXPECT_LE(names.size(), 1u) << "a leftover is listed in " << folder;
        }
        for (const auto& entry : fs::directory_iterator(source))
            EXPECT_EQ(entry.path().filename().string().find(".journal"), std::string::npos) << "journal left";
    }
    fs::remove_all(source);
    EXPECT_GT(killedMidway, 10) << "too few kills landed during the move to tell anything";
}

} // namespace
} // namespace gryndle::platform
