// A stranger in a process of its own races many pair moves as fast as the
// system tells it of them: planted clashes, a claimed message swapped for a
// link, files planted under freed hidden names. No file of the stranger's is
// ever relayed, and every real message and envelope stands exactly once.

#include "core/platform/pair_move/pair_move.h"
#include "stranger_world.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using strangers::Entries;
using strangers::Hidden;
using strangers::Planted;
using strangers::World;
using testkit::WriteFile;

// A stranger in a process of its own, as fast as the system tells it: the
// moment a move's claimed message appears in the quarantine, it plants a
// clash for the envelope in the relay folder and tries to swap the claimed
// message for a link; once the claimed name is free again, it plants a file
// there. Runs until it is killed.
[[noreturn]] void PlantWithInotify(const std::string& trash, const std::string& relay) {
    int watch = inotify_init1(IN_CLOEXEC);
    // A claim is a rename: watching renames only, the stranger never answers its own links.
    if (watch < 0 || inotify_add_watch(watch, trash.c_str(), IN_MOVED_TO | IN_MOVED_FROM) < 0)
        _exit(3);
    alignas(inotify_event) char buffer[65536];
    int swaps = 0;
    for (;;) {
        ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            std::string name = event->len > 0 ? event->name : "";
            const std::string suffix = ".claimed-msg";
            if (name.rfind(".gryndle-", 0) != 0 || name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string token = name.substr(9, name.size() - 9 - suffix.size());
            const std::string claimed = trash + "/" + name;
            if (event->mask & IN_MOVED_TO) {
                close(open(Hidden(relay, token, ".copy-rcp").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
                // A name of its own each time: the stranger's own link, swapped again, must not replace what
                // it took.
                const std::string taken = trash + "/taken-" + token + "-" + std::to_string(++swaps);
                if (rename(claimed.c_str(), taken.c_str()) == 0)
                    symlink("/etc/passwd", claimed.c_str());
            } else {
                int fd = open(claimed.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd >= 0) {
                    ssize_t put = write(fd, Planted.data(), Planted.size());
                    close(fd);
                    (void)put;
                }
            }
        }
    }
}

// Every third message has no envelope and moves alone, as Archive moves it.
bool AloneIn(int round) {
    return round % 3 == 2;
}

// Moves of many messages, a pair of its own each round, while the stranger
// plants; a move that the stranger spoiled is refused with nothing moved.
void RelayMany(const std::string& trash, const std::string& relay, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        const std::string name = "M" + std::to_string(round);
        WriteFile(trash + "/" + name + ".MSG", "message " + std::to_string(round));
        if (!AloneIn(round))
            WriteFile(trash + "/" + name + ".RCP", "envelope " + std::to_string(round));
        testkit::IoErrorCodeOf([&] {
            MovePair(trash, relay, name + ".MSG", name + ".RCP",
                     AloneIn(round) ? TLoneMessage::MoveAlone : TLoneMessage::Refuse);
        });
    }
}

// How many of the stranger's planted files stand in the relay folder: it took part.
int PlantedInRelay(const std::string& relay) {
    int planted = 0;
    for (const auto& [name, bytes] : Entries(relay))
        planted += name.rfind(".gryndle-", 0) == 0 && bytes.empty();
    return planted;
}

// What the relays left, looked at once the stranger stopped: "" when the
// relay folder holds whole real pairs only and every message and envelope
// stands exactly once.
std::string HarmOfRelays(const std::string& trash, const std::string& relay, int rounds) {
    auto inTrash = Entries(trash), inRelay = Entries(relay);
    for (int round = 0; round < rounds; ++round) {
        const std::string name = "M" + std::to_string(round), number = std::to_string(round);
        const std::string message = "message " + number, envelope = "envelope " + number;
        if (inRelay.count(name + ".MSG") || inRelay.count(name + ".RCP")) {
            if (inRelay[name + ".MSG"] != message ||
                inRelay[name + ".RCP"] != (AloneIn(round) ? "" : envelope))
                return name + ": the relay folder holds " + inRelay[name + ".MSG"] + " and " +
                       inRelay[name + ".RCP"];
        }
        for (const std::string& real : {message, envelope}) {
            if (AloneIn(round) && real == envelope)
                continue;
            int copies = 0;
            for (const auto* folder : {&inTrash, &inRelay}) {
                for (const auto& [entry, bytes] : *folder)
                    copies += bytes == real;
            }
            if (copies != 1)
                return name + ": " + std::to_string(copies) + " files hold " + real;
        }
    }
    return std::string();
}

} // namespace

TEST(StrangerFiles, ARacingStrangerInANonStickyFolderNeverGetsItsFileRelayed) {
    World world({"one file system", "", ""});
    fs::remove(world.trash + "/A.MSG");
    fs::remove(world.trash + "/A.RCP");
    pid_t planter = fork();
    if (planter == 0)
        PlantWithInotify(world.trash, world.relay);
    usleep(100000); // the watch is set up
    RelayMany(world.trash, world.relay, 150);
    kill(planter, SIGKILL);
    waitpid(planter, nullptr, 0);
    EXPECT_EQ(HarmOfRelays(world.trash, world.relay, 150), "");
    EXPECT_GT(PlantedInRelay(world.relay), 0) << "the stranger took part";
}

TEST(StrangerFiles, AnotherUserInStickyFoldersCanNeitherReplaceNorRedirectAMessage) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to play two users";
    // Two user ids that no account uses: the one running Gryndle and the stranger.
    uid_t mover = 64101, other = 64102;
    while (getpwuid(mover) != nullptr || getpwuid(other) != nullptr)
        mover += 2, other += 2;
    testkit::TempDir dir;
    chmod(dir.Path().c_str(), 0755);
    const std::string trash = dir / "trash", relay = dir / "relay", state = dir / "state";
    for (const std::string& folder : {trash, relay}) {
        fs::create_directory(folder);
        chmod(folder.c_str(), 01777);
    }
    fs::create_directory(state);
    ASSERT_EQ(chown(state.c_str(), mover, mover), 0);
    chmod(state.c_str(), 0700);
    pid_t planter = fork();
    if (planter == 0) {
        if (setgid(other) != 0 || setuid(other) != 0)
            _exit(4);
        PlantWithInotify(trash, relay);
    }
    usleep(100000);
    pid_t moving = fork();
    if (moving == 0) {
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        if (setgid(mover) != 0 || setuid(mover) != 0)
            _exit(4);
        RelayMany(trash, relay, 150);
        _exit(0);
    }
    int status = 0;
    waitpid(moving, &status, 0);
    kill(planter, SIGKILL);
    waitpid(planter, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the moves ran as the unprivileged user";
    EXPECT_EQ(HarmOfRelays(trash, relay, 150), "")
        << "in sticky folders the stranger can plant names but take nothing";
    EXPECT_GT(PlantedInRelay(relay), 0) << "the stranger took part";
}

} // namespace gryndle::platform
