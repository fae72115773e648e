/*
 * Carries the component's add, modify and delete calls to a QSystemTrayIcon, and turns its
 * activations into the mouse messages the component expects. The icon's visibility decides which
 * calls succeed: an add needs it hidden, a modify needs it shown.
 */
#include "gui/tray/tray_shell_icon.h"

#include "gui/platform/local_text.h"

namespace gryndle {

TrayShellIcon::TrayShellIcon() {
    // No context menu is given to Qt: the component decides when its menu pops up.
    QObject::connect(&tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // Looked up at each activation, so the callback may be set after construction.
        if (!Callback)
            return;
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            Callback(WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            Callback(WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Context:
            Callback(WM_RBUTTONUP);
            break;
        default:
            break;
        }
    });
}

bool TrayShellIcon::Supported() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayShellIcon::Notify(unsigned message, const TNotifyIconData& data) {
    auto describe = [&] {
        tray_.setIcon(data.hIcon != nullptr ? *data.hIcon : QIcon());
        // Without NIF_TIP an earlier tip is cleared, not kept.
        tray_.setToolTip((data.uFlags & NIF_TIP) ? Local(data.szTip) : QString());
    };
    switch (message) {
    case NIM_ADD:
        if (tray_.isVisible() || !Supported())
            return false;
        describe();
        tray_.show();
        return true;
    case NIM_MODIFY:
        if (!tray_.isVisible())
            return false;
        describe();
        return true;
    case NIM_DELETE: {
        // Read before hide(), after which it would be false every time.
        bool wasThere = tray_.isVisible();
        tray_.hide();
        return wasThere;
    }
    default:
        return false;
    }
}

} // namespace gryndle
