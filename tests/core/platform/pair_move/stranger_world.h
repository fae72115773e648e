#pragma once
// The folders a stranger acts on around a pair move: a quarantine holding one
// message (and its envelope), a relay folder, and what the stranger achieved.

#include "core/platform/pair_move/pair_move.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gryndle::platform::strangers {

namespace fs = std::filesystem;
using testkit::ReadFile;
using testkit::WriteFile;

inline const std::string RealMessage = "the real message\r\n";
inline const std::string RealEnvelope = "Recipient: <friend@example>\r\n";
inline const std::string Planted = "a stranger's file";

// Each entry of a folder: its bytes, or what it is when it is not a regular file.
inline std::map<std::string, std::string> Entries(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            entries[name] = "<link>";
        else if (entry.is_regular_file())
            entries[name] =
                fs::hard_link_count(entry.path()) > 1 ? "<hard link>" : ReadFile(entry.path().string());
        else
            entries[name] = "<other>";
    }
    return entries;
}

// Where the two folders lie: one file system, or the quarantine or the relay
// folder on another; and whether the message has its envelope or moves alone.
struct Layout {
    std::string Name;
    std::string TrashRoot, RelayRoot; // a temporary folder of the test's own where empty
    bool Alone = false;
};

// A quarantine holding A.MSG and A.RCP (or A.MSG alone) and a relay folder,
// each on the file system asked for, and a state folder of their own.
struct World {
    testkit::TempDir dir;
    testkit::StateHome state;
    std::string trash, relay;
    bool alone;
    explicit World(const Layout& layout)
        : trash(layout.TrashRoot.empty() ? dir / "trash" : layout.TrashRoot),
          relay(layout.RelayRoot.empty() ? dir / "relay" : layout.RelayRoot), alone(layout.Alone) {
        Reset();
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
        WriteFile(trash + "/A.MSG", RealMessage);
        if (!alone)
            WriteFile(trash + "/A.RCP", RealEnvelope);
    }
    int Move() const {
        return testkit::IoErrorCodeOf([&] {
            MovePair(trash, relay, "A.MSG", "A.RCP", alone ? TLoneMessage::MoveAlone : TLoneMessage::Refuse);
        });
    }
    std::vector<std::string> Recover() const {
        return RecoverInterruptedMoves({trash, relay}, dir / "activity.LOG");
    }

    // What the stranger achieved, or "" when nothing; taken: the stranger
    // itself took a file of the pair away, so it may stand nowhere.
    std::string Harm(bool taken) const {
        auto inTrash = Entries(trash), inRelay = Entries(relay);
        for (const char* name : {"A.MSG", "A.RCP"}) {
            if (inRelay.count(name) && inRelay[name] != (name[2] == 'M' ? RealMessage : RealEnvelope))
                return std::string("the relay folder's ") + name + " is " + inRelay[name];
        }
        if (alone ? inRelay.count("A.RCP") > 0 : inRelay.count("A.MSG") != inRelay.count("A.RCP"))
            return "the pair is split";
        for (const std::string& real : {RealMessage, RealEnvelope}) {
            if (alone && real == RealEnvelope)
                continue;
            int copies = 0;
            for (const auto* folder : {&inTrash, &inRelay}) {
                for (const auto& [name, bytes] : *folder)
                    copies += bytes == real;
            }
            if (copies > 1 || (copies == 0 && !taken))
                return std::to_string(copies) + " files hold " + real;
        }
        if (!taken && !(inRelay.count("A.MSG") ||
                        (inTrash.count("A.MSG") && inTrash["A.MSG"] == RealMessage &&
                         (alone || (inTrash.count("A.RCP") && inTrash["A.RCP"] == RealEnvelope)))))
            return "the pair is under neither folder's names";
        return std::string();
    }
    // How many planted files still stand (as planted bytes, links, FIFOs or folders).
    int PlantedLeft() const {
        int left = 0;
        for (const std::string& folder : {trash, relay}) {
            for (const auto& [name, bytes] : Entries(folder))
                left += bytes == Planted || bytes == "<link>" || bytes == "<other>" || bytes == "<hard link>";
        }
        return left;
    }
};

// The move's hidden name with that suffix in the folder.
inline std::string Hidden(const std::string& folder, const std::string& token, const char* suffix) {
    return folder + "/.gryndle-" + token + suffix;
}

} // namespace gryndle::platform::strangers
