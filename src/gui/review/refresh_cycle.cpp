// The refresh cycle of the main window: list the quarantine again, show its
// first message, and signal when the number of waiting messages changed.

#include "core/support/fileutils.h"
#include "gui/mainwindow/message_list_model.h"
#include "gui/mainwindow/spammain.h"
#include "gui/platform/application.h"
#include "gui/tray/animicon.h"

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

void TForm1::RefreshQuarantine() {
    BusyCursor busy;
    SetMessageButtonsEnabled(false);
    messageList_->SetItems({});
    QuarantineListing.BeforeProbe(Settings.TrashDirectory);
    if (DirIsWritable(Settings.TrashDirectory)) {
        LoadLogIndex(LogIndex, Settings.LogFile);
        QuarantineListing.Refresh(MessageNames, Settings.TrashDirectory);
        LogIndex.Sort();
        FillMessageList();
    } else {
        messageList_->SetItems({QString::fromLatin1(TrashNotFoundNotice)});
    }
    auto count = static_cast<std::int32_t>(MessageNames.size());
    if (count != LastMessageCount) {
        AnimIcon1->SetAnimated(true);
        AnimIcon1->SetHint("Spam Waiting...");
        if (Settings.PopOnSpam)
            application_.Restore();
    }
    LastMessageCount = count;
}

void TForm1::FillMessageList() {
    messageList_->SetNames(MessageNames);
    if (!MessageNames.empty()) {
        // The row the next disposition acts on is kept in sight.
        MessageListBox->setCurrentIndex(messageList_->index(0));
        MessageListBox->scrollTo(messageList_->index(0));
    }
    ShowSelectedMessage();
}

} // namespace gryndle
