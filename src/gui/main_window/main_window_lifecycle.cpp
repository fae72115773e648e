// The main window's start and close: the placement read from the store, the
// window shown (or put behind its icon); at close the placement written back.

#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/tray/blinking_tray_icon.h"

#include <QCloseEvent>

namespace gryndle {

void MainWindow::RestorePlacement() {
    RestoreWindowPlacement(*this, registry_);
    placementRestored_ = true;
}

void MainWindow::FinishFailedStart() {
    if (!isVisible() && !application_.IsMinimized())
        show();
    LayOutPanes();
    refreshTimer_->start();
}

// A window stored minimised starts behind its icon, as a minimise puts it there;
// where no icon can stand for it, it starts as an ordinary minimised window.
void MainWindow::ShowAtStart() {
    if (WindowState() == TWindowState::Minimized) {
        application_.Minimize();
        if (!trayIcon_->AddPending())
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
    refreshTimer_->stop();
    emit Closing();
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

} // namespace gryndle
