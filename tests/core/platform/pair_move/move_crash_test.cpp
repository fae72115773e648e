// Pair moves cut short and pair moves racing: after the recovery that the next
// start runs, the message and its envelope (or a message that moved alone) are
// whole under their names in exactly one folder, and no hidden file or journal
// is left.

#include "core/platform/pair_move/pair_move.h"
#include "core/review/dispositions/dispositions.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFile;

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries[entry.path().filename().string()] = ReadFile(entry.path().string());
    return entries;
}

// The process-wide count of steps, and the step at which the process dies.
int stepsTaken = 0;
int killAtStep = 0;

void CountStep() {
    if (++stepsTaken == killAtStep)
        raise(SIGKILL);
}

// Runs the action in a child killed at the given step (0: never); true when it was killed.
bool RunKilledAt(int step, const std::function<void()>& action) {
    pid_t child = fork();
    if (child == 0) {
        stepsTaken = 0;
        killAtStep = step;
        SetMoveStepHook(&CountStep);
        try {
            action();
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

// Where the two folders lie: one file system, or the quarantine or the relay
// folder on another; and whether the message has its envelope or moves alone.
struct Layout {
    std::string Name;
    std::string TrashRoot, RelayRoot; // a temporary folder of the test's own where empty
    bool Alone = false;
};

// A quarantine and a relay folder as the layout lays them, a state folder of their own.
struct World {
    testkit::TempDir dir;
    testkit::StateHome state;
    std::string trash, relay;
    bool alone;
    std::string message, envelope;
    World(const Layout& layout, std::size_t size)
        : trash(layout.TrashRoot.empty() ? dir / "trash" : layout.TrashRoot),
          relay(layout.RelayRoot.empty() ? dir / "relay" : layout.RelayRoot), alone(layout.Alone),
          message(size, 'm'), envelope("Recipient: <a@b>") {
        for (std::size_t i = 0; i < message.size(); i += 4096)
            message[i] = static_cast<char>('a' + i / 4096 % 26);
    }
    ~World() {
        fs::remove_all(trash);
        fs::remove_all(relay);
    }
    void Reset() {
        for (const std::string& folder : {trash, relay}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        fs::remove_all(state.JournalFolder());
        testkit::WriteFile(trash + "/A.MSG", message);
        if (!alone)
            testkit::WriteFile(trash + "/A.RCP", envelope);
    }
    void Move() const { MovePair(trash, relay, "A.MSG", "A.RCP", TLoneMessage::MoveAlone); }
    std::vector<std::string> Recover() const {
        return RecoverInterruptedMoves({trash, relay}, dir / "activity.LOG");
    }
    // All whole in one folder, nothing else in either, no journal left.
    std::string Fault() const {
        std::map<std::string, std::string> files = {{"A.MSG", message}};
        if (!alone)
            files["A.RCP"] = envelope;
        auto inTrash = Snapshot(trash), inRelay = Snapshot(relay);
        if (!(inTrash == files && inRelay.empty()) && !(inRelay == files && inTrash.empty()))
            return std::to_string(inTrash.size()) + " entries in the quarantine, " +
                   std::to_string(inRelay.size()) + " in the relay folder, not the move's files whole in one";
        if (!state.Journals().empty())
            return "a journal is left: " + state.Journals()[0];
        return std::string();
    }
};

std::vector<Layout> Layouts() {
    std::vector<Layout> layouts;
    for (bool alone : {false, true}) {
        const std::string what = alone ? ", the message alone" : "";
        layouts.push_back({"one file system" + what, "", "", alone});
        if (std::string other = testkit::OtherFileSystemFolder(); !other.empty()) {
            layouts.push_back({"from another file system" + what, other, "", alone});
            layouts.push_back({"to another file system" + what, "", testkit::OtherFileSystemFolder(), alone});
        }
    }
    return layouts;
}

TEST(MoveCrash, AKillAtEveryStepOfAPairMoveAndOfItsRecoveryLeavesThePairWholeInOneFolder) {
    for (const Layout& shape : Layouts()) {
        const std::string& layout = shape.Name;
        World world(shape, 2500000); // three writes of a copy
        int movesKilled = 0;
        for (int moveStep = 1;; ++moveStep) {
            world.Reset();
            if (!RunKilledAt(moveStep, [&] { world.Move(); })) {
                EXPECT_EQ(world.Fault(), "") << layout << ": the move that ran to its end";
                EXPECT_FALSE(Snapshot(world.relay).empty())
                    << layout << ": the move that ran to its end moved";
                break;
            }
            ++movesKilled;
            // The next start may be killed too, at any of its own steps, before a later one ends it.
            for (int recoveryStep = 1;; ++recoveryStep) {
                if (!RunKilledAt(recoveryStep, [&] { world.Recover(); }))
                    break;
                EXPECT_TRUE(world.Recover().empty()) << layout;
                EXPECT_EQ(world.Fault(), "") << layout << ": move killed at step " << moveStep
                                             << ", recovery at step " << recoveryStep;
                world.Reset();
                RunKilledAt(moveStep, [&] { world.Move(); });
            }
            EXPECT_TRUE(world.Recover().empty()) << layout;
            EXPECT_EQ(world.Fault(), "") << layout << ": move killed at step " << moveStep;
        }
        EXPECT_GE(movesKilled, shape.Alone ? 7 : 9)
            << layout << ": the seam saw too few steps to tell anything";
    }
}

// A stranger's file that takes one of the target names once the move has
// committed, and the journal where the commit shows.
std::string strangerPath;
std::string watchedFolder;
bool strangerPlanted = false;

void PlantStrangerAfterCommit() {
    if (!strangerPlanted) {
        for (const auto& entry : fs::directory_iterator(watchedFolder)) {
            std::string text = ReadFile(entry.path().string());
            if (text.size() >= 7 && text.compare(text.size() - 7, 7, "commit\n") == 0) {
                testkit::WriteFile(strangerPath, "a stranger's file");
                strangerPlanted = true;
            }
        }
    }
    CountStep();
}

// A move turned back by a name taken after its commit, killed at any step of
// its undoing: the next start puts the pair back and leaves the stranger's file be.
TEST(MoveCrash, AMoveTurnedBackByAClashAndKilledLeavesTheStrangersFileAlone) {
    for (const Layout& shape : Layouts()) {
        const std::string& layout = shape.Name;
        for (const char* taken : {"A.RCP", "A.MSG"}) {
            // A message that moves alone never places an envelope: only its own name can clash.
            if (shape.Alone && taken[2] == 'R')
                continue;
            World world(shape, 10000);
            watchedFolder = world.state.JournalFolder();
            strangerPath = world.relay + "/" + taken;
            int movesKilled = 0;
            auto moveKilledAt = [&](int step) {
                world.Reset();
                return RunKilledAt(step, [&] {
                    strangerPlanted = false;
                    SetMoveStepHook(&PlantStrangerAfterCommit);
                    world.Move();
                });
            };
            auto expectStrangerAlone = [&](const std::string& when) {
                EXPECT_TRUE(world.Recover().empty()) << layout << ", " << taken << " taken, " << when;
                EXPECT_EQ(Snapshot(world.relay),
                          (std::map<std::string, std::string>{{taken, "a stranger's file"}}))
                    << layout << ", " << taken << " taken, " << when;
                EXPECT_EQ(Snapshot(world.trash).size(), shape.Alone ? 1u : 2u)
                    << layout << ", " << taken << " taken, " << when;
                EXPECT_TRUE(world.state.Journals().empty()) << layout << ", " << taken << " taken, " << when;
            };
            for (int moveStep = 1; moveKilledAt(moveStep); ++moveStep) {
                if (!testkit::Exists(strangerPath))
                    continue; // killed before the commit
                ++movesKilled;
                for (int recoveryStep = 1; RunKilledAt(recoveryStep, [&] { world.Recover(); });
                     ++recoveryStep) {
                    expectStrangerAlone("move killed at step " + std::to_string(moveStep) +
                                        ", recovery at step " + std::to_string(recoveryStep));
                    moveKilledAt(moveStep);
                }
                expectStrangerAlone("move killed at step " + std::to_string(moveStep));
            }
            expectStrangerAlone("the move that ran to its end");
            EXPECT_GE(movesKilled, 3) << layout << ", " << taken << " taken";
        }
    }
}

// A move killed once its journal stands, after another process moved the same
// files into the same folder: its recovery has nothing of its own to undo and
// leaves the winner's files in place.
const World* racedWorld = nullptr;

TEST(MoveCrash, TheRecoveryOfAMoveThatLostTheRaceLeavesTheWinnersFilesInPlace) {
    for (const Layout& shape : Layouts()) {
        World world(shape, 10000);
        racedWorld = &world;
        world.Reset();
        EXPECT_TRUE(RunKilledAt(0, [] {
            // The third step ends the journal's creation, after every name was checked.
            SetMoveStepHook(+[] {
                if (++stepsTaken < 3)
                    return;
                SetMoveStepHook(nullptr);
                racedWorld->Move();
                raise(SIGKILL);
            });
            racedWorld->Move();
        })) << shape.Name;
        EXPECT_EQ(world.state.Journals().size(), 1u) << shape.Name << ": the loser's journal stands";
        const std::vector<std::string> warned = world.Recover();
        // The loser's journal is named: none of its files stands under a name of its own.
        EXPECT_TRUE(warned.size() == 1 &&
                    warned[0].ends_with(": a file of this move is under none of its names"))
            << shape.Name << ": " << warned.size() << " warnings";
        EXPECT_EQ(world.Fault(), "") << shape.Name;
        EXPECT_TRUE(Snapshot(world.trash).empty()) << shape.Name << ": nothing came back";
    }
}

TEST(MoveCrash, AMoveKilledAtARandomMomentLeavesThePairWholeInOneFolder) {
    std::string other = testkit::OtherFileSystemFolder();
    if (other.empty())
        GTEST_SKIP() << "no second file system at hand";
    for (bool alone : {false, true}) {
        World world({"from another file system", other, "", alone}, 4 << 20);
        std::mt19937 random(42);
        world.Reset();
        auto start = std::chrono::steady_clock::now();
        RunKilledAt(0, [&] { world.Move(); });
        auto whole =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        for (int run = 0; run < 40; ++run) {
            world.Reset();
            auto delay = std::chrono::microseconds(random() % (whole.count() + 1));
            pid_t child = fork();
            if (child == 0) {
                try {
                    world.Move();
                } catch (...) {
                }
                _exit(0);
            }
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            EXPECT_TRUE(world.Recover().empty());
            EXPECT_EQ(world.Fault(), "")
                << (alone ? "alone, " : "") << "run " << run << " killed after " << delay.count() << " us";
        }
    }
}

// Two processes dispose of the same message at the same moment: one wins, the
// other is told "File not found" and changes nothing. The last rounds race for
// a message without its envelope, which Relay refuses and Archive moves alone:
// there the first process archives it into the other folder.
TEST(MoveRace, AMoveAgainstArchiveOrDeleteHasOneWinnerAndNeverDoublesOrRevives) {
    testkit::TempDir dir;
    testkit::StateHome state;
    const std::string trash = dir / "trash/", relay = dir / "relay/", archive = dir / "archive/";
    std::string other = testkit::OtherFileSystemFolder();
    const std::string relays[] = {relay, other.empty() ? relay : other + "/"};
    using Action = std::function<void(const std::string&)>;
    TLoneMessage lone = TLoneMessage::Refuse;
    const std::pair<const char*, Action> rivals[] = {
        {"archive",
         [&](const std::string&) {
             MoveMessagePair(trash, archive, "A.MSG", LoneMessageRule(TDisposition::Archive));
         }},
        {"delete", [&](const std::string&) { EraseMessagePair(trash, "A.MSG"); }},
    };
    for (int round = 0; round < 160; ++round) {
        const bool alone = round >= 120;
        const std::size_t files = alone ? 1 : 2;
        lone = alone ? TLoneMessage::MoveAlone : TLoneMessage::Refuse;
        const std::string& target = relays[round % 2];
        const auto& [rivalName, rival] = rivals[round / 2 % 2];
        for (const std::string& folder : {trash, target, archive}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        testkit::WriteFile(trash + "A.MSG", std::string(300000, 'm'));
        if (!alone)
            testkit::WriteFile(trash + "A.RCP", "envelope");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int which = 0; which < 2; ++which) {
            children[which] = fork();
            if (children[which] == 0) {
                close(go[1]);
                char start;
                if (read(go[0], &start, 1) != 1)
                    _exit(99);
                int code = testkit::IoErrorCodeOf([&] {
                    if (which == 0)
                        MoveMessagePair(trash, target, "A.MSG", lone);
                    else
                        rival(target);
                });
                _exit(code);
            }
        }
        close(go[0]);
        ASSERT_EQ(write(go[1], "gg", 2), 2);
        close(go[1]);
        int codes[2];
        for (int which = 0; which < 2; ++which) {
            int status = 0;
            waitpid(children[which], &status, 0);
            codes[which] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        EXPECT_TRUE((codes[0] == 0 && codes[1] == 2) || (codes[0] == 2 && codes[1] == 0))
            << "round " << round << " against " << rivalName << ": codes " << codes[0] << " and " << codes[1];
        auto inTrash = Snapshot(trash), inRelay = Snapshot(target), inArchive = Snapshot(archive);
        EXPECT_TRUE(inTrash.empty()) << "round " << round << " against " << rivalName << ": brought back";
        std::size_t placesHolding = (inRelay.size() == files) + (inArchive.size() == files);
        if (codes[0] == 0)
            EXPECT_TRUE(inRelay.size() == files && inArchive.empty()) << "round " << round;
        else
            EXPECT_TRUE(inRelay.empty() && placesHolding == (std::string(rivalName) == "archive" ? 1u : 0u))
                << "round " << round << " against " << rivalName;
    }
    EXPECT_TRUE(state.Journals().empty());
    if (!other.empty())
        fs::remove_all(other);
}

} // namespace
} // namespace gryndle::platform
