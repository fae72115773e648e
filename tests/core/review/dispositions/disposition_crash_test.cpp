// Dispositions cut short by a kill at every step, their recovery killed too:
// afterwards every message stands whole in exactly one place, every
// disposition that went through has exactly one activity line, and one that
// did not has none; the log's earlier lines stay first and whole. The same
// program runs natively and, as a Windows program, under wine.

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/review/dispositions/bulk_dispositions.h"
#include "core/review/dispositions/dispositions.h"
#include "testkit/killed_child.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFile;
using testkit::WriteFile;

constexpr const char* Stamp = "[13/Dec/2024:04:37:09]";
constexpr const char* EarlierLine = "[12/Dec/2024:10:00:00] SPAM: X-ANTIRELAY: an earlier one";

TDisposition DispositionNamed(const std::string& verb) {
    for (TDisposition disposition : {TDisposition::Delete, TDisposition::Relay, TDisposition::Archive}) {
        if (verb == DispositionVerb(disposition))
            return disposition;
    }
    throw std::invalid_argument(verb);
}

std::string MessageText(const std::string& name) {
    return "X-ANTIRELAY: refused " + name + "\r\nSubject: offer\r\n\r\nbody of " + name + "\r\n";
}

std::string EnvelopeName(const std::string& name) {
    return name.substr(0, name.size() - 4) + ".RCP";
}

std::string LineOf(TDisposition disposition, const std::string& name) {
    return ActivityLine(Stamp, disposition, "X-ANTIRELAY: refused " + name);
}

// Arguments: the disposition's verb, the quarantine, the target folder, the
// activity log, then the names; one name is the single command's run.
void Dispose(const std::vector<std::string>& a) {
    const TDisposition disposition = DispositionNamed(a[0]);
    const std::vector<std::string> names(a.begin() + 4, a.end());
    if (names.size() == 1) {
        // As the command runs it: the log locked first, the line bound to the pair.
        TActivityLog log(a[3]);
        DisposeOfPair(disposition, a[1], a[2], names[0], log.Record(LineOf(disposition, names[0])));
        return;
    }
    // The settings' folders end with the delimiter.
    DisposeOfMessages(
        names, disposition,
        {a[1] + platform::PathDelim, a[2] + platform::PathDelim, a[3], [] { return std::string(Stamp); }},
        [](std::size_t) { return true; });
}
const bool disposeRegistered = testkit::RegisterChildTask("dispose", Dispose);

// Arguments: the quarantine, the target folder, the activity log.
const bool recoverRegistered = testkit::RegisterChildTask("recover", [](const std::vector<std::string>& a) {
    platform::RecoverInterruptedMoves({a[0], a[1]}, a[2]);
});

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries[entry.path().filename().string()] = ReadFile(entry.path().string());
    return entries;
}

// A quarantine with its messages, a target folder, a state folder and an
// activity log that holds a line already.
struct Scene {
    testkit::TempDir dir;
    testkit::StateHome state;
    TDisposition disposition;
    std::string trash, target, log;
    std::vector<std::string> names;

    Scene(TDisposition what, const std::string& trashRoot, std::vector<std::string> messages)
        : disposition(what), trash(trashRoot.empty() ? dir / "trash" : trashRoot), target(dir / "target"),
          log(dir / "gryndle.LOG"), names(std::move(messages)) {}
    ~Scene() { fs::remove_all(trash); }

    void Reset() const {
        for (const std::string& folder : {trash, target}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        fs::remove_all(state.JournalFolder());
        for (const std::string& name : names) {
            WriteFile(trash + platform::PathDelim + name, MessageText(name));
            WriteFile(trash + platform::PathDelim + EnvelopeName(name), "Recipient: <" + name + "@x>\r\n");
        }
        WriteFile(log, std::string(EarlierLine) + "\r\n");
    }
    std::vector<std::string> Arguments() const {
        std::vector<std::string> arguments = {DispositionVerb(disposition), trash, target, log};
        arguments.insert(arguments.end(), names.begin(), names.end());
        return arguments;
    }
    bool DisposeKilledAt(int step) const { return testkit::RunKilledAt(step, "dispose", Arguments()); }
    bool RecoverKilledAt(int step) const {
        return testkit::RunKilledAt(step, "recover", {trash, target, log});
    }
    std::vector<std::string> Recover() const {
        return platform::RecoverInterruptedMoves({trash, target}, log);
    }

    // Whether a line stands in the log while a journal is still there: the
    // kill fell between writing the line and dropping the journal.
    bool LineBeforeDrop() const {
        return !state.Journals().empty() &&
               ReadFile(log).find(LineOf(disposition, names[0])) != std::string::npos;
    }

    // Each message whole in one place (gone only after Delete), one line for
    // each one no longer in the quarantine and none for one still there, the
    // earlier line first, no journal and no other file left; else what is wrong.
    std::string Fault() const {
        auto inTrash = Snapshot(trash), inTarget = Snapshot(target);
        const std::string text = ReadFile(log);
        std::map<std::string, int> lines;
        std::size_t at = 0;
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            ++lines[text.substr(at, end - at)];
        if (at != text.size() || text.rfind(std::string(EarlierLine) + "\r\n", 0) != 0 ||
            lines[EarlierLine] != 1)
            return "the log is not its earlier line and whole lines after it";
        lines.erase(EarlierLine);
        for (const std::string& name : names) {
            int places = 0;
            for (auto* folder : {&inTrash, &inTarget}) {
                if (!folder->count(name) && !folder->count(EnvelopeName(name)))
                    continue;
                ++places;
                if ((*folder)[name] != MessageText(name) || !folder->count(EnvelopeName(name)))
                    return name + " is not whole with its envelope";
                folder->erase(name);
                folder->erase(EnvelopeName(name));
            }
            const bool waiting = places == 1 && Snapshot(trash).count(name);
            if (places > 1 || (places == 0 && disposition != TDisposition::Delete))
                return name + " stands in " + std::to_string(places) + " places";
            const int written = lines[LineOf(disposition, name)];
            if (written != (waiting ? 0 : 1))
                return name + (waiting ? " waits in the quarantine" : " was disposed of") + " with " +
                       std::to_string(written) + " activity lines";
            lines.erase(LineOf(disposition, name));
        }
        if (!inTrash.empty() || !inTarget.empty())
            return "a file is left: " + (inTrash.empty() ? inTarget : inTrash).begin()->first;
        if (!lines.empty())
            return "a line of no message: " + lines.begin()->first;
        if (!state.Journals().empty())
            return "a journal is left: " + state.Journals()[0];
        return std::string();
    }
};

struct Layout {
    std::string Name;
    TDisposition Disposition;
    std::string TrashRoot; // the test's own folder where empty
};

std::vector<Layout> Layouts() {
    std::vector<Layout> layouts;
    for (TDisposition disposition : {TDisposition::Delete, TDisposition::Relay, TDisposition::Archive}) {
        const std::string verb = DispositionVerb(disposition);
        layouts.push_back({verb, disposition, ""});
        // Copied from another file system, the move has the most steps.
        if (std::string other = testkit::OtherFileSystemFolder();
            !other.empty() && disposition != TDisposition::Delete)
            layouts.push_back({verb + " from another file system", disposition, other});
    }
    return layouts;
}

// Kills the disposition at each of its steps; after each kill, the recovery is
// killed at each of its own steps before a last one runs to its end.
void KillAtEveryStep(const Scene& scene, const std::string& layout, int fewestKills) {
    int killed = 0, linesBeforeDrop = 0;
    for (int step = 1;; ++step) {
        scene.Reset();
        if (!scene.DisposeKilledAt(step)) {
            EXPECT_EQ(scene.Fault(), "") << layout << ": the run that went to its end";
            EXPECT_EQ(Snapshot(scene.trash).size(), 0u) << layout << ": the run that went to its end";
            break;
        }
        ++killed;
        linesBeforeDrop += scene.LineBeforeDrop();
        for (int recoveryStep = 1; scene.RecoverKilledAt(recoveryStep); ++recoveryStep) {
            EXPECT_TRUE(scene.Recover().empty()) << layout;
            EXPECT_EQ(scene.Fault(), "")
                << layout << ": killed at step " << step << ", its recovery at step " << recoveryStep;
            scene.Reset();
            scene.DisposeKilledAt(step);
        }
        EXPECT_TRUE(scene.Recover().empty()) << layout;
        EXPECT_EQ(scene.Fault(), "") << layout << ": killed at step " << step;
    }
    EXPECT_GE(killed, fewestKills) << layout << ": the seam saw too few steps to tell anything";
    EXPECT_GE(linesBeforeDrop, 1) << layout << ": no kill fell between a line and its journal's drop";
}

TEST(DispositionCrash, AKillAtEveryStepOfOneDispositionLeavesItUndoneWithoutALineOrDoneWithOne) {
    for (const Layout& layout : Layouts()) {
        Scene scene(layout.Disposition, layout.TrashRoot, {"Q1.MSG"});
        KillAtEveryStep(scene, layout.Name, 5);
    }
}

TEST(DispositionCrash, AKillAtEveryStepOfABulkRunLeavesEachMessageUndoneWithoutALineOrDoneWithOne) {
    for (TDisposition disposition : {TDisposition::Delete, TDisposition::Relay}) {
        Scene scene(disposition, "", {"Q3.MSG", "Q2.MSG", "Q1.MSG"});
        KillAtEveryStep(scene, std::string("bulk ") + DispositionVerb(disposition), 15);
    }
}

// Writes a new file under the name, trying a few times for one that gets the
// file number of the file erased from there; true when one did.
bool ParkReusing(const std::string& path, const std::string& bytes, const platform::TFileIdentity& erased,
                 const std::string& spare) {
    fs::create_directories(spare);
    for (int attempt = 0; attempt < 16; ++attempt) {
        WriteFile(path, bytes);
        if (platform::movesteps::Inspect(path).Identity == erased)
            return true;
        fs::rename(path, spare + platform::PathDelim + std::to_string(attempt)); // holds its number
    }
    WriteFile(path, bytes);
    return false;
}

// After a Delete killed at any step, the filter parks a new message under the
// same names before the next start (its files may even get the erased ones'
// file numbers): the recovery never touches the new pair, and the killed
// Delete has its line exactly when its message is gone.
TEST(DispositionCrash, ANewPairUnderTheNamesOfADeleteCutShortIsLeftAlone) {
    Scene scene(TDisposition::Delete, "", {"Q1.MSG"});
    const std::string message = scene.trash + platform::PathDelim + "Q1.MSG";
    const std::string envelope = scene.trash + platform::PathDelim + "Q1.RCP";
    int parked = 0, reused = 0;
    for (int step = 1;; ++step) {
        scene.Reset();
        fs::remove_all(scene.dir / "spare");
        if (!scene.DisposeKilledAt(step))
            break;
        if (testkit::Exists(message) || testkit::Exists(envelope))
            continue; // killed before the claim: the names are not free
        const std::vector<std::string> journals = scene.state.Journals();
        if (journals.empty())
            continue; // killed once the Delete was whole
        ++parked;
        const auto journal =
            platform::ParseJournal(ReadFile(scene.state.JournalFolder() + platform::PathDelim + journals[0]));
        ASSERT_TRUE(journal.has_value()) << "killed at step " << step;
        reused += ParkReusing(message, "a new message", journal->Files[0].Checked, scene.dir / "spare");
        reused += ParkReusing(envelope, "a new envelope", journal->Files[1].Checked, scene.dir / "spare");
        const std::vector<std::string> warned = scene.Recover();
        EXPECT_TRUE(testkit::Exists(message) && ReadFile(message) == "a new message")
            << "killed at step " << step;
        EXPECT_TRUE(testkit::Exists(envelope) && ReadFile(envelope) == "a new envelope")
            << "killed at step " << step;
        std::size_t hidden = 0;
        for (const auto& [name, bytes] : Snapshot(scene.trash))
            hidden += bytes == MessageText("Q1.MSG");
        const bool logged =
            ReadFile(scene.log).find(LineOf(TDisposition::Delete, "Q1.MSG")) != std::string::npos;
        EXPECT_EQ(logged, hidden == 0)
            << "killed at step " << step << ": a line exactly when the message is gone";
        EXPECT_EQ(warned.empty(), hidden == 0)
            << "killed at step " << step << ": a message kept hidden is named";
    }
    EXPECT_GE(parked, 3) << "the seam saw too few steps after the claim";
    std::cout << "new files that got an erased file's number: " << reused << "\n";
}

// The mail server delivers what stands in the relay folder, maybe before the
// next start finishes a Relay killed at any step: a message delivered is never
// pulled back into the quarantine, and its Relay has its line.
TEST(DispositionCrash, ARelayDeliveredBeforeTheNextStartKeepsItsLineAndStaysDelivered) {
    Scene scene(TDisposition::Relay, "", {"Q1.MSG"});
    const std::string relayed = scene.target + platform::PathDelim + "Q1.MSG";
    const std::string envelope = scene.target + platform::PathDelim + "Q1.RCP";
    int delivered = 0;
    for (const bool wholePair : {true, false}) {
        for (int step = 1;; ++step) {
            scene.Reset();
            if (!scene.DisposeKilledAt(step))
                break;
            // The server takes the pair, or the envelope the message has not joined yet.
            const bool take = testkit::Exists(envelope) && (testkit::Exists(relayed) || !wholePair);
            if (!take)
                continue;
            ++delivered;
            fs::remove(envelope);
            if (wholePair)
                fs::remove(relayed);
            const std::vector<std::string> warned = scene.Recover();
            const std::string where = std::string(wholePair ? "the pair" : "the envelope") +
                                      " delivered after a kill at step " + std::to_string(step);
            EXPECT_TRUE(warned.empty()) << where << ": " << (warned.empty() ? "" : warned[0]);
            EXPECT_TRUE(Snapshot(scene.trash).empty()) << where << ": nothing comes back";
            EXPECT_EQ(testkit::Exists(relayed), !wholePair) << where;
            EXPECT_EQ(ReadFile(scene.log),
                      std::string(EarlierLine) + "\r\n" + LineOf(TDisposition::Relay, "Q1.MSG") + "\r\n")
                << where;
            EXPECT_TRUE(scene.state.Journals().empty()) << where;
        }
    }
    EXPECT_GE(delivered, 4) << "the seam saw too few steps after the envelope was put in place";
}

// The mail server takes the pair the moment the message stands in the relay
// folder, before the move has looked at it there: the Relay went through, and
// says so with its line.
std::string takenFolder;

TEST(DispositionCrash, ARelayDeliveredTheMomentItIsPlacedGoesThroughWithItsLine) {
    for (const Layout& layout : Layouts()) {
        if (layout.Disposition != TDisposition::Relay)
            continue;
        Scene scene(TDisposition::Relay, layout.TrashRoot, {"Q1.MSG"});
        scene.Reset();
        takenFolder = scene.target;
        platform::SetMoveStepHook(+[] {
            const std::string message = takenFolder + platform::PathDelim + "Q1.MSG";
            if (testkit::Exists(message)) {
                fs::remove(message);
                fs::remove(takenFolder + platform::PathDelim + "Q1.RCP");
            }
        });
        std::string error;
        try {
            Dispose(scene.Arguments());
        } catch (const Exception& failure) {
            error = failure.what();
        }
        platform::SetMoveStepHook(nullptr);
        EXPECT_EQ(error, "") << layout.Name;
        EXPECT_TRUE(Snapshot(scene.trash).empty()) << layout.Name << ": nothing left in the quarantine";
        EXPECT_TRUE(Snapshot(scene.target).empty()) << layout.Name << ": delivered";
        EXPECT_EQ(ReadFile(scene.log),
                  std::string(EarlierLine) + "\r\n" + LineOf(TDisposition::Relay, "Q1.MSG") + "\r\n")
            << layout.Name;
        EXPECT_TRUE(scene.state.Journals().empty()) << layout.Name;
    }
}

#ifndef _WIN32
// As an administrator's kill falls: at any moment of a long bulk Relay.
TEST(DispositionCrash, ABulkRelayKilledAtRandomMomentsLeavesEveryRelayedMessageWithItsLine) {
    std::vector<std::string> names;
    for (int i = 200; i > 0; --i)
        names.push_back("M" + std::to_string(1000 + i) + ".MSG");
    Scene scene(TDisposition::Relay, "", names);
    scene.Reset();
    const auto start = std::chrono::steady_clock::now();
    scene.DisposeKilledAt(0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(scene.Fault(), "");
    std::mt19937 random(31);
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        scene.Reset();
        const auto delay = std::chrono::microseconds(random() % (whole.count() + 1));
        pid_t child = fork();
        if (child == 0) {
            Dispose(scene.Arguments());
            _exit(0);
        }
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        cutShort += !Snapshot(scene.trash).empty() && !Snapshot(scene.target).empty();
        EXPECT_TRUE(scene.Recover().empty()) << "round " << round;
        EXPECT_EQ(scene.Fault(), "") << "round " << round << ", killed after " << delay.count() << " us";
    }
    EXPECT_GE(cutShort, 6) << "the kills fell within the run, some messages relayed and some waiting";
}
#endif

} // namespace
} // namespace gryndle
