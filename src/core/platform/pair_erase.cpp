#include "core/platform/pair_erase.h"

#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/platform/journal_record.h"
#include "core/platform/move_steps.h"
#include "core/platform/pair_move.h"

#include <memory>

namespace gryndle::platform {

namespace {

using movesteps::Inspect;
using movesteps::Kind;
using movesteps::RenameNoReplace;

// The hidden name a journalled erase gives the message before erasing it.
std::string ClaimedName(const TMoveJournal& journal) {
    return journal.SourceFolder + PathDelim + ".gryndle-" + journal.Token + ".claimed-msg";
}

// Whether the name holds that very entry (a link itself, not what it points to).
bool Holds(const std::string& path, const FileIdentity& identity) {
    movesteps::Entry entry = Inspect(path);
    return entry.Type != Kind::Missing && entry.Identity == identity;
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
    const std::string original = source + PathDelim + message, envelopePath = source + PathDelim + envelope;
    const movesteps::Entry messageEntry = Inspect(original);
    if (messageEntry.Type == Kind::Missing)
        throw EInOutError(oscode::FileNotFound);
    // A folder is never erased: renamed away it could not be taken back by an erase.
    if (messageEntry.Type == Kind::Other && movesteps::IsFolder(original))
        throw EInOutError(oscode::AccessDenied);
    journal.Files[0] = {TTravel::Erase, messageEntry.Identity, std::nullopt};
    if (const movesteps::Entry envelopeEntry = Inspect(envelopePath); envelopeEntry.Type != Kind::Missing)
        journal.Files[1] = {TTravel::Erase, envelopeEntry.Identity, std::nullopt};
    else
        journal.Envelope.clear();
    const std::string state = movesteps::StateFolder(true);
    if (state.empty())
        throw EInOutError(oscode::AccessDenied);
    std::unique_ptr<movesteps::LockedFile> locked = movesteps::LockedFile::Create(
        UnfinishedJournalPath(state, journal.Token), JournalPath(state, journal.Token), JournalText(journal));

    // The claim: a rename, which one process alone can win; the erase is this process's from its journal line
    // on.
    const std::string claimed = ClaimedName(journal);
    if (int code = RenameNoReplace(original, claimed)) {
        locked->Remove();
        throw EInOutError(code);
    }
    int failure = 0;
    if (!Holds(claimed, journal.Files[0].Checked))
        failure = oscode::AccessDenied; // swapped after the check: the stranger's entry goes back
    else
        failure = locked->Append(JournalClaimedLine);
    if (failure == 0 && (failure = movesteps::Erase(claimed)) != 0)
        locked->Append(JournalAbortLine);
    if (failure != 0) {
        if (RenameNoReplace(claimed, original) == 0)
            locked->Remove();
        throw EInOutError(failure);
    }
    movesteps::Erase(envelopePath);
    WriteRecord(*locked, *record.Log, record.Line);
    locked->Remove();
}

TEraseSettled SettleErase(TMoveJournal& journal, std::vector<std::string>& leftAlone) {
    const std::string original = journal.SourceFolder + PathDelim + journal.Message;
    const std::string claimed = ClaimedName(journal);
    const FileIdentity& message = journal.Files[0].Checked;
    const bool going = journal.Claimed && !journal.Aborted;
    TEraseSettled settled = TEraseSettled::Erased;
    if (Holds(original, message)) {
        settled = TEraseSettled::Back; // the claim never stood, or was turned back
    } else if (Holds(claimed, message)) {
        if (!going)
            settled = RenameNoReplace(claimed, original) == 0 ? TEraseSettled::Back : TEraseSettled::Stuck;
        else if (movesteps::Erase(claimed) != 0)
            settled = TEraseSettled::Stuck;
    } else if (!going) {
        settled = TEraseSettled::Lost;
    }
    if (settled == TEraseSettled::Erased && journal.FileCount() == 2) {
        const std::string envelope = journal.SourceFolder + PathDelim + journal.Envelope;
        if (Holds(envelope, journal.Files[1].Checked) && movesteps::Erase(envelope) != 0)
            settled = TEraseSettled::Stuck;
    }
    // Its line is due once the message is gone, whatever befell its envelope.
    const bool claimedHoldsIt = Holds(claimed, message);
    if (!going || claimedHoldsIt || Holds(original, message))
        journal.Aborted = true;
    if (!claimedHoldsIt && Inspect(claimed).Type != Kind::Missing)
        leftAlone.push_back(claimed + ": not this program's file, left alone");
    movesteps::SyncFolder(journal.SourceFolder);
    return settled;
}

} // namespace gryndle::platform
