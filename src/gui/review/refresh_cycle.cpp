// The refresh cycle of the main window: list the quarantine again, show its
// first message, and signal when the number of waiting messages changed.

#include "core/review/dispositions/error_detail.h"
#include "gui/main_window/main_window.h"
#include "gui/message_lists/message_list_model.h"
#include "gui/message_lists/message_list_view.h"
#include "gui/platform/application.h"
#include "gui/review/quarantine_review.h"
#include "gui/review/review_additions.h"
#include "gui/tray/blinking_tray_icon.h"

#include <QApplication>

namespace gryndle {

const char* const TrashNotFoundNotice = "Trash directory not found";

namespace {

// The busy cursor for the length of a refresh, given back however it ends. The
// window system takes the change at once; no events are handled for it, since
// one handled here (a second Delete) would run inside the refresh.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void QuarantineReview::RefreshQuarantine() {
    BusyCursor busy;
    window_.SetMessageButtonsEnabled(false);
    additions_->BeginRefresh();
    window_.MessageListItems()->SetItems({});
    if (QuarantineListing.Usable(Settings.TrashDirectory)) {
        // While the log only grew, the folder is listed as its new lines are
        // read. A log read whole is read for the names the folder holds: the
        // folder is listed first, into names taken once the log is read. A
        // log that cannot be read leaves the names as they were.
        const bool alongside = LogIndex.GoesOnFrom(Settings.LogFile);
        if (alongside) {
            QuarantineListing.Start(MessageNames, Settings.TrashDirectory);
            try {
                ConcerningFile(FileAt(Settings.LogFile), [&] { LoadLogIndex(LogIndex, Settings.LogFile); });
            } catch (...) {
                QuarantineListing.Abandon();
                throw;
            }
            QuarantineListing.Finish(MessageNames);
        } else {
            TMessageNames listed = MessageNames;
            QuarantineListing.Start(listed, Settings.TrashDirectory);
            QuarantineListing.Finish(listed);
            try {
                ConcerningFile(FileAt(Settings.LogFile),
                               [&] { LoadLogIndex(LogIndex, Settings.LogFile, listed); });
            } catch (...) {
                // The listing taken is not the names kept: the next refresh lists whole.
                QuarantineListing.Forget();
                throw;
            }
            MessageNames = std::move(listed);
        }
        LogIndex.Sort();
        FillMessageList();
        LogIndex.Keep();
        QuarantineListing.Keep(MessageNames);
    } else {
        window_.MessageListItems()->SetItems({QString::fromLatin1(TrashNotFoundNotice)});
        additions_->ShowNotice(QString::fromLatin1(TrashNotFoundNotice));
    }
    auto count = static_cast<std::int32_t>(MessageNames.size());
    if (count != LastMessageCount) {
        window_.TrayIcon()->SetAnimated(true);
        window_.TrayIcon()->SetHint("Spam Waiting...");
        if (Settings.PopOnSpam)
            application_.Restore();
    }
    LastMessageCount = count;
    additions_->ShowCount(count);
}

void QuarantineReview::FillMessageList() {
    if (additions_->DetailsShown()) {
        additions_->FillDetails(MessageNames);
        ShowSelectedMessage();
        return;
    }
    window_.MessageListItems()->SetNames(MessageNames);
    if (!MessageNames.empty()) {
        window_.MessageList()->setCurrentIndex(
            window_.MessageListItems()->index(additions_->ListRow(MessageNames)));
        additions_->ScrollList();
    }
    ShowSelectedMessage();
}

} // namespace gryndle
