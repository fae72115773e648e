/*
 * Turns window and option changes into add, modify and delete calls on a shell icon. Setters write
 * the shared iconData_ record first, and it is sent whole, so a change made while no icon stands
 * goes out with the next add. addPending_ tells whether an add is still due, which lets several
 * callers ask for the icon without adding it twice. Timer ticks and mouse callbacks both arrive
 * through IconWndProc, while the minimise and restore hooks drive the window and the icon's
 * presence.
 */
#include "gui/tray/blinking_tray_icon.h"

#include "core/platform/errors.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"

#include <QCursor>
#include <QMenu>

namespace gryndle {

BlinkingTrayIcon::BlinkingTrayIcon(QObject* owner, Application& application,
                                   std::unique_ptr<ShellNotifyIcon> shell)
    : QObject(owner), application_(application), shell_(std::move(shell)) {
    icon_ = QApplication::windowIcon();
    alternateIcon_ = QApplication::windowIcon();
    shellSupported_ = shell_->Supported();
    iconData_.hIcon = &icon_;
    iconData_.uFlags = NIF_MESSAGE | NIF_ICON;
    iconData_.uCallbackMessage = CallbackMessage;
    SetTip(hint_.empty() ? LocalBytes(application_.Title()) : hint_);
    shell_->Callback = [this](unsigned mouseMessage) { IconWndProc(CallbackMessage, 0, mouseMessage); };
    application_.SetMinimizeHooks(
        this, [this] { ApplicationMinimized(); }, [this] { ApplicationRestored(); });
    appMinimized_ = application_.IsMinimized();
    connect(&timer_, &QTimer::timeout, this, [this] { IconWndProc(WM_TIMER, TimerId, 0); });
    timer_.start(static_cast<int>(interval_));
}

BlinkingTrayIcon::~BlinkingTrayIcon() {
    if (active_)
        DeleteNotifyIcon();
    timer_.stop();
    // Once gone, the component must not be reachable through the application's hooks.
    application_.ReleaseMinimizeHooks(this);
}

void BlinkingTrayIcon::SetTip(const std::string& text) {
    // Only the record's copy is cut: a 70-byte hint sends its first 63 bytes, while hint_ keeps
    // all 70.
    iconData_.szTip = text.substr(0, MaxTipLength);
    if (text.empty())
        iconData_.uFlags &= ~NIF_TIP;
    else
        iconData_.uFlags |= NIF_TIP;
}

void BlinkingTrayIcon::SetActive(bool value) {
    active_ = value;
    // active_ is set first because AddNotifyIcon checks it. With the window open and no separate
    // icon, activating adds nothing until the window is minimised.
    if (active_ && (appMinimized_ || separateIcon_))
        AddNotifyIcon();
    else
        DeleteNotifyIcon();
}

void BlinkingTrayIcon::SetSeparateIcon(bool value) {
    separateIcon_ = value;
    // Switching off removes the icon only while the window is open; a minimised one still needs
    // it.
    if (separateIcon_ && active_)
        AddNotifyIcon();
    else if (!separateIcon_ && active_ && !appMinimized_)
        DeleteNotifyIcon();
}

void BlinkingTrayIcon::SetAnimated(bool value) {
    animated_ = value;
    if (!value) {
        // Blinking may stop on the alternate picture, so the main one is put back.
        showingAlternate_ = false;
        iconData_.hIcon = &icon_;
        ModifyNotifyIcon();
    }
}

void BlinkingTrayIcon::SetHint(const std::string& value) {
    if (value == hint_)
        return;
    hint_ = value;
    SetTip(hint_);
    ModifyNotifyIcon();
}

void BlinkingTrayIcon::SetIcon(const QIcon& value) {
    if (&value == &icon_)
        return;
    icon_ = value;
    iconData_.hIcon = &icon_;
    ModifyNotifyIcon();
}

void BlinkingTrayIcon::SetAlternateIcon(const QIcon& value) {
    if (&value != &alternateIcon_)
        alternateIcon_ = value;
}

void BlinkingTrayIcon::SetInterval(unsigned value) {
    if (value == interval_)
        return;
    interval_ = value;
    // While inactive the running timer keeps its old period.
    if (active_)
        timer_.start(static_cast<int>(interval_));
}

void BlinkingTrayIcon::AddNotifyIcon() {
    if (!active_ || !shellSupported_ || !addPending_)
        return;
    // A refusal leaves addPending_ true, so a later call tries again.
    if (!shell_->Notify(NIM_ADD, iconData_))
        throw EOutOfResources("Cannot create shell notification icon");
    addPending_ = false;
}

void BlinkingTrayIcon::DeleteNotifyIcon() {
    if (shellSupported_)
        shell_->Notify(NIM_DELETE, iconData_);
    addPending_ = true;
}

void BlinkingTrayIcon::ModifyNotifyIcon() {
    // The result is ignored: an active component whose window is open may have no icon to modify,
    // and the record is already updated for the next add.
    if (active_ && shellSupported_)
        shell_->Notify(NIM_MODIFY, iconData_);
}

void BlinkingTrayIcon::ToggleFrame() {
    showingAlternate_ = !showingAlternate_;
    iconData_.hIcon = showingAlternate_ ? &alternateIcon_ : &icon_;
    ModifyNotifyIcon();
}

long BlinkingTrayIcon::IconWndProc(unsigned message, unsigned wParam, unsigned lParam) {
    if (message == CallbackMessage) {
        if (lParam == WM_LBUTTONUP && OnClick)
            OnClick(this);
        else if (lParam == WM_LBUTTONDBLCLK && OnDblClick)
            OnDblClick(this);
        else if (lParam == WM_RBUTTONUP)
            RightButtonUp();
    } else if (message == WM_TIMER) {
        if (wParam == TimerId && animated_)
            ToggleFrame();
    }
    return 0;
}

void BlinkingTrayIcon::RightButtonUp() {
    QPoint cursor = QCursor::pos();
    // While the window is visible the menu opens only for a separate icon. popup() returns at
    // once, so OnRightClick runs with the menu still open.
    if (popupMenu_ != nullptr && (!application_.IsMainWindowVisible() || separateIcon_))
        popupMenu_->popup(cursor);
    if (OnRightClick)
        OnRightClick(this, Qt::RightButton, Qt::NoModifier, cursor.x(), cursor.y());
}

void BlinkingTrayIcon::ApplicationMinimized() {
    // Without a notification area the window is only minimised: hidden, nothing could bring it back.
    if (active_ && shellSupported_) {
        application_.HideMainWindow();
        if (addPending_) {
            try {
                AddNotifyIcon();
            } catch (...) {
                // The window was hidden before the add; without an icon it would be out of reach,
                // so it returns before the error goes on. appMinimized_ stays as it was and
                // OnMinimize is not called.
                application_.ShowMainWindow();
                throw;
            }
        }
    }
    appMinimized_ = true;
    if (OnMinimize)
        OnMinimize(&application_);
}

void BlinkingTrayIcon::ApplicationRestored() {
    if (active_) {
        application_.ShowMainWindow();
        if (!separateIcon_)
            DeleteNotifyIcon();
    }
    if (OnRestore)
        OnRestore(&application_);
    appMinimized_ = false;
}

} // namespace gryndle
