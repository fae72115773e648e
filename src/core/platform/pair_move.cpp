#include "core/platform/pair_move.h"

#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/platform/move_journal.h"
#include "core/platform/move_steps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace gryndle::platform {

namespace {

void (*stepHook)() = nullptr;

using movesteps::Kind;
using movesteps::KindOf;
using movesteps::LockedFile;
using movesteps::RenameNoReplace;

constexpr const char* JournalPrefix = "move-";
constexpr const char* JournalSuffix = ".journal";
constexpr const char* UnfinishedPrefix = ".new-";

std::string WithoutDelimiter(std::string folder) {
    while (folder.size() > 1 && folder.back() == PathDelim)
        folder.pop_back();
    return folder;
}

std::string NewToken() {
    static std::atomic<unsigned> serial{0};
    std::random_device random;
    auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char text[64];
    std::snprintf(text, sizeof text, "%08x%08x-%llx-%x", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()), clock, serial.fetch_add(1));
    return text;
}

// One file of the pair and the four names it can stand under during a move.
struct Piece {
    std::string Original; // in the source folder, before the move
    std::string Claimed;  // hidden in the source folder: this move's, no other process's
    std::string Staged;   // hidden in the target folder: moved or copied whole, not yet in place
    std::string Final;    // in the target folder, after the move
};

// The message and its envelope, in the order they are staged.
struct Plan {
    Piece Pieces[2];
};

Plan PlanOf(const TMoveJournal& journal) {
    const std::string source = journal.SourceFolder + PathDelim;
    const std::string target = journal.TargetFolder + PathDelim;
    const std::string hidden = ".gryndle-" + journal.Token;
    Plan plan;
    plan.Pieces[0] = {source + journal.Message, source + hidden + ".claimed-msg",
                      target + hidden + ".copy-msg", target + journal.Message};
    plan.Pieces[1] = {source + journal.Envelope, source + hidden + ".claimed-rcp",
                      target + hidden + ".copy-rcp", target + journal.Envelope};
    return plan;
}

std::string JournalPath(const std::string& state, const std::string& token) {
    return state + PathDelim + JournalPrefix + token + JournalSuffix;
}

// Puts both files back under their names in the source folder. Nothing in
// the target folder but the move's own staged files is touched: whatever this
// move put in place there was taken back before the journal turned back.
bool Undo(const Plan& plan) {
    bool back = true;
    for (const Piece& piece : plan.Pieces) {
        if (KindOf(piece.Staged) != Kind::Missing) {
            // Beside a claimed original the staged file is a copy; alone, it is the file itself.
            back &=
                (KindOf(piece.Claimed) != Kind::Missing ? movesteps::Erase(piece.Staged)
                                                        : RenameNoReplace(piece.Staged, piece.Claimed)) == 0;
        }
        if (KindOf(piece.Claimed) != Kind::Missing)
            back &= RenameNoReplace(piece.Claimed, piece.Original) == 0;
    }
    return back;
}

// Puts both staged files in place, the envelope first so that the message
// never stands in the target folder without it. A name taken meanwhile turns
// the move back: the envelope it put in place is taken back first, then the
// journal says so (turnedBack), so that an undoing cut short never mistakes a
// stranger's file for its own. Gives the system's code of the failed step.
int Place(const Plan& plan, LockedFile& journal, bool& turnedBack) {
    const Piece& message = plan.Pieces[0];
    const Piece& envelope = plan.Pieces[1];
    for (const Piece* piece : {&envelope, &message}) {
        if (KindOf(piece->Staged) == Kind::Missing)
            continue; // put in place before a crash
        if (int code = RenameNoReplace(piece->Staged, piece->Final)) {
            if (piece == &message && KindOf(envelope.Staged) == Kind::Missing &&
                RenameNoReplace(envelope.Final, envelope.Staged) != 0)
                return code;
            turnedBack = journal.Append(JournalAbortLine) == 0;
            return code;
        }
    }
    return 0;
}

// Once both are in place: removes the originals that were copied.
bool DropOriginals(const Plan& plan, const TMoveJournal& journal) {
    movesteps::SyncFolder(journal.TargetFolder);
    bool done = true;
    for (const Piece& piece : plan.Pieces) {
        if (KindOf(piece.Claimed) != Kind::Missing)
            done &= movesteps::Erase(piece.Claimed) == 0;
    }
    movesteps::SyncFolder(journal.SourceFolder);
    return done;
}

int SourceCheck(Kind kind) {
    switch (kind) {
    case Kind::Missing:
        return oscode::FileNotFound;
    case Kind::Regular:
        return 0;
    case Kind::Link:
    case Kind::Other:
        break;
    }
    return oscode::AccessDenied;
}

// Whether the journal names only what a move of this program would: its two
// folders among the configured ones and its hidden files regular files.
std::string Distrust(const TMoveJournal& journal, const Plan& plan, const std::vector<std::string>& folders) {
    for (const std::string* folder : {&journal.SourceFolder, &journal.TargetFolder}) {
        if (std::find(folders.begin(), folders.end(), *folder) == folders.end())
            return "a folder that is not configured";
    }
    for (const Piece& piece : plan.Pieces) {
        for (const std::string* path : {&piece.Claimed, &piece.Staged}) {
            Kind kind = KindOf(*path);
            if (kind != Kind::Missing && kind != Kind::Regular)
                return "an entry that is not a regular file";
        }
        if (journal.Committed && KindOf(piece.Final) == Kind::Link)
            return "an entry that is not a regular file";
    }
    return std::string();
}

} // namespace

namespace movesteps {

void AfterStep() {
    if (stepHook != nullptr)
        stepHook();
}

} // namespace movesteps

void SetMoveStepHook(void (*hook)()) {
    stepHook = hook;
}

void MovePair(const std::string& sourceFolder, const std::string& targetFolder, const std::string& message,
              const std::string& envelope) {
    TMoveJournal record{WithoutDelimiter(sourceFolder), WithoutDelimiter(targetFolder), message, envelope,
                        NewToken()};
    if (!IsPlainName(message) || !IsPlainName(envelope) || message == envelope)
        throw EInOutError(oscode::PathNotFound);
    const Plan plan = PlanOf(record);
    for (const Piece& piece : plan.Pieces) {
        if (int code = SourceCheck(KindOf(piece.Original)))
            throw EInOutError(code);
    }
    if (!movesteps::IsFolder(record.TargetFolder))
        throw EInOutError(oscode::PathNotFound);
    for (const Piece& piece : plan.Pieces) {
        if (KindOf(piece.Final) != Kind::Missing)
            throw EInOutError(oscode::AlreadyExists);
    }
    const std::string state = movesteps::StateFolder(true);
    if (state.empty())
        throw EInOutError(oscode::AccessDenied);
    std::unique_ptr<LockedFile> journal =
        LockedFile::Create(state + PathDelim + UnfinishedPrefix + record.Token,
                           JournalPath(state, record.Token), JournalText(record));

    // Until the commit, every failure puts both files back and forgets the move;
    // should that fail too, the journal stays for the next start.
    auto fail = [&](int code) {
        if (Undo(plan))
            journal->Remove();
        throw EInOutError(code);
    };
    // The claim: a rename within the source folder, which one process alone can win.
    for (const Piece& piece : plan.Pieces) {
        if (int code = RenameNoReplace(piece.Original, piece.Claimed))
            fail(code);
        if (KindOf(piece.Claimed) != Kind::Regular)
            fail(oscode::AccessDenied); // replaced by a link after the check
    }
    for (const Piece& piece : plan.Pieces) {
        int code = RenameNoReplace(piece.Claimed, piece.Staged);
        if (code == oscode::NotSameDevice)
            code = movesteps::CopyToNew(piece.Claimed, piece.Staged);
        if (code == oscode::FileNotFound && !movesteps::IsFolder(record.TargetFolder))
            code = oscode::PathNotFound;
        if (code != 0)
            fail(code);
    }
    if (int code = journal->Append(JournalCommitLine))
        fail(code);
    bool turnedBack = false;
    if (int code = Place(plan, *journal, turnedBack)) {
        if (turnedBack)
            fail(code);
        throw EInOutError(code); // the journal stays for the next start
    }
    if (DropOriginals(plan, record))
        journal->Remove();
}

void ErasePair(const std::string& folder, const std::string& message, const std::string& envelope) {
    const std::string prefix = WithoutDelimiter(folder) + PathDelim;
    if (int code = movesteps::Erase(prefix + message))
        throw EInOutError(code);
    movesteps::Erase(prefix + envelope);
}

std::vector<std::string> RecoverInterruptedMoves(const std::vector<std::string>& folders) {
    std::vector<std::string> leftAlone;
    // No state folder: no move was ever journalled here.
    const std::string state = movesteps::StateFolder(false);
    if (state.empty())
        return leftAlone;
    std::vector<std::string> known;
    for (const std::string& folder : folders) {
        if (!folder.empty())
            known.push_back(WithoutDelimiter(folder));
    }
    std::vector<std::string> names;
    FileSearch search;
    SearchRec found;
    for (bool more = search.FindFirst(state + PathDelim + "*", fa::AnyFile, found); more;
         more = search.FindNext(found))
        names.push_back(found.Name);
    search.FindClose();

    for (const std::string& name : names) {
        const std::string path = state + PathDelim + name;
        bool unfinished = name.rfind(UnfinishedPrefix, 0) == 0;
        bool journalName = name.rfind(JournalPrefix, 0) == 0 &&
                           name.size() > std::string(JournalSuffix).size() &&
                           name.compare(name.size() - 8, 8, JournalSuffix) == 0;
        if (!unfinished && !journalName)
            continue;
        // A process that still holds its journal is still moving.
        std::unique_ptr<LockedFile> journal = LockedFile::TryLock(path);
        if (journal == nullptr)
            continue;
        if (unfinished) {
            journal->Remove(); // its process ended before it moved anything
            continue;
        }
        std::optional<TMoveJournal> record = ParseJournal(journal->ReadAll());
        if (!record || JournalPath(state, record->Token) != path) {
            leftAlone.push_back(path + ": not a journal of this program");
            continue;
        }
        const Plan plan = PlanOf(*record);
        if (std::string why = Distrust(*record, plan, known); !why.empty()) {
            leftAlone.push_back(path + ": " + why);
            continue;
        }
        bool done = false;
        if (record->Committed && !record->Aborted) {
            bool turnedBack = false;
            done = Place(plan, *journal, turnedBack) == 0 ? DropOriginals(plan, *record)
                                                          : turnedBack && Undo(plan);
        } else {
            done = Undo(plan);
        }
        if (done)
            journal->Remove();
        else
            leftAlone.push_back(path + ": could not be finished or undone");
    }
    return leftAlone;
}

} // namespace gryndle::platform
