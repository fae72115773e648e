// A stranger who can create, rename and delete entries in the quarantine or the
// relay folder (the mail server's account, another user of a shared folder)
// plants, swaps and deletes names around a pair move, live and after a crash.
// Whatever the stranger does, no message is erased, replaced, doubled or
// redirected: the relay folder's final names hold the real bytes or nothing,
// the real message and envelope each stand in exactly one place (unless the
// stranger took one away), and every planted file is left as it was. A message
// without its envelope, moved alone, is held to the same.

#include "core/platform/pair_move/pair_move.h"
#include "stranger_world.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gryndle::platform {
namespace {

namespace fs = std::filesystem;
using strangers::Hidden;
using strangers::Layout;
using strangers::Planted;
using strangers::RealEnvelope;
using strangers::RealMessage;
using strangers::World;
using testkit::ReadFile;
using testkit::WriteFile;

std::vector<Layout> Layouts() {
    std::vector<Layout> layouts;
    for (bool alone : {false, true}) {
        const std::string what = alone ? ", the message alone" : "";
        layouts.push_back({"one file system" + what, "", "", alone});
        if (std::string other = testkit::OtherFileSystemFolder(); !other.empty()) {
            layouts.push_back({"quarantine elsewhere" + what, other, "", alone});
            layouts.push_back({"relay elsewhere" + what, "", testkit::OtherFileSystemFolder(), alone});
        }
    }
    return layouts;
}

// The token of the move's hidden names, from a name in the folder; empty when none.
std::string TokenIn(const std::string& folder, const std::string& suffix) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(".gryndle-", 0) == 0 && name.size() > 9 + suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(9, name.size() - 9 - suffix.size());
    }
    return std::string();
}

// A stranger's moves, made from the move's own step seam: when the claimed
// message appears in the quarantine, and when it has left it.
struct Stranger {
    std::function<void(const World&, const std::string&token)> onClaimed, onLeft;
};
const World* watched = nullptr;
const Stranger* stranger = nullptr;
std::string seenToken;
int phase = 0;
bool took = false;   // the stranger took the real message away
int plantedLeft = 0; // the planted entries standing once the stranger acted

void StrangerStep() {
    std::string token = TokenIn(watched->trash, ".claimed-msg");
    if (phase == 0 && !token.empty()) {
        phase = 1;
        seenToken = token;
        if (stranger->onClaimed)
            stranger->onClaimed(*watched, token);
        plantedLeft = watched->PlantedLeft();
    } else if (phase == 1 && token.empty()) {
        phase = 2;
        if (stranger->onLeft)
            stranger->onLeft(*watched, seenToken);
        plantedLeft = watched->PlantedLeft();
    }
}

// The claimed message taken away and something else put under its name.
std::function<void(const World&, const std::string&)>
SwapClaimedFor(const std::function<void(const std::string& outside, const std::string& name)>& plant) {
    return [plant](const World& w, const std::string& token) {
        const std::string claimed = Hidden(w.trash, token, ".claimed-msg");
        fs::rename(claimed, w.trash + "/taken");
        took = true;
        WriteFile(w.trash + "/outside", Planted);
        plant(w.trash + "/outside", claimed);
    };
}

TEST(StrangerFiles, NothingPlantedOrSwappedDuringALiveMoveReplacesOrRedirectsTheMessage) {
    const std::pair<const char*, Stranger> strangers[] = {
        {"a clash planted for the envelope, then a file in the claimed message's name",
         {[](const World& w, const std::string& token) {
              WriteFile(Hidden(w.relay, token, ".copy-rcp"), Planted);
          },
          [](const World& w, const std::string& token) {
              WriteFile(Hidden(w.trash, token, ".claimed-msg"), Planted);
          }}},
        {"the claimed envelope's and the staged message's names planted",
         {[](const World& w, const std::string& token) {
              WriteFile(Hidden(w.trash, token, ".claimed-rcp"), Planted);
              WriteFile(Hidden(w.relay, token, ".copy-msg"), Planted);
          },
          nullptr}},
        {"the claimed message swapped for a link",
         {SwapClaimedFor(
              [](const std::string& outside, const std::string& name) { fs::create_symlink(outside, name); }),
          nullptr}},
        {"the claimed message swapped for a hard link",
         {SwapClaimedFor([](const std::string& outside, const std::string& name) {
              fs::create_hard_link(outside, name);
          }),
          nullptr}},
        {"the claimed message swapped for a FIFO",
         {SwapClaimedFor([](const std::string&, const std::string& name) { mkfifo(name.c_str(), 0600); }),
          nullptr}},
        {"the claimed message swapped for a folder",
         {SwapClaimedFor([](const std::string&, const std::string& name) { fs::create_directory(name); }),
          nullptr}},
        {"the staged message swapped for a link in the relay folder",
         {nullptr,
          [](const World& w, const std::string& token) {
              const std::string staged = Hidden(w.relay, token, ".copy-msg");
              if (fs::exists(staged)) {
                  fs::rename(staged, w.relay + "/taken");
                  took = true;
                  fs::create_symlink("/etc/passwd", staged);
              }
          }}},
    };
    for (const Layout& shape : Layouts()) {
        const std::string& layout = shape.Name;
        for (const auto& [what, who] : strangers) {
            World world(shape);
            watched = &world;
            stranger = &who;
            phase = 0;
            took = false;
            plantedLeft = 0;
            SetMoveStepHook(&StrangerStep);
            int code = world.Move();
            SetMoveStepHook(nullptr);
            EXPECT_EQ(world.Harm(took), "") << layout << ": " << what << " (move gave " << code << ")";
            if (took) {
                EXPECT_EQ(code, 5) << layout << ": " << what << ": refused as access denied";
            }
            EXPECT_EQ(world.PlantedLeft(), plantedLeft)
                << layout << ": " << what << ": the planted files are left";
            EXPECT_TRUE(world.Recover().empty() || code != 0) << layout << ": " << what;
        }
    }
}

// The process that runs the action, killed at the given step of it (0: never).
bool RunKilledAt(int step, const std::function<void()>& action) {
    static int steps = 0, killAt = 0;
    pid_t child = fork();
    if (child == 0) {
        steps = 0;
        killAt = step;
        SetMoveStepHook(+[] {
            if (++steps == killAt)
                raise(SIGKILL);
        });
        action();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

TEST(StrangerFiles, NothingPlantedOrDeletedAfterACrashMakesTheRecoveryReplaceOrEraseTheMessage) {
    using Plant = std::function<bool(const World&, const std::string& token)>; // true: it took a file away
    const std::pair<const char*, Plant> plants[] = {
        {"a file in the claimed message's name",
         [](const World& w, const std::string& token) {
             if (!fs::exists(Hidden(w.trash, token, ".claimed-msg")))
                 WriteFile(Hidden(w.trash, token, ".claimed-msg"), Planted);
             return false;
         }},
        {"a file in the claimed envelope's name",
         [](const World& w, const std::string& token) {
             if (!fs::exists(Hidden(w.trash, token, ".claimed-rcp")))
                 WriteFile(Hidden(w.trash, token, ".claimed-rcp"), Planted);
             return false;
         }},
        {"files in both staged names",
         [](const World& w, const std::string& token) {
             for (const char* suffix : {".copy-msg", ".copy-rcp"}) {
                 if (!fs::exists(Hidden(w.relay, token, suffix)))
                     WriteFile(Hidden(w.relay, token, suffix), Planted);
             }
             return false;
         }},
        {"the staged copies deleted",
         [](const World& w, const std::string& token) {
             // Only a copy goes: its original waits under its claimed name. A renamed file is the message
             // itself.
             for (const char* kind : {"msg", "rcp"}) {
                 if (fs::exists(Hidden(w.trash, token, (std::string(".claimed-") + kind).c_str())))
                     fs::remove(Hidden(w.relay, token, (std::string(".copy-") + kind).c_str()));
             }
             return false;
         }},
    };
    for (const Layout& shape : Layouts()) {
        const std::string& layout = shape.Name;
        World world(shape);
        for (const auto& [what, plant] : plants) {
            int killed = 0;
            for (int step = 1;; ++step) {
                world.Reset();
                if (!RunKilledAt(step, [&] { world.Move(); }))
                    break;
                std::string token;
                for (const std::string& name : world.state.Journals()) {
                    if (name.rfind("move-", 0) == 0)
                        token = name.substr(5, name.size() - 5 - 8);
                }
                if (token.empty())
                    continue; // killed before its journal was written: nothing of it to plant on
                ++killed;
                bool taken = plant(world, token);
                int planted = world.PlantedLeft();
                world.Recover();
                EXPECT_EQ(world.Harm(taken), "")
                    << layout << ": killed at step " << step << ", then " << what;
                EXPECT_EQ(world.PlantedLeft(), planted) << layout << ": killed at step " << step << ", then "
                                                        << what << ": the planted files are left";
            }
            EXPECT_GE(killed, 5) << layout << ": " << what;
        }
    }
}

// A stranger that owns the message (the mail server's account may link its
// own files) gives every file of the move it finds under a hidden name a
// second name of its own, once, at the given step of the move.

void GiveSecondNames(const World& w) {
    for (const std::string& folder : {w.trash, w.relay}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".gryndle-", 0) == 0 && fs::is_regular_file(fs::symlink_status(entry.path())))
                fs::create_hard_link(entry.path(), folder + "/second" + name);
        }
    }
}

// What a second name left: "" when the pair stands whole under its own names
// in one folder and no file of the move is left under a hidden name.
std::string HarmOfSecondNames(const World& w) {
    for (const std::string& folder : {w.trash, w.relay}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind(".gryndle-", 0) == 0)
                return entry.path().string() + " is left";
        }
    }
    for (const std::string& folder : {w.trash, w.relay}) {
        if (fs::exists(folder + "/A.MSG") && ReadFile(folder + "/A.MSG") == RealMessage &&
            (w.alone || (fs::exists(folder + "/A.RCP") && ReadFile(folder + "/A.RCP") == RealEnvelope)))
            return std::string();
    }
    return "the pair is under neither folder's names";
}

// A move that meets a stranger's act at the given step: live, from the move's
// step hook, or after the move was killed there. False once the move has
// fewer steps.
void (*strangerAct)(const World&) = nullptr;
int actStep = 0, stepsSeen = 0;

bool MoveMeetingStrangerAt(World& world, int step, bool crash, void (*act)(const World&)) {
    world.Reset();
    if (crash) {
        if (!RunKilledAt(step, [&] { world.Move(); }))
            return false;
        act(world);
        return true;
    }
    watched = &world;
    strangerAct = act;
    actStep = step;
    stepsSeen = 0;
    SetMoveStepHook(+[] {
        if (++stepsSeen == actStep)
            strangerAct(*watched);
    });
    world.Move();
    SetMoveStepHook(nullptr);
    return stepsSeen >= step;
}

TEST(StrangerFiles, ASecondNameGivenToAFileOfTheMoveNeverLeavesItHidden) {
    for (const Layout& shape : Layouts()) {
        const std::string& layout = shape.Name;
        World world(shape);
        for (bool crash : {false, true}) {
            for (int step = 1; MoveMeetingStrangerAt(world, step, crash, GiveSecondNames); ++step) {
                world.Recover();
                EXPECT_EQ(HarmOfSecondNames(world), "")
                    << layout << (crash ? ": killed at step " : ": live, at step ") << step;
            }
        }
    }
}

// A stranger who can delete in the relay folder deletes each copy the move
// made there and creates a file of its own of the same size under its name,
// once, at the given step; most file systems give a new file the number just
// freed, so the stranger's file carries the identity the journal recorded for
// the copy. Counts the files that got it.
int reused = 0;

void ReplaceCopies(const World& w) {
    for (const auto& entry : fs::directory_iterator(w.relay)) {
        const std::string path = entry.path().string(), name = entry.path().filename().string();
        struct stat copy;
        if (name.rfind(".gryndle-", 0) != 0 || lstat(path.c_str(), &copy) != 0 || !S_ISREG(copy.st_mode))
            continue;
        fs::remove(path);
        WriteFile(path, std::string(static_cast<std::size_t>(copy.st_size), 'x'));
        struct stat made;
        reused += lstat(path.c_str(), &made) == 0 && made.st_ino == copy.st_ino;
    }
}

TEST(StrangerFiles, AStrangersFileUnderACopysFreedNumberIsNeitherPlacedNorCostsTheOriginal) {
    std::string other = testkit::OtherFileSystemFolder();
    if (other.empty())
        GTEST_SKIP() << "no second file system at hand";
    reused = 0;
    for (bool alone : {false, true}) {
        // The copies are made in the temporary folder's file system, which may reuse file numbers.
        World world({"quarantine elsewhere", other, "", alone});
        for (bool crash : {false, true}) {
            for (int step = 1; MoveMeetingStrangerAt(world, step, crash, ReplaceCopies); ++step) {
                world.Recover();
                EXPECT_EQ(world.Harm(false), "")
                    << (alone ? "alone, " : "") << (crash ? "killed at step " : "live, at step ") << step;
            }
        }
    }
    if (reused == 0)
        GTEST_SKIP() << "this file system gave no new file a freed number";
}

} // namespace

} // namespace gryndle::platform
