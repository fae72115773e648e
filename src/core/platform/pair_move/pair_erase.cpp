#include "core/platform/pair_move/pair_erase.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/pair_move/journal_record.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/platform/places.h"

#include <memory>

namespace gryndle::platform {

namespace {

using movesteps::Inspect;
using movesteps::RenameNoReplace;
using movesteps::TEntryKind;

// The hidden names a journalled erase gives the message (0) and its envelope (1) before erasing them.
std::string ClaimedName(const TMoveJournal& journal, int file) {
    return journal.SourceFolder + PathDelim + ".gryndle-" + journal.Token +
           (file == 0 ? ".claimed-msg" : ".claimed-rcp");
}

// The names in the quarantine of the message (0) and its envelope (1).
std::string OriginalName(const TMoveJournal& journal, int file) {
    return journal.SourceFolder + PathDelim + (file == 0 ? journal.Message : journal.Envelope);
}

// Whether the name holds that very entry (a link itself, not what it points to).
bool Holds(const std::string& path, const TFileIdentity& identity) {
    movesteps::TEntry entry = Inspect(path);
    return entry.Type != TEntryKind::Missing && entry.Identity == identity;
}

// Whether an entry may be claimed and erased: a folder could be renamed away but never erased.
bool Erasable(const std::string& path, const movesteps::TEntry& entry) {
    return entry.Type != TEntryKind::Missing &&
           !(entry.Type == TEntryKind::Other && movesteps::IsFolder(path));
}

// Puts the claimed files of the journal back under their names, each where its
// hidden name still holds it; false when one could not go back.
bool PutBack(const TMoveJournal& journal) {
    bool back = true;
    for (std::size_t i = 0; i < journal.FileCount(); ++i) {
        const int file = static_cast<int>(i);
        if (!Holds(ClaimedName(journal, file), journal.Files[i].Checked))
            continue;
        // Both names of the file: a rename made as a link and an unlink (where the system has no
        // rename that never replaces) was cut short between the two.
        if (Holds(OriginalName(journal, file), journal.Files[i].Checked))
            back &= movesteps::Erase(ClaimedName(journal, file)) == 0;
        else
            back &= RenameNoReplace(ClaimedName(journal, file), OriginalName(journal, file)) == 0;
    }
    return back;
}

void ErasePlainly(const std::string& source, const std::string& message, const std::string& envelope) {
    if (int code = movesteps::Erase(source + PathDelim + message))
        throw EInOutError(code);
    movesteps::Erase(source + PathDelim + envelope);
}

} // namespace

void ErasePair(const std::string& folder, const std::string& message, const std::string& envelope,
               const TActivityRecord& record) {
    const std::string source = WithoutDelimiter(folder);
    if (record.Log == nullptr || record.Line.empty())
        return ErasePlainly(source, message, envelope);
    if (!IsPlainName(message) || !IsPlainName(envelope) || message == envelope)
        throw EInOutError(oscode::PathNotFound);
    TMoveJournal journal{source, std::string(), message, envelope, NewMoveToken()};
    journal.Erase = true;
    journal.Record = record.Line;
    const std::string original = OriginalName(journal, 0), envelopePath = OriginalName(journal, 1);
    const movesteps::TEntry messageEntry = Inspect(original);
    if (messageEntry.Type == TEntryKind::Missing)
        throw EInOutError(oscode::FileNotFound);
    if (!Erasable(original, messageEntry))
        throw EInOutError(oscode::AccessDenied);
    journal.Files[0] = {TTravel::Erase, messageEntry.Identity, std::nullopt};
    // An envelope that cannot be erased (a folder) is left where it stands, as an erase by name leaves it.
    if (const movesteps::TEntry envelopeEntry = Inspect(envelopePath); Erasable(envelopePath, envelopeEntry))
        journal.Files[1] = {TTravel::Erase, envelopeEntry.Identity, std::nullopt};
    else
        journal.Envelope.clear();
    const std::string state = StateFolder(true);
    if (state.empty())
        throw EInOutError(oscode::AccessDenied);
    std::unique_ptr<movesteps::TLockedFile> locked = movesteps::TLockedFile::Create(
        UnfinishedJournalPath(state, journal.Token), JournalPath(state, journal.Token), JournalText(journal));

    // The claim: renames, which one process alone can win; from its journal line on the erase is this
    // process's, and the names in the quarantine are never looked at again.
    int failure = RenameNoReplace(original, ClaimedName(journal, 0));
    if (failure == 0 && !Holds(ClaimedName(journal, 0), journal.Files[0].Checked)) {
        RenameNoReplace(ClaimedName(journal, 0),
                        original); // swapped after the check: the stranger's goes back
        failure = oscode::AccessDenied;
    }
    if (failure != 0) {
        locked->Remove();
        throw EInOutError(failure);
    }
    // An envelope gone or swapped meanwhile is not this erase's: it stays (or goes back) where it was.
    if (journal.FileCount() == 2 && RenameNoReplace(envelopePath, ClaimedName(journal, 1)) == 0 &&
        !Holds(ClaimedName(journal, 1), journal.Files[1].Checked))
        RenameNoReplace(ClaimedName(journal, 1), envelopePath);
    failure = locked->Append(JournalClaimedLine);
    if (failure == 0 && (failure = movesteps::Erase(ClaimedName(journal, 0))) != 0)
        locked->Append(JournalAbortLine);
    if (failure != 0) {
        if (PutBack(journal))
            locked->Remove();
        throw EInOutError(failure);
    }
    if (journal.FileCount() == 2 && Holds(ClaimedName(journal, 1), journal.Files[1].Checked))
        movesteps::Erase(ClaimedName(journal, 1));
    movesteps::SyncFolder(source);
    WriteRecord(*locked, *record.Log, record.Line);
    locked->Remove();
}

TEraseSettled SettleErase(TMoveJournal& journal, std::vector<std::string>& leftAlone) {
    const TFileIdentity& message = journal.Files[0].Checked;
    TEraseSettled settled = TEraseSettled::Erased;
    if (journal.Claimed && !journal.Aborted) {
        // The claim stood: the erase goes to its end, whatever now stands under the quarantine's names.
        for (std::size_t i = 0; i < journal.FileCount(); ++i) {
            const std::string claimed = ClaimedName(journal, static_cast<int>(i));
            if (Holds(claimed, journal.Files[i].Checked) && movesteps::Erase(claimed) != 0)
                settled = TEraseSettled::Stuck;
        }
        // Its line is due once the message is gone.
        if (Holds(ClaimedName(journal, 0), message))
            journal.Aborted = true;
    } else {
        const bool claimed = Holds(ClaimedName(journal, 0), message);
        if (!PutBack(journal))
            settled = TEraseSettled::Stuck;
        else if (!claimed && !Holds(OriginalName(journal, 0), message))
            settled = TEraseSettled::Lost;
        else
            settled = TEraseSettled::Back;
        journal.Aborted = true;
    }
    if (settled != TEraseSettled::Stuck) {
        for (int file : {0, 1}) {
            if (Inspect(ClaimedName(journal, file)).Type != TEntryKind::Missing)
                leftAlone.push_back(ClaimedName(journal, file) + ": not this program's file, left alone");
        }
    }
    movesteps::SyncFolder(journal.SourceFolder);
    return settled;
}

} // namespace gryndle::platform
