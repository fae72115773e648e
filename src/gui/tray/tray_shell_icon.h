#pragma once
// The notification area of the desktop, through QSystemTrayIcon.

#include "gui/tray/shell_icon.h"

#include <QSystemTrayIcon>

namespace gryndle {

class TrayShellIcon : public ShellNotifyIcon {
public:
    TrayShellIcon();

    bool Supported() const override;
    bool Notify(unsigned message, const TNotifyIconData& data) override;

private:
    QSystemTrayIcon tray_;
};

} // namespace gryndle
