/*
 * Sets up the main window and answers its events. The constructor builds the controls and the tray
 * icon, then routes buttons, menu entries and the timer to their handlers; the refresh button, its
 * shortcut and the timer all end in RefreshQuarantine. Settings is the shared state: the
 * preferences dialog edits it, and the labels, panes, timer interval and file paths follow from
 * it. Panel heights are set anew on resize events caught in eventFilter and after the preferences
 * dialog.
 */
#include "gui/mainwindow/spammain.h"

#include "core/platform/files/files.h"
#include "core/support/pathutils.h"
#include "gui/dialogs/prefdlg.h"
#include "gui/dialogs/viewfile.h"
#include "gui/mainwindow/fonts.h"
#include "gui/mainwindow/review_additions.h"
#include "gui/mainwindow/whole_text.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/tray/animicon.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace gryndle {

TForm1::TForm1(TApplication& application, std::unique_ptr<ShellNotifyIcon> shell, RegistryFactory registry)
    : application_(application), registry_(std::move(registry)) {
    BuildLayout();
    BuildMenus();
    // The registry parameter was emptied by the move above, so registry_ is what gets passed on.
    additions_ = new ReviewAdditions(*this, application_, registry_);
    PlaceAtCreation();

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
    connect(RefreshShortcut, &QAction::triggered, this, &TForm1::RefreshQuarantine);
    connect(CloseButton, &QPushButton::clicked, this, &TForm1::CloseButtonClick);
    connect(Close1, &QAction::triggered, this, &TForm1::CloseButtonClick);
    connect(Close2, &QAction::triggered, this, &TForm1::CloseButtonClick);
    connect(Restore1, &QAction::triggered, this, &TForm1::AnimIcon1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    // A click or a keyboard move in the list displays the message; the focus moving there does not.
    connect(MessageListBox, &TMessageListBox::Click, this, &TForm1::ShowSelectedMessage);

    // Mouse events of a Qt item view arrive at its viewport, not at the view, so the filter for
    // the double click sits there.
    MessageListBox->viewport()->installEventFilter(this);
    // Registered last, so that the application gets to know the form only once it is set up.
    application_.SetMainForm(this);
}

TForm1::~TForm1() {
    // If another form has been registered since, its registration and OnMessage are left alone.
    // Otherwise both are cleared, so that the application keeps no pointer to a destroyed window.
    if (application_.MainForm() == this) {
        application_.SetMainForm(nullptr);
        application_.OnMessage = nullptr;
    }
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
    // Plain joining needs the trailing backslash on the directory: "C:\Trash\" and "a.txt" give
    // "C:\Trash\a.txt".
    ViewFile(Settings.TrashDirectory + CurrentMessage);
}

void TForm1::Preferences1Click() {
    if (EditPreferences(Settings)) {
        // Done before saving, so that the stored settings carry the backslash as well.
        Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
        Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
        Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
        SaveSettings(Settings, registry_);
        ShowStatusLabels();
        // Minutes to milliseconds: 5 becomes 300000. On a running timer this restarts the wait; a
        // stopped one stays stopped.
        Timer1->setInterval(Settings.DelayMinutes * 60000);
        ShowPanes();
    }
    // These run after a cancel too. The height of the header pane depends on ShowHeader and
    // ShowMessage, which can change without a resize event.
    RefreshQuarantine();
    RootPanelResize();
    BottomLeftPanelResize();
}

// Enter presses the focused button, or else the window's default button.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* pressed = focused != nullptr ? focused : DeleteButton;
    // With the button disabled Enter does nothing, and the key goes no further.
    if (pressed->isEnabled())
        pressed->click();
}

void TForm1::About1Click() {
    application_.MessageDlg(
        QString::fromLatin1(MainCaption) +
            QStringLiteral(" \u2014 quarantine review for mail servers, by the Gryndle developers. "
                           "Activity log: ") +
            Local(ActivityLogFile) +
            QStringLiteral(
                "\r\nFree software under the MIT licence, provided as is, without warranty of any kind."),
        TMsgDlgType::Information, mbOK);
}

void TForm1::RootPanelResize() {
    TopPanel->setFixedHeight(RootPanel->height() / 2);
}

void TForm1::BottomLeftPanelResize() {
    int height = BottomLeftPanel->height();
    // A header shown without the message takes the full height; otherwise it is fixed at half, 301
    // giving 150.
    HeaderRootPanel->setFixedHeight(Settings.ShowHeader && !Settings.ShowMessage ? height : height / 2);
}

void TForm1::AnimIcon1Click() {
    application_.Restore();
}

void TForm1::AnimIcon1Minimize() {
    // Before the start-up has started the timer (a start behind the icon) the
    // first refresh is still to come; after the close none runs.
    if (!Timer1->isActive())
        return;
    // The refresh comes first, so that the icon ends up still and with the plain hint whatever the
    // refresh did to it.
    RefreshQuarantine();
    AnimIcon1->SetAnimated(false);
    AnimIcon1->SetHint("Gryndle");
}

void TForm1::SetMessageButtonsEnabled(bool enabled) {
    // DeleteButton is also what Enter falls back to, so disabling it here switches that off too.
    for (QPushButton* button : {DeleteButton, TransferButton, ArchiveButton, ViewButton})
        button->setEnabled(enabled);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A double click anywhere in the list views the message on display, even with none.
    if (watched == MessageListBox->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ViewButtonClick();
        // Returning true keeps the double click from the list's own handling.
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
            // In a panel 400 wide, a label at x 90 gets 400 - 90 - 3 = 307 and so ends at 397.
            LogFileEntryLabel->resize(width, LogFileEntryLabel->height());
            LogFileEntryLabel2->resize(MessageLabelsPanel->width() - LogFileEntryLabel2->x() - 3,
                                       LogFileEntryLabel2->height());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace gryndle
