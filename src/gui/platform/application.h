#pragma once
// The application object: the title, the main window's minimise and restore,
// the three hooks that the program's parts install (a message filter, the
// minimise and the restore hook), the message dialogs, and the one standard
// display of errors that escape an event handler.

#include "core/review/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace gryndle {

// A key message as the message filter reads it, with Windows numbering.
struct TMsg {
    unsigned message = 0; // WM_KEYDOWN or WM_KEYUP
    unsigned wParam = 0;  // virtual-key code
    unsigned lParam = 0;  // key data; bit 30 is the previous key state: set while the key was down
    QObject* receiver = nullptr;
};

// Windows' own names and numbers. <windows.h> defines the same names as
// macros: a file that needs both includes this header first, so that the
// macros come after these definitions (and stand for the same numbers).
inline constexpr unsigned WM_KEYDOWN = 256;
inline constexpr unsigned WM_KEYUP = 257;
inline constexpr unsigned WM_CHAR = 258;
inline constexpr unsigned VK_ESCAPE = 27;
inline constexpr unsigned VK_DELETE = 46;

class WindowsKeyRepeats;

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

// Buttons of a message dialog, combined as flags.
inline constexpr int mbYes = 1;
inline constexpr int mbNo = 2;
inline constexpr int mbOK = 4;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

struct TMessageBoxRequest {
    QString Title;
    QString Text;
    TMsgDlgType Type;
    int Buttons;
};

// Answers message boxes in place of a person; tests install one.
using TMessageBoxAnswerer = std::function<int(const TMessageBoxRequest&)>;

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The title of error boxes and of the taskbar entry.
    QString Title() const { return title_; }
    void SetTitle(const QString& title);

    QWidget* MainWindowWidget() const { return mainWindow_; }
    void SetMainWindowWidget(QWidget* window);

    // Hooks, each owned by one part of the program and never chained.
    std::function<void(TMsg& msg, bool& handled)> OnMessage;
    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;

    // Installs the minimise and restore hooks for owner, replacing any earlier ones.
    void SetMinimizeHooks(const void* owner, std::function<void()> onMinimize,
                          std::function<void()> onRestore);
    // Removes them if owner still holds them.
    void ReleaseMinimizeHooks(const void* owner);

    // Minimises the main window; the minimise hook runs, and where it did not
    // hide the window behind an icon the window system minimises it.
    void Minimize();
    // Brings a minimised main window back; the restore hook runs. Does nothing otherwise.
    void Restore();
    bool IsMinimized() const { return minimized_; }

    // The main window's own visibility, which the notification-area icon takes over.
    void HideMainWindow();
    void ShowMainWindow();
    bool IsMainWindowVisible() const;

    // Handles every waiting event, then returns.
    void ProcessMessages();

    // Runs the message loop until the main window closes. Other windows closing
    // (an error box shown while the main window waits behind its icon) never end it.
    int Run();

    // A modal message box titled by its type ("Warning", "Information", ...).
    int MessageDlg(const QString& text, TMsgDlgType type, int buttons);

    // The standard error display: a box titled with the application's title,
    // the error icon, one OK button, the text with the full-stop rule.
    void ShowException(const std::exception& error);

    static void SetMessageBoxAnswerer(TMessageBoxAnswerer answerer);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    int ShowMessageBox(const TMessageBoxRequest& request);
    void WindowStateChanged();
    void MinimizeUnlessHidden();
    bool FilterKey(QObject* receiver, QEvent* event);
    bool KeyWasDown(const QKeyEvent& key);

    QString title_;
    QWidget* mainWindow_ = nullptr;
    const void* minimizeHooksOwner_ = nullptr;
    bool minimized_ = false;
    // Minimised with the window hidden by the minimise hook, not by the window system.
    bool hiddenBehindIcon_ = false;
    bool running_ = false;
    bool mainWindowClosed_ = false;
    TKeyStates keys_;
#ifdef Q_OS_WIN
    std::unique_ptr<WindowsKeyRepeats> windowsKeys_;
#endif
};

// The one application object of the process.
extern Application* TheApplication;

} // namespace gryndle
