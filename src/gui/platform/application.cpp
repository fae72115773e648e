#include "gui/platform/application.h"

#include "gui/platform/local_text.h"

#include "core/platform/errors.h"
#include "core/review/dispositions/error_detail.h"

#ifdef Q_OS_WIN
#include "gui/platform/windows_key_repeats.h"
#endif

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace gryndle {

Application* TheApplication = nullptr;

namespace {

TMessageBoxAnswerer answerer;

constexpr unsigned WM_SYSKEYDOWN = 260;
constexpr unsigned WM_SYSKEYUP = 261;
constexpr unsigned RepeatBit = 1u << 30;

// The Windows virtual-key code of a key, for the keys that have one.
unsigned VirtualKey(int key) {
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<unsigned>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + static_cast<unsigned>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

QString TitleOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    }
    return QString();
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    TheApplication = this;
    // Only the main window's close ends the program: by Qt's default an error box
    // closed while the window sits in the notification area would end it too.
    setQuitOnLastWindowClosed(false);
#ifdef Q_OS_WIN
    windowsKeys_ = std::make_unique<WindowsKeyRepeats>();
    installNativeEventFilter(windowsKeys_.get());
#endif
}

Application::~Application() {
#ifdef Q_OS_WIN
    removeNativeEventFilter(windowsKeys_.get());
#endif
    if (TheApplication == this)
        TheApplication = nullptr;
}

// Not the application display name: Qt appends that to every window's caption.
void Application::SetTitle(const QString& title) {
    title_ = title;
}

void Application::SetMainWindowWidget(QWidget* window) {
    mainWindow_ = window;
    mainWindowClosed_ = false;
    // Keys held for an earlier window belong to none now.
    keys_.ReleaseAll();
    minimized_ = window != nullptr && (window->windowState() & Qt::WindowMinimized);
}

void Application::SetMinimizeHooks(const void* owner, std::function<void()> onMinimize,
                                   std::function<void()> onRestore) {
    minimizeHooksOwner_ = owner;
    OnMinimize = std::move(onMinimize);
    OnRestore = std::move(onRestore);
}

void Application::ReleaseMinimizeHooks(const void* owner) {
    if (owner != minimizeHooksOwner_)
        return;
    minimizeHooksOwner_ = nullptr;
    OnMinimize = nullptr;
    OnRestore = nullptr;
}

void Application::Minimize() {
    if (mainWindow_ == nullptr || minimized_)
        return;
    minimized_ = true;
    hiddenBehindIcon_ = false;
    try {
        if (OnMinimize)
            OnMinimize();
    } catch (const std::exception& error) {
        MinimizeUnlessHidden();
        ShowException(error);
        return;
    }
    MinimizeUnlessHidden();
}

// Where no icon took the window's place (none there, or it failed): an
// ordinary minimise by the window system.
void Application::MinimizeUnlessHidden() {
    if (hiddenBehindIcon_ || mainWindow_ == nullptr)
        return;
    Qt::WindowStates state = mainWindow_->windowState();
    // A window to start minimised has the state for the program only so far.
    if (state & Qt::WindowMinimized)
        mainWindow_->overrideWindowState(state & ~Qt::WindowMinimized);
    mainWindow_->setWindowState(state | Qt::WindowMinimized);
}

void Application::Restore() {
    if (mainWindow_ == nullptr || !minimized_)
        return;
    minimized_ = false;
    hiddenBehindIcon_ = false;
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
    if (OnRestore)
        OnRestore();
}

// The window system minimised or restored the shown window (its title bar, its taskbar).
void Application::WindowStateChanged() {
    bool minimized = mainWindow_ != nullptr && (mainWindow_->windowState() & Qt::WindowMinimized);
    if (minimized == minimized_)
        return;
    minimized_ = minimized;
    hiddenBehindIcon_ = false;
    if (minimized && OnMinimize)
        OnMinimize();
    else if (!minimized && OnRestore)
        OnRestore();
}

void Application::HideMainWindow() {
    if (mainWindow_ == nullptr)
        return;
    hiddenBehindIcon_ = true;
    mainWindow_->hide();
    // Minimised for the program only. The window system is not told: X11
    // un-minimises a hidden window by mapping it before it clears its iconic
    // hint, and a window manager that reads the hint first iconifies the
    // restored window again.
    mainWindow_->overrideWindowState(mainWindow_->windowState() | Qt::WindowMinimized);
}

void Application::ShowMainWindow() {
    if (mainWindow_ == nullptr)
        return;
    // Shown again without a restore (the icon could not be added): the state
    // it had for the program only goes, and the ordinary minimise that follows
    // reaches the window system.
    if (hiddenBehindIcon_ && !mainWindow_->isVisible())
        mainWindow_->overrideWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    hiddenBehindIcon_ = false;
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

bool Application::IsMainWindowVisible() const {
    return mainWindow_ != nullptr && mainWindow_->isVisible();
}

void Application::ProcessMessages() {
    processEvents();
}

int Application::Run() {
    // Closed before the loop runs (during the start-up): there is nothing to wait for.
    if (mainWindowClosed_)
        return 0;
    running_ = true;
    int result = exec();
    running_ = false;
    return result;
}

int Application::MessageDlg(const QString& text, TMsgDlgType type, int buttons) {
    return ShowMessageBox({TitleOf(type), text, type, buttons});
}

void Application::ShowException(const std::exception& error) {
    std::string text = ErrorBoxText(error.what());
    // What the error concerned goes on a line of its own, under the error's own text.
    if (const auto* detailed = dynamic_cast<const EDetailedError*>(&error))
        text += "\r\n" + detailed->Detail();
    ShowMessageBox({title_, Local(text), TMsgDlgType::Error, mbOK});
}

void Application::SetMessageBoxAnswerer(TMessageBoxAnswerer newAnswerer) {
    answerer = std::move(newAnswerer);
}

int Application::ShowMessageBox(const TMessageBoxRequest& request) {
    if (answerer)
        return answerer(request);
    QMessageBox box(IconOf(request.Type), request.Title, request.Text);
    // The text names files and carries their lines: never read it as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    if (request.Buttons & mbYes)
        yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    if (request.Buttons & mbNo)
        no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    if (request.Buttons & mbOK)
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(yes != nullptr ? yes : ok);
    box.setEscapeButton(no != nullptr ? no : ok);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked != nullptr && clicked == yes)
        return mrYes;
    if (clicked != nullptr && clicked == no)
        return mrNo;
    if (clicked != nullptr && clicked == ok)
        return mrOk;
    return mrCancel;
}

bool Application::KeyWasDown(const QKeyEvent& key) {
    bool press = key.type() == QEvent::KeyPress;
    bool flagged = key.isAutoRepeat();
#ifdef Q_OS_WIN
    if (press && windowsKeys_->TakeWasDown(key.nativeVirtualKey()))
        flagged = true;
#endif
    int code = key.key() == Qt::Key_unknown ? 0 : key.key();
    return keys_.WasDown({press, code, key.timestamp(), flagged});
}

bool Application::FilterKey(QObject* receiver, QEvent* event) {
    // A key event reaches the window first and is then passed on to its widget:
    // each is counted once, at the widget.
    if (!receiver->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool wasDown = KeyWasDown(*key);
    if (!OnMessage)
        return false;
    bool alt = key->modifiers() & Qt::AltModifier;
    TMsg msg;
    if (event->type() == QEvent::KeyPress)
        msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        msg.message = alt ? WM_SYSKEYUP : WM_KEYUP;
    msg.wParam = VirtualKey(key->key());
    msg.lParam = wasDown ? RepeatBit : 0;
    msg.receiver = receiver;
    bool handled = false;
    OnMessage(msg, handled);
    return handled;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = true;
    // An error escaping a handler is shown and the program goes on with its next event.
    try {
        // A key released while none of this window's widgets has the keyboard
        // (another program, a window hidden by the key itself) is never seen released.
        if (event->type() == QEvent::ApplicationDeactivate || event->type() == QEvent::WindowDeactivate ||
            (event->type() == QEvent::Hide && receiver->isWidgetType() &&
             static_cast<QWidget*>(receiver)->isWindow()))
            keys_.ReleaseAll();
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            FilterKey(receiver, event))
            return true;
        result = QApplication::notify(receiver, event);
        // The state of a hidden window is only recorded (at start, at close): the
        // application is minimised and restored through its shown window.
        if (receiver == mainWindow_ && event->type() == QEvent::WindowStateChange && mainWindow_->isVisible())
            WindowStateChanged();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // The main window closes also when its close handler failed.
    if (receiver == mainWindow_ && event->type() == QEvent::Close && event->isAccepted()) {
        mainWindowClosed_ = true;
        if (running_)
            quit();
    }
    return result;
}

} // namespace gryndle
