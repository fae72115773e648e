#pragma once
// The shell's notification area as the icon component talks to it: add,
// modify and delete one icon described by a record, and mouse callbacks.

#include <QIcon>

#include <functional>
#include <string>

namespace gryndle {

inline constexpr unsigned NIM_ADD = 0;
inline constexpr unsigned NIM_MODIFY = 1;
inline constexpr unsigned NIM_DELETE = 2;

inline constexpr unsigned NIF_MESSAGE = 1;
inline constexpr unsigned NIF_ICON = 2;
inline constexpr unsigned NIF_TIP = 4;

inline constexpr unsigned WM_TIMER = 275;
inline constexpr unsigned WM_MOUSEMOVE = 512;
inline constexpr unsigned WM_LBUTTONDOWN = 513;
inline constexpr unsigned WM_LBUTTONUP = 514;
inline constexpr unsigned WM_LBUTTONDBLCLK = 515;
inline constexpr unsigned WM_RBUTTONDOWN = 516;
inline constexpr unsigned WM_RBUTTONUP = 517;
inline constexpr unsigned WM_USER = 1024;

// The tip holds at most this many characters.
inline constexpr std::size_t MaxTipLength = 63;

// The icon's description, passed whole with every call.
struct TNotifyIconData {
    unsigned cbSize = 88;
    unsigned uFlags = 0;
    unsigned uCallbackMessage = 0;
    const QIcon* hIcon = nullptr;
    std::string szTip;
};

class ShellNotifyIcon {
public:
    virtual ~ShellNotifyIcon() = default;

    // Whether there is a notification area to put an icon into.
    virtual bool Supported() const = 0;

    // NIM_ADD, NIM_MODIFY or NIM_DELETE; false when the shell refuses.
    virtual bool Notify(unsigned message, const TNotifyIconData& data) = 0;

    // Called with the mouse message (WM_LBUTTONUP, ...) of a click on the icon.
    std::function<void(unsigned mouseMessage)> Callback;
};

} // namespace gryndle
