#include "gui/main_window/key_scanner.h"

#include "gui/main_window/main_window.h"

#include <QLineEdit>
#include <QWidget>

namespace gryndle {

namespace {

constexpr unsigned RepeatBit = 1u << 30;

// Keys typed into a dialog (a text field of the preferences, a message box)
// belong to that dialog: only the main window's own keys are shortcuts.
bool TypedInMainWindow(const TMsg& msg, const QWidget* mainWindow) {
    const auto* widget = qobject_cast<const QWidget*>(msg.receiver);
    return mainWindow != nullptr && widget != nullptr && widget->window() == mainWindow;
}

} // namespace

void KeyScanner::FilterMessage(TMsg& msg, bool& handled) {
    if (!enabled_)
        return;
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR)
        HandleKey(msg, handled);
}

void MainKeyScanner::HandleKey(TMsg& msg, bool& handled) {
    if (msg.message != WM_KEYDOWN || (msg.lParam & RepeatBit))
        return;
    auto* window = qobject_cast<MainWindow*>(TheApplication->MainWindowWidget());
    if (!TypedInMainWindow(msg, window))
        return;
    if (msg.wParam == VK_ESCAPE) {
        TheApplication->Minimize();
        handled = true;
    } else if (msg.wParam == VK_DELETE) {
        // Delete typed into a text field of the window (Find) edits the text.
        if (qobject_cast<const QLineEdit*>(msg.receiver) != nullptr)
            return;
        emit window->DeleteRequested();
        handled = true;
    }
}

} // namespace gryndle
