#include "gui/main_window/main_window.h"

#include "core/platform/files/files.h"
#include "core/support/pathutils.h"
#include "gui/dialogs/file_viewer.h"
#include "gui/dialogs/preferences_dialog.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/review/review_additions.h"
#include "gui/tray/blinking_tray_icon.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/whole_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace gryndle {

MainWindow::MainWindow(Application& application, std::unique_ptr<ShellNotifyIcon> shell,
                       RegistryFactory registry)
    : application_(application), registry_(std::move(registry)) {
    BuildLayout();
    BuildMenus();
    additions_ = new ReviewAdditions(*this, application_, registry_);
    PlaceAtCreation();

    TrayIcon = new BlinkingTrayIcon(this, application_, std::move(shell));
    TrayIcon->setObjectName("TrayIcon");
    TrayIcon->SetActive(true);
    TrayIcon->SetAlternateIcon(QIcon(QStringLiteral(":/tray/gryndle-alternate.xpm")));
    TrayIcon->SetAnimated(false);
    TrayIcon->SetHint("Gryndle");
    TrayIcon->SetIcon(QIcon(QStringLiteral(":/tray/gryndle.xpm")));
    TrayIcon->SetInterval(1000);
    TrayIcon->SetPopupMenu(TrayMenu);
    TrayIcon->SetSeparateIcon(false);
    TrayIcon->OnDblClick = [this](QObject*) { RestoreFromTray(); };
    TrayIcon->OnMinimize = [this](QObject*) { RefreshOnMinimize(); };

    connect(RefreshTimer, &QTimer::timeout, this, &MainWindow::RefreshQuarantine);
    connect(DeleteButton, &QPushButton::clicked, this, &MainWindow::DeleteButtonClick);
    connect(TransferButton, &QPushButton::clicked, this, &MainWindow::TransferButtonClick);
    connect(ArchiveButton, &QPushButton::clicked, this, &MainWindow::ArchiveButtonClick);
    connect(DeleteLogFileAction, &QAction::triggered, this, &MainWindow::DeleteLogFile);
    connect(ViewButton, &QPushButton::clicked, this, &MainWindow::ViewButtonClick);
    connect(PreferencesAction, &QAction::triggered, this, &MainWindow::OpenPreferences);
    connect(RefreshButton, &QPushButton::clicked, this, &MainWindow::RefreshQuarantine);
    connect(RefreshShortcut, &QAction::triggered, this, &MainWindow::RefreshQuarantine);
    connect(CloseButton, &QPushButton::clicked, this, &MainWindow::CloseButtonClick);
    connect(FileCloseAction, &QAction::triggered, this, &MainWindow::CloseButtonClick);
    connect(TrayCloseAction, &QAction::triggered, this, &MainWindow::CloseButtonClick);
    connect(RestoreAction, &QAction::triggered, this, &MainWindow::RestoreFromTray);
    connect(AboutAction, &QAction::triggered, this, &MainWindow::ShowAbout);
    // A click or a keyboard move in the list displays the message; the focus moving there does not.
    connect(MessageListBox, &MessageListView::Click, this, &MainWindow::ShowSelectedMessage);

    MessageListBox->viewport()->installEventFilter(this);
    application_.SetMainWindowWidget(this);
}

MainWindow::~MainWindow() {
    if (application_.MainWindowWidget() == this) {
        application_.SetMainWindowWidget(nullptr);
        application_.OnMessage = nullptr;
    }
}

void MainWindow::ShowStatusLabels() {
    SetCutCaption(TrashLabel, "Trash Directory: " + Local(Settings.TrashDirectory));
    SetCutCaption(RelayLabel, "Relay Directory: " + Local(Settings.RelayDirectory));
    SetCutCaption(ArchiveLabel, "Archive Directory: " + Local(Settings.ArchiveDirectory));
    SetCutCaption(LogFileLabel, "Log File: " + Local(Settings.LogFile));
}

void MainWindow::ShowPanes() {
    HeaderRootPanel->setVisible(Settings.ShowHeader);
    MessageRootPanel->setVisible(Settings.ShowMessage);
    StatusPanel->setVisible(Settings.ShowpathSettings);
}

void MainWindow::ViewButtonClick() {
    ViewFile(Settings.TrashDirectory + CurrentMessage);
}

void MainWindow::OpenPreferences() {
    if (EditPreferences(Settings)) {
        Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
        Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
        Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
        SaveSettings(Settings, registry_);
        ShowStatusLabels();
        RefreshTimer->setInterval(Settings.DelayMinutes * 60000);
        ShowPanes();
    }
    RefreshQuarantine();
    RootPanelResize();
    BottomLeftPanelResize();
}

// Enter presses the focused button, or else the window's default button.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* pressed = focused != nullptr ? focused : DeleteButton;
    if (pressed->isEnabled())
        pressed->click();
}

void MainWindow::ShowAbout() {
    application_.MessageDlg(
        QString::fromLatin1(MainCaption) +
            QStringLiteral(" \u2014 quarantine review for mail servers, by the Gryndle developers. "
                           "Activity log: ") +
            Local(ActivityLogFile) +
            QStringLiteral(
                "\r\nFree software under the MIT licence, provided as is, without warranty of any kind."),
        TMsgDlgType::Information, mbOK);
}

void MainWindow::RootPanelResize() {
    TopPanel->setFixedHeight(RootPanel->height() / 2);
}

void MainWindow::BottomLeftPanelResize() {
    int height = BottomLeftPanel->height();
    HeaderRootPanel->setFixedHeight(Settings.ShowHeader && !Settings.ShowMessage ? height : height / 2);
}

void MainWindow::RestoreFromTray() {
    application_.Restore();
}

void MainWindow::RefreshOnMinimize() {
    // Before the start-up has started the timer (a start behind the icon) the
    // first refresh is still to come; after the close none runs.
    if (!RefreshTimer->isActive())
        return;
    RefreshQuarantine();
    TrayIcon->SetAnimated(false);
    TrayIcon->SetHint("Gryndle");
}

void MainWindow::SetMessageButtonsEnabled(bool enabled) {
    for (QPushButton* button : {DeleteButton, TransferButton, ArchiveButton, ViewButton})
        button->setEnabled(enabled);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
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

} // namespace gryndle
