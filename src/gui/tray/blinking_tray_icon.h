#pragma once
// The application's icon in the notification area: present while the
// application is minimised, blinking between two pictures on request, with a
// tip, a popup menu on a right click, and click, minimise and restore events.

#include "gui/tray/shell_icon.h"

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QMenu;

namespace gryndle {

class Application;

class BlinkingTrayIcon : public QObject {
    Q_OBJECT

public:
    // The animation timer's id.
    static constexpr unsigned TimerId = 147;
    // The callback message of the icon (WM_USER + 1).
    static constexpr unsigned CallbackMessage = WM_USER + 1;

    // Takes over the application's minimise and restore hooks for its whole life.
    BlinkingTrayIcon(QObject* owner, Application& application, std::unique_ptr<ShellNotifyIcon> shell);
    ~BlinkingTrayIcon() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    const QIcon& AlternateIcon() const { return alternateIcon_; }
    void SetAlternateIcon(const QIcon& value);
    bool Animated() const { return animated_; }
    void SetAnimated(bool value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned value);
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    bool SeparateIcon() const { return separateIcon_; }
    void SetSeparateIcon(bool value);

    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnDblClick;
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnRightClick;
    std::function<void(QObject* sender)> OnMinimize;
    std::function<void(QObject* sender)> OnRestore;

    // The procedure of the icon's message window: the shell's mouse callbacks
    // (CallbackMessage with the mouse message in lParam) and the timer's ticks.
    long IconWndProc(unsigned message, unsigned wParam, unsigned lParam);

    // Whether the component counts its icon as absent from the notification area.
    bool AddPending() const { return addPending_; }
    bool ShowingAlternate() const { return showingAlternate_; }
    bool ShellSupported() const { return shellSupported_; }
    const TNotifyIconData& IconData() const { return iconData_; }

private:
    void AddNotifyIcon();
    void DeleteNotifyIcon();
    void ModifyNotifyIcon();
    void ToggleFrame();
    void RightButtonUp();
    void ApplicationMinimized();
    void ApplicationRestored();
    void SetTip(const std::string& text);

    Application& application_;
    std::unique_ptr<ShellNotifyIcon> shell_;
    bool active_ = false;
    bool animated_ = false;
    std::string hint_;
    QIcon icon_;
    QIcon alternateIcon_;
    QMenu* popupMenu_ = nullptr;
    bool separateIcon_ = false;
    bool showingAlternate_ = false;
    TNotifyIconData iconData_;
    bool shellSupported_ = false;
    bool appMinimized_ = false;
    bool addPending_ = true;
    unsigned interval_ = 1000;
    QTimer timer_;
};

} // namespace gryndle
