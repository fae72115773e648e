// The main window's start-up and shutdown: the settings and the placement read
// from the store, the window shown (or put behind its icon), the timer and the
// first refresh; at close the placement written back.

#include "core/platform/files/files.h"
#include "core/support/pathutils.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/review/review_additions.h"
#include "gui/tray/blinking_tray_icon.h"

#include <QCloseEvent>

namespace gryndle {

void MainWindow::Start() {
    try {
        StartUp();
    } catch (const std::exception& error) {
        // As a failed creation of a window does: the window stays, shown, with the
        // settings read so far; its timer runs, so later cycles still come.
        if (!RefreshTimer->isActive() && !closed_)
            FinishFailedStart();
        application_.ShowException(error);
    }
}

void MainWindow::StartUp() {
    setWindowTitle(QString::fromLatin1(MainCaption));
    MainKeys.Enable();
    application_.OnMessage = [this](TMsg& msg, bool& handled) { MainKeys.FilterMessage(msg, handled); };
    ClearLogIndex(LogIndex);
    ClearMessageNames(MessageNames);
    AssignInitialSettings(Settings);
    CurrentMessage.clear();
    LoadSettings(Settings, registry_);
    additions_->LoadOptions();
    ApplyLoadedSettings();
    // Moves that an earlier run was cut off in are finished or undone before anything is listed.
    RecoverInterruptedMoves();
    RestoreWindowPlacement(*this, registry_);
    placementRestored_ = true;
    ShowAtStart();
    LastMessageCount = 0;
    RootPanelResize();
    BottomLeftPanelResize();
    application_.ProcessMessages();
    // Closed while it was drawn: no refresh runs after the close.
    if (closed_)
        return;
    RefreshTimer->start();
    RefreshQuarantine();
}

// The loaded settings put to work: the delay clamped, the folders ending with a
// delimiter, the status labels, the panes. Running it twice changes nothing.
void MainWindow::ApplyLoadedSettings() {
    Settings.DelayMinutes = ClampDelayMinutes(Settings.DelayMinutes);
    RefreshTimer->setInterval(Settings.DelayMinutes * 60000);
    Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
    Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
    Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
    ShowStatusLabels();
    SetMessageButtonsEnabled(false);
    ShowPanes();
}

void MainWindow::FinishFailedStart() {
    ApplyLoadedSettings();
    if (!isVisible() && !application_.IsMinimized())
        show();
    RootPanelResize();
    BottomLeftPanelResize();
    RefreshTimer->start();
}

// A window stored minimised starts behind its icon, as a minimise puts it there;
// where no icon can stand for it, it starts as an ordinary minimised window.
void MainWindow::ShowAtStart() {
    if (WindowState() == TWindowState::Minimized) {
        application_.Minimize();
        if (!TrayIcon->AddPending())
            return;
    }
    show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    FinishClose();
    event->accept();
}

void MainWindow::FinishClose() {
    if (closed_)
        return;
    closed_ = true;
    RefreshTimer->stop();
    ClearLogIndex(LogIndex);
    ClearMessageNames(MessageNames);
    // A placement that was never read is not written over the stored one (nor
    // into a store that could not be read).
    if (!placementRestored_) {
        hide();
        return;
    }
    SaveWindowState(*this, registry_);
    // Hidden before it leaves the minimised state, so that a close from the
    // notification area shows nothing.
    hide();
    SetWindowState(TWindowState::Normal);
    SaveWindowBounds(*this, registry_);
}

void MainWindow::CloseButtonClick() {
    close();
}

} // namespace gryndle
