// The main window's placement: its outer bounds (frame included) as the store
// keeps them, its state, and its size limits on every system: never smaller
// than 600 x 480, never larger than the screen's work area, never off the screen.

#include "gui/main_window/main_window.h"
#include "gui/main_window/window_limits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

// After the program's headers: its key names are also <windows.h>'s macros.
#ifdef _WIN32
#include <windows.h>
#endif

namespace gryndle {

namespace {

TBounds ToBounds(const QRect& rect) {
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

QRect ToRect(const TBounds& bounds) {
    return QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

// A stored value may be anything 32 bits hold; Qt's rectangles overflow beyond its widget limit.
int Sane(int value) {
    return std::clamp(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// How long a window follows its frame after it is shown or un-maximised:
// checked every 20 ms for 3 seconds.
constexpr int FrameWatchInterval = 20;
constexpr int FrameWatchChecks = 150;

QRect WorkAreaAt(const QRect& bounds, const QRect& fallback) {
    const QScreen* screen = QGuiApplication::screenAt(bounds.center());
    return screen != nullptr ? screen->availableGeometry() : fallback;
}

} // namespace

// The platform window is made at once, so that where the system tells the frame
// before the window is shown, the outer bounds are right from the start.
void MainWindow::PlaceAtCreation() {
    winId();
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &MainWindow::FollowFrame);
    frameWatch_.setInterval(FrameWatchInterval);
    connect(&frameWatch_, &QTimer::timeout, this, &MainWindow::FrameWatchTick);
    FollowFrame();
    QRect bounds(0, 0, 638, 480);
    bounds.moveCenter(WorkArea().center());
    SetNormalBounds(bounds);
}

QMargins MainWindow::FrameMargins() const {
    const QWindow* window = windowHandle();
    return window != nullptr ? window->frameMargins() : QMargins();
}

QRect MainWindow::WorkArea() const {
    const QScreen* current = screen();
    if (current == nullptr)
        current = QGuiApplication::primaryScreen();
    return current != nullptr ? current->availableGeometry() : QRect(0, 0, 640, 480);
}

bool MainWindow::IsNormalState() const {
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The normal bounds are the window's own record, not the window system's: a
// window shown maximised has never had them there, and un-maximising must
// bring back the stored ones.
QRect MainWindow::NormalBounds() const {
    return normalBounds_;
}

void MainWindow::SetNormalBounds(const QRect& bounds) {
    normalBounds_ = ToRect(FitOnWorkArea(ToBounds(bounds), ToBounds(WorkAreaAt(bounds, WorkArea()))));
    ApplyNormalBounds();
}

void MainWindow::ApplyNormalBounds() {
    appliedMargins_ = FrameMargins();
    if (IsNormalState() || !isVisible())
        setGeometry(normalBounds_.marginsRemoved(appliedMargins_));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    WatchFrame();
}

// X11 window managers frame a window only after it is shown, and frame it
// anew (borders back) after it is un-maximised, and tell no one when they
// have: for a while the inside is set again whenever the frame changes, so
// that the outer bounds stay those that were given.
void MainWindow::WatchFrame() {
    frameChecks_ = 0;
    frameSettled_ = false;
    frameWatch_.start();
}

void MainWindow::FrameWatchTick() {
    FollowFrame();
    if (++frameChecks_ >= FrameWatchChecks) {
        frameWatch_.stop();
        frameSettled_ = true;
    }
}

// The size limits follow the frame and the screen's work area; a frame that
// changed before the window settled moves the inside, not the outer bounds.
void MainWindow::FollowFrame() {
    QMargins margins = FrameMargins();
    QRect area = WorkArea();
    if (margins != limitsMargins_ || area != limitsArea_) {
        limitsMargins_ = margins;
        limitsArea_ = area;
        QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
        TPoint smallest = SmallestWindowSize(ToBounds(area));
        setMinimumSize(QSize(smallest.x, smallest.y) - frame);
        setMaximumSize(area.size() - frame);
    }
    if (!frameSettled_ && margins != appliedMargins_)
        ApplyNormalBounds();
}

// A move or resize of the shown normal window, the user's or the window
// system's, gives its new normal bounds.
void MainWindow::NoteNormalBounds() {
    if (isVisible() && IsNormalState())
        normalBounds_ = geometry().marginsAdded(FrameMargins());
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FollowFrame();
    NoteNormalBounds();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FollowFrame();
    NoteNormalBounds();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    bool wasLarge = old & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (wasLarge && IsNormalState() && isVisible()) {
        ApplyNormalBounds();
        WatchFrame();
    }
}

int MainWindow::Height() const {
    return NormalBounds().height();
}
int MainWindow::Width() const {
    return NormalBounds().width();
}
int MainWindow::Top() const {
    return NormalBounds().top();
}
int MainWindow::Left() const {
    return NormalBounds().left();
}

void MainWindow::SetHeight(int value) {
    QRect bounds = NormalBounds();
    bounds.setHeight(Sane(value));
    SetNormalBounds(bounds);
}
void MainWindow::SetWidth(int value) {
    QRect bounds = NormalBounds();
    bounds.setWidth(Sane(value));
    SetNormalBounds(bounds);
}
void MainWindow::SetTop(int value) {
    QRect bounds = NormalBounds();
    bounds.moveTop(Sane(value));
    SetNormalBounds(bounds);
}
void MainWindow::SetLeft(int value) {
    QRect bounds = NormalBounds();
    bounds.moveLeft(Sane(value));
    SetNormalBounds(bounds);
}

TWindowState MainWindow::WindowState() const {
    Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return TWindowState::Minimized;
    if (state & Qt::WindowMaximized)
        return TWindowState::Maximized;
    return TWindowState::Normal;
}

void MainWindow::SetWindowState(TWindowState state) {
    Qt::WindowStates kept =
        windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == TWindowState::Minimized)
        kept |= Qt::WindowMinimized;
    else if (state == TWindowState::Maximized)
        kept |= Qt::WindowMaximized;
    // Leaving the maximised state, take the normal bounds back at once rather
    // than whenever the window system gets round to it.
    bool wasMaximized = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // A window hidden for its close only records the state: leaving the
    // minimised state through the window system would show it again (X11 maps it).
    bool closing = closed_ && !isVisible();
    // A window not shown yet that is to start minimised is minimised when it
    // starts, behind its icon or by the window system (see Minimize).
    bool startingMinimized = !isVisible() && state == TWindowState::Minimized;
    if (closing || startingMinimized)
        overrideWindowState(kept);
    else
        setWindowState(kept);
    if ((wasMaximized || closing) && state == TWindowState::Normal)
        ApplyNormalBounds();
}

#ifdef _WIN32
bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    auto* msg = static_cast<MSG*>(message);
    if (eventType == "windows_generic_MSG" && msg->message == WM_GETMINMAXINFO) {
        HDC screen = GetDC(nullptr);
        TMinMaxInfo limits = MainWindowLimits(GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
        ReleaseDC(nullptr, screen);
        auto* info = reinterpret_cast<MINMAXINFO*>(msg->lParam);
        info->ptMaxSize = {limits.ptMaxSize.x, limits.ptMaxSize.y};
        info->ptMaxPosition = {limits.ptMaxPosition.x, limits.ptMaxPosition.y};
        info->ptMinTrackSize = {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y};
        info->ptMaxTrackSize = {limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y};
        *result = 0;
        return true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif

} // namespace gryndle
