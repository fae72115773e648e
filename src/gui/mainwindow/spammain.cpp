#include "gui/mainwindow/spammain.h"

#include "core/platform/files.h"
#include "core/support/pathutils.h"
#include "gui/dialogs/prefdlg.h"
#include "gui/dialogs/viewfile.h"
#include "gui/mainwindow/fonts.h"
#include "gui/mainwindow/local_text.h"
#include "gui/mainwindow/whole_text.h"
#include "gui/mainwindow/window_limits.h"
#include "gui/platform/application.h"
#include "gui/tray/animicon.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#ifdef _WIN32
#include <windows.h>
#endif

namespace gryndle {

TForm1::TForm1(TApplication& application, std::unique_ptr<ShellNotifyIcon> shell, RegistryFactory registry)
    : application_(application), registry_(std::move(registry)) {
    BuildLayout();
    BuildMenus();
    setMinimumSize(MinWindowWidth, MinWindowHeight);

    AnimIcon1 = new TAnimIcon(this, application_, std::move(shell));
    AnimIcon1->setObjectName("AnimIcon1");
    AnimIcon1->SetActive(true);
    AnimIcon1->SetAlternateIcon(QIcon(QStringLiteral(":/tray/gryndle-alternate.xpm")));
    AnimIcon1->SetAnimated(false);
    AnimIcon1->SetHint("Gryndle");
    AnimIcon1->SetIcon(QIcon(QStringLiteral(":/tray/gryndle.xpm")));
    AnimIcon1->SetInterval(1000);
    AnimIcon1->SetPopupMenu(PopupMenu1);
    AnimIcon1->SetSeparateIcon(false);
    AnimIcon1->OnDblClick = [this](QObject*) { AnimIcon1Click(); };
    AnimIcon1->OnMinimize = [this](QObject*) { AnimIcon1Minimize(); };

    connect(Timer1, &QTimer::timeout, this, &TForm1::RefreshQuarantine);
    connect(DeleteButton, &QPushButton::clicked, this, &TForm1::DeleteButtonClick);
    connect(TransferButton, &QPushButton::clicked, this, &TForm1::TransferButtonClick);
    connect(ArchiveButton, &QPushButton::clicked, this, &TForm1::ArchiveButtonClick);
    connect(DeleteLogFile1, &QAction::triggered, this, &TForm1::DeleteLogFile1Click);
    connect(ViewButton, &QPushButton::clicked, this, &TForm1::ViewButtonClick);
    connect(Preferences1, &QAction::triggered, this, &TForm1::Preferences1Click);
    connect(RefreshButton, &QPushButton::clicked, this, &TForm1::RefreshQuarantine);
    connect(CloseButton, &QPushButton::clicked, this, &TForm1::CloseButtonClick);
    connect(Close1, &QAction::triggered, this, &TForm1::CloseButtonClick);
    connect(Close2, &QAction::triggered, this, &TForm1::CloseButtonClick);
    connect(Restore1, &QAction::triggered, this, &TForm1::AnimIcon1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    // A click or a keyboard move in the list displays the message.
    connect(MessageListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TForm1::ShowSelectedMessage);

    MessageListBox->viewport()->installEventFilter(this);
    application_.SetMainForm(this);
}

TForm1::~TForm1() {
    if (application_.MainForm() == this) {
        application_.SetMainForm(nullptr);
        application_.OnMessage = nullptr;
    }
}

void TForm1::FormCreate() {
    setWindowTitle(QString::fromLatin1(MainCaption));
    KeyScanner.Enable();
    application_.OnMessage = [this](TMsg& msg, bool& handled) { KeyScanner.FilterMessage(msg, handled); };
    ClearLogIndex(LogIndex);
    ClearMessageNames(MessageNames);
    AssignInitialSettings(Settings);
    CurrentMessage.clear();
    LoadSettings(Settings, registry_);
    Settings.DelayMinutes = ClampDelayMinutes(Settings.DelayMinutes);
    Timer1->setInterval(Settings.DelayMinutes * 60000);
    Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
    Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
    Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
    // Moves that an earlier run was cut off in are finished or undone before anything is listed.
    platform::RecoverInterruptedMoves(Settings.TrashDirectory);
    ShowStatusLabels();
    SetMessageButtonsEnabled(false);
    ShowPanes();
    RestoreWindowPlacement(*this, registry_);
    show();
    LastMessageCount = 0;
    RootPanelResize();
    BottomLeftPanelResize();
    application_.ProcessMessages();
    Timer1->start();
    RefreshQuarantine();
}

void TForm1::ShowStatusLabels() {
    SetCutCaption(TrashLabel, "Trash Directory: " + Local(Settings.TrashDirectory));
    SetCutCaption(RelayLabel, "Relay Directory: " + Local(Settings.RelayDirectory));
    SetCutCaption(ArchiveLabel, "Archive Directory: " + Local(Settings.ArchiveDirectory));
    SetCutCaption(LogFileLabel, "Log File: " + Local(Settings.LogFile));
}

void TForm1::ShowPanes() {
    HeaderRootPanel->setVisible(Settings.ShowHeader);
    MessageRootPanel->setVisible(Settings.ShowMessage);
    StatusPanel->setVisible(Settings.ShowpathSettings);
}

void TForm1::ViewButtonClick() {
    ViewFile(Settings.TrashDirectory + CurrentMessage);
}

void TForm1::Preferences1Click() {
    if (EditPreferences(Settings)) {
        Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
        Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
        Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
        SaveSettings(Settings, registry_);
        ShowStatusLabels();
        Timer1->setInterval(Settings.DelayMinutes * 60000);
        ShowPanes();
    }
    RefreshQuarantine();
    RootPanelResize();
    BottomLeftPanelResize();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    Timer1->stop();
    ClearLogIndex(LogIndex);
    ClearMessageNames(MessageNames);
    SaveWindowState(*this, registry_);
    SetWindowState(TWindowState::Normal);
    hide();
    SaveWindowBounds(*this, registry_);
}

void TForm1::CloseButtonClick() {
    close();
}

// Enter presses the focused button, or else the window's default button.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* pressed = focused != nullptr ? focused : DeleteButton;
    if (pressed->isEnabled())
        pressed->click();
}

void TForm1::About1Click() {
    application_.MessageDlg(QString::fromLatin1(MainCaption) +
                                QStringLiteral(" \u2014 quarantine review for mail servers, by Corvath. "
                                               "Activity log: ") +
                                Local(ActivityLogFile) +
                                QStringLiteral("\r\nProvided as is, without warranty of any kind."),
                            TMsgDlgType::Information, mbOK);
}

void TForm1::RootPanelResize() {
    TopPanel->setFixedHeight(RootPanel->height() / 2);
}

void TForm1::BottomLeftPanelResize() {
    int height = BottomLeftPanel->height();
    HeaderRootPanel->setFixedHeight(Settings.ShowHeader && !Settings.ShowMessage ? height : height / 2);
}

void TForm1::AnimIcon1Click() {
    application_.Restore();
}

void TForm1::AnimIcon1Minimize() {
    RefreshQuarantine();
    AnimIcon1->SetAnimated(false);
    AnimIcon1->SetHint("Gryndle");
}

void TForm1::SetMessageButtonsEnabled(bool enabled) {
    for (QPushButton* button : {DeleteButton, TransferButton, ArchiveButton, ViewButton})
        button->setEnabled(enabled);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A double click anywhere in the list views the message on display, even with none.
    if (watched == MessageListBox->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ViewButtonClick();
        return true;
    }
    if (event->type() == QEvent::Resize) {
        if (watched == RootPanel)
            RootPanelResize();
        else if (watched == BottomLeftPanel)
            BottomLeftPanelResize();
        else if (watched == MessageLabelsPanel) {
            // Anchored to the right edge: 3 pixels short of the panel's width.
            int width = MessageLabelsPanel->width() - LogFileEntryLabel->x() - 3;
            LogFileEntryLabel->resize(width, LogFileEntryLabel->height());
            LogFileEntryLabel2->resize(MessageLabelsPanel->width() - LogFileEntryLabel2->x() - 3,
                                       LogFileEntryLabel2->height());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The bounds of the normal window, in the coordinates that setGeometry takes, so
// that a restored placement lands exactly where it was saved.
QRect TForm1::NormalBounds() const {
    if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && normalGeometry().isValid())
        return normalGeometry();
    return geometry();
}

int TForm1::Height() const {
    return NormalBounds().height();
}
int TForm1::Width() const {
    return NormalBounds().width();
}
int TForm1::Top() const {
    return NormalBounds().top();
}
int TForm1::Left() const {
    return NormalBounds().left();
}

TWindowState TForm1::WindowState() const {
    Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return TWindowState::Minimized;
    if (state & Qt::WindowMaximized)
        return TWindowState::Maximized;
    return TWindowState::Normal;
}

void TForm1::SetHeight(int value) {
    setGeometry(QRect(geometry().topLeft(), QSize(width(), value)));
}
void TForm1::SetWidth(int value) {
    setGeometry(QRect(geometry().topLeft(), QSize(value, height())));
}
void TForm1::SetTop(int value) {
    setGeometry(QRect(QPoint(geometry().left(), value), size()));
}
void TForm1::SetLeft(int value) {
    setGeometry(QRect(QPoint(value, geometry().top()), size()));
}

void TForm1::SetWindowState(TWindowState state) {
    Qt::WindowStates kept =
        windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == TWindowState::Minimized)
        kept |= Qt::WindowMinimized;
    else if (state == TWindowState::Maximized)
        kept |= Qt::WindowMaximized;
    // Leaving the maximised state, take the normal bounds back at once rather
    // than whenever the window system gets round to it.
    QRect normal = NormalBounds();
    bool wasMaximized = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    setWindowState(kept);
    if (wasMaximized && state == TWindowState::Normal)
        setGeometry(normal);
}

#ifdef _WIN32
bool TForm1::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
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
