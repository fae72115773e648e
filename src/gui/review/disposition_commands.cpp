// The dispositions as commands of the main window: Delete, Relay, Archive and
// Delete Log File, each with its confirmation, its activity line and the
// refresh that puts the next message on display.

#include "core/platform/pair_move/pair_move.h"
#include "core/review/dispositions/dispositions.h"
#include "core/review/dispositions/error_detail.h"
#include "core/support/fileutils.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/review/quarantine_review.h"
#include "gui/review/review_additions.h"

#include <optional>

namespace gryndle {

bool QuarantineReview::Confirm(TDisposition disposition, const std::string& subject) {
    return application_.MessageDlg(Local(ConfirmationQuestion(DispositionVerb(disposition), subject)),
                                   TMsgDlgType::Warning, mbYes | mbNo) == mrYes;
}

// The log is opened and locked before anything changes: a log that cannot be had stops the disposition.
// The line it gives is written as part of the disposition, under that lock.
platform::TActivityRecord QuarantineReview::OpenActivityLog(std::optional<TActivityLog>& log,
                                                            TDisposition disposition,
                                                            const std::string& antiRelayLine) {
    if (antiRelayLine.empty())
        return {};
    ConcerningFile(FileAt(ActivityLogFile), [&] { log.emplace(ActivityLogFile); });
    return log->Record(
        ActivityLine(LogStamp(platform::Now(), platform::UserRegionalFormat()), disposition, antiRelayLine));
}

void QuarantineReview::DeleteMessage() {
    if (additions_->DisposeOfSelected(TDisposition::Delete, std::string()))
        return;
    // The command acts on the message its question named, whatever a refresh
    // behind the question puts on display.
    const std::string name = CurrentMessage;
    const std::string line = AntiRelayLine;
    if (Settings.ConfirmDelete && !Confirm(TDisposition::Delete, name))
        return;
    if (!name.empty()) {
        std::optional<TActivityLog> log;
        const platform::TActivityRecord record = OpenActivityLog(log, TDisposition::Delete, line);
        ConcerningDisposition({name, Settings.TrashDirectory}, ActivityLogFile,
                              [&] { EraseMessagePair(Settings.TrashDirectory, name, record); });
    }
    RefreshQuarantine();
}

void QuarantineReview::MoveCurrentMessage(TDisposition disposition, bool ask,
                                          const std::string& targetDirectory) {
    if (additions_->DisposeOfSelected(disposition, targetDirectory))
        return;
    const std::string name = CurrentMessage;
    const std::string line = AntiRelayLine;
    if (ask && !Confirm(disposition, name))
        return;
    std::optional<TActivityLog> log;
    const platform::TActivityRecord record = OpenActivityLog(log, disposition, line);
    const char* role = disposition == TDisposition::Relay ? "relay folder" : "archive folder";
    ConcerningDisposition({name + " and its envelope", Settings.TrashDirectory, targetDirectory, role},
                          ActivityLogFile, [&] {
                              MoveMessagePair(Settings.TrashDirectory, targetDirectory, name,
                                              LoneMessageRule(disposition), record);
                          });
    RefreshQuarantine();
}

void QuarantineReview::RecoverInterruptedMoves() {
    std::vector<std::string> leftAlone = platform::RecoverInterruptedMoves(
        {Settings.TrashDirectory, Settings.RelayDirectory, Settings.ArchiveDirectory}, ActivityLogFile);
    if (leftAlone.empty())
        return;
    std::string text = "These interrupted dispositions were left alone; check their files by hand:";
    for (const std::string& line : leftAlone)
        text += "\r\n" + line;
    application_.MessageDlg(Local(text), TMsgDlgType::Warning, mbOK);
}

void QuarantineReview::RelayMessage() {
    MoveCurrentMessage(TDisposition::Relay, Settings.ConfirmRelay, Settings.RelayDirectory);
}

void QuarantineReview::ArchiveMessage() {
    MoveCurrentMessage(TDisposition::Archive, Settings.ConfirmArchive, Settings.ArchiveDirectory);
}

void QuarantineReview::DeleteLogFile() {
    if (!Confirm(TDisposition::Delete, Settings.LogFile))
        return;
    EraseIfPresent(Settings.LogFile);
}

} // namespace gryndle
