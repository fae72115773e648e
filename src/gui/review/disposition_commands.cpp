// The dispositions as commands of the main window: Delete, Relay, Archive and
// Delete Log File, each with its confirmation, its activity line and the
// refresh that puts the next message on display.

#include "core/platform/pair_move.h"
#include "core/review/dispositions.h"
#include "core/review/error_detail.h"
#include "core/support/fileutils.h"
#include "gui/mainwindow/review_additions.h"
#include "gui/mainwindow/spammain.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"

#include <optional>

namespace gryndle {

bool TForm1::Confirm(TDisposition disposition, const std::string& subject) {
    return application_.MessageDlg(Local(ConfirmationQuestion(DispositionVerb(disposition), subject)),
                                   TMsgDlgType::Warning, mbYes | mbNo) == mrYes;
}

void TForm1::LogDisposition(TActivityLog& log, TDisposition disposition, const std::string& antiRelayLine) {
    ConcerningFile(FileAt(ActivityLogFile), [&] {
        log.WriteLine(LogStamp(platform::Now(), platform::UserRegionalFormat()) +
                      DispositionTag(disposition) + antiRelayLine);
    });
}

// The log is opened and locked before anything changes: a log that cannot be had stops the disposition.
void TForm1::OpenActivityLog(std::optional<TActivityLog>& log) {
    ConcerningFile(FileAt(ActivityLogFile), [&] { log.emplace(ActivityLogFile); });
}

void TForm1::DeleteButtonClick() {
    if (additions_->DisposeOfSelected(TDisposition::Delete, std::string()))
        return;
    // The command acts on the message its question named, whatever a refresh
    // behind the question puts on display.
    const std::string name = CurrentMessage;
    const std::string line = AntiRelayLine;
    if (Settings.ConfirmDelete && !Confirm(TDisposition::Delete, name))
        return;
    std::optional<TActivityLog> log;
    if (!line.empty())
        OpenActivityLog(log);
    if (!name.empty())
        ConcerningFile({name, Settings.TrashDirectory},
                       [&] { EraseMessagePair(Settings.TrashDirectory, name); });
    if (log)
        LogDisposition(*log, TDisposition::Delete, line);
    RefreshQuarantine();
}

void TForm1::MoveCurrentMessage(TDisposition disposition, bool ask, const std::string& targetDirectory) {
    if (additions_->DisposeOfSelected(disposition, targetDirectory))
        return;
    const std::string name = CurrentMessage;
    const std::string line = AntiRelayLine;
    if (ask && !Confirm(disposition, name))
        return;
    std::optional<TActivityLog> log;
    if (!line.empty())
        OpenActivityLog(log);
    const char* role = disposition == TDisposition::Relay ? "relay folder" : "archive folder";
    ConcerningFile({name + " and its envelope", Settings.TrashDirectory, targetDirectory, role}, [&] {
        MoveMessagePair(Settings.TrashDirectory, targetDirectory, name, LoneMessageRule(disposition));
    });
    if (log)
        LogDisposition(*log, disposition, line);
    RefreshQuarantine();
}

void TForm1::RecoverInterruptedMoves() {
    std::vector<std::string> leftAlone = platform::RecoverInterruptedMoves(
        {Settings.TrashDirectory, Settings.RelayDirectory, Settings.ArchiveDirectory});
    if (leftAlone.empty())
        return;
    std::string text = "These interrupted moves were left alone; check their files by hand:";
    for (const std::string& line : leftAlone)
        text += "\r\n" + line;
    application_.MessageDlg(Local(text), TMsgDlgType::Warning, mbOK);
}

void TForm1::TransferButtonClick() {
    MoveCurrentMessage(TDisposition::Relay, Settings.ConfirmRelay, Settings.RelayDirectory);
}

void TForm1::ArchiveButtonClick() {
    MoveCurrentMessage(TDisposition::Archive, Settings.ConfirmArchive, Settings.ArchiveDirectory);
}

void TForm1::DeleteLogFile1Click() {
    if (!Confirm(TDisposition::Delete, Settings.LogFile))
        return;
    EraseIfPresent(Settings.LogFile);
}

} // namespace gryndle
