/*
 * Joins the window's widgets, menus and tray icon to the outside: user actions leave as signals,
 * and display calls write text, tips and enabled states into the widgets. Construction builds the
 * widgets first and connects them afterwards, then registers the window with the application,
 * whose message hook is installed separately by EnableShortcuts and taken out by the destructor.
 * The display calls build on one another: ShowNoMessage resets what the others fill in, and later
 * calls refine earlier ones. Panel resizes and list double clicks arrive through eventFilter,
 * while Enter is handled in keyPressEvent.
 */
#include "gui/main_window/main_window.h"

#include "core/review/log/log_line_layout.h"
#include "core/support/pathutils.h"
#include "gui/message_lists/message_list_view.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/tray/blinking_tray_icon.h"
#include "gui/widgets/bounded_text.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/pane_divider.h"
#include "gui/widgets/whole_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gryndle {

namespace {

// The trailing blank counts: ShowLogLine both prints this text and measures it to find where the
// second label starts.
const QString LogEntryCaption = QStringLiteral("Log File Entry: ");

} // namespace

// The order of the Build calls matters: the pointers start out null, BuildTrayIcon hands trayMenu_
// to the icon, and the connects need every sender to exist.
MainWindow::MainWindow(Application& application, std::unique_ptr<ShellNotifyIcon> shell,
                       TRegistryFactory registry)
    : application_(application), registry_(std::move(registry)) {
    setWindowTitle(QString::fromLatin1(MainCaption));
    BuildLayout();
    BuildMenus();
    PlaceAtCreation();
    BuildTrayIcon(std::move(shell));

    // Timer, button and shortcut end in the same signal, so a receiver cannot tell which of them
    // asked for the refresh.
    connect(refreshTimer_, &QTimer::timeout, this, &MainWindow::RefreshRequested);
    connect(refreshButton_, &QPushButton::clicked, this, &MainWindow::RefreshRequested);
    connect(refreshShortcut_, &QAction::triggered, this, &MainWindow::RefreshRequested);
    connect(deleteButton_, &QPushButton::clicked, this, &MainWindow::DeleteRequested);
    connect(transferButton_, &QPushButton::clicked, this, &MainWindow::RelayRequested);
    connect(archiveButton_, &QPushButton::clicked, this, &MainWindow::ArchiveRequested);
    connect(viewButton_, &QPushButton::clicked, this, &MainWindow::ViewRequested);
    connect(preferencesAction_, &QAction::triggered, this, &MainWindow::PreferencesRequested);
    connect(deleteLogFileAction_, &QAction::triggered, this, &MainWindow::DeleteLogFileRequested);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::AboutRequested);
    // All three ways to close go through QWidget::close and so reach closeEvent, where the window
    // can still react.
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(fileCloseAction_, &QAction::triggered, this, &QWidget::close);
    connect(trayCloseAction_, &QAction::triggered, this, &QWidget::close);
    connect(restoreAction_, &QAction::triggered, this, &MainWindow::RestoreFromTray);
    connect(messageListBox_, &MessageListView::Click, this, &MainWindow::MessageChosen);
    connect(listDivider_, &PaneDivider::Dragged, this, &MainWindow::DragList);
    connect(listDivider_, &PaneDivider::Released, this, &MainWindow::ListHeightDragged);

    // Item views receive their mouse events on the viewport, so a filter on the list itself would
    // miss the double clicks.
    messageListBox_->viewport()->installEventFilter(this);
    // MainKeyScanner asks the application for this widget and ignores keys while it finds none.
    application_.SetMainWindowWidget(this);
}

MainWindow::~MainWindow() {
    // Another window may have been registered since, and its registration and hook must survive.
    // The hook goes together with the registration because its lambda holds this window's address.
    if (application_.MainWindowWidget() == this) {
        application_.SetMainWindowWidget(nullptr);
        application_.OnMessage = nullptr;
    }
}

void MainWindow::BuildTrayIcon(std::unique_ptr<ShellNotifyIcon> shell) {
    trayIcon_ = new BlinkingTrayIcon(this, application_, std::move(shell));
    trayIcon_->setObjectName("TrayIcon");
    trayIcon_->SetActive(true);
    trayIcon_->SetAlternateIcon(QIcon(QStringLiteral(":/tray/gryndle-alternate.xpm")));
    trayIcon_->SetAnimated(false);
    trayIcon_->SetHint("Gryndle");
    trayIcon_->SetIcon(QIcon(QStringLiteral(":/tray/gryndle.xpm")));
    trayIcon_->SetInterval(1000);
    trayIcon_->SetPopupMenu(trayMenu_);
    trayIcon_->SetSeparateIcon(false);
    // Both callbacks capture the window and ignore the sender they are given.
    trayIcon_->OnDblClick = [this](QObject*) { RestoreFromTray(); };
    trayIcon_->OnMinimize = [this](QObject*) { RefreshOnMinimize(); };
}

void MainWindow::EnableShortcuts() {
    mainKeys_.Enable();
    application_.OnMessage = [this](TMsg& msg, bool& handled) { mainKeys_.FilterMessage(msg, handled); };
}

void MainWindow::ShowSettings() {
    SetCutCaption(trashLabel_, "Trash Directory: " + Local(Settings.TrashDirectory));
    SetCutCaption(relayLabel_, "Relay Directory: " + Local(Settings.RelayDirectory));
    SetCutCaption(archiveLabel_, "Archive Directory: " + Local(Settings.ArchiveDirectory));
    SetCutCaption(logFileLabel_, "Log File: " + Local(Settings.LogFile));
    headerRootPanel_->setVisible(Settings.ShowHeader);
    messageRootPanel_->setVisible(Settings.ShowMessage);
    statusPanel_->setVisible(Settings.ShowpathSettings);
}

void MainWindow::SetRefreshDelay(std::int32_t minutes) {
    // The product is a 32-bit count of milliseconds: 5 minutes give 300000, and 35791 is the
    // largest value that fits. A stopped timer stays stopped; StartRefreshTimer sets it going.
    refreshTimer_->setInterval(minutes * 60000);
}

void MainWindow::StartRefreshTimer() {
    refreshTimer_->start();
}

// Runs the same two steps that eventFilter runs on a resize, for when the panes must be sized
// without waiting for one.
void MainWindow::LayOutPanes() {
    RootPanelResize();
    BottomLeftPanelResize();
}

void MainWindow::ShowNoMessage() {
    SetCaption(currentMessageLabel_, QStringLiteral("Current Message:"));
    SetWholeTextTip(currentMessageLabel_, QString());
    logFileEntryLabel_->setText(QStringLiteral("Log File Entry:"));
    SetWholeTextTip(logFileEntryLabel_, logFileEntryLabel_->text());
    logFileEntryLabel2_->clear();
    SetWholeTextTip(logFileEntryLabel2_, QString());
    SetCutCaption(subjectLabel_, QStringLiteral("Subject:"));
    SetCutCaption(toLabel_, QStringLiteral("To:"));
    SetCutCaption(fromLabel_, QStringLiteral("From:"));
    SetCutCaption(smtpToLabel_, QStringLiteral("RCPT TO:"));
    SetCutCaption(smtpFromLabel_, QStringLiteral("MAIL FROM:"));
    headerMemo_->clear();
    messageMemo_->clear();
    // With Delete disabled here, Enter in keyPressEvent has no effect either unless another
    // enabled button has the focus.
    SetMessageButtonsEnabled(false);
}

// Drops the tip of the previous message, so SetMessageTip has to come after this call, not before
// it.
void MainWindow::ShowMessageCaption(const QString& caption) {
    SetCaption(currentMessageLabel_, caption);
    SetWholeTextTip(currentMessageLabel_, QString());
}

void MainWindow::SetMessageTip(const QString& tip) {
    SetWholeTextTip(currentMessageLabel_, tip);
}

// Spreads one log line over two labels. The first takes the prefix that fits its width and the
// second the rest, indented to start below the end of the caption. If 90 of 120 characters fit,
// the first label shows characters 0 to 89 and the second continues from 90.
void MainWindow::ShowLogLine(const std::string& line) {
    QFontMetrics metrics(logFileEntryLabel_->font());
    // Only x changes. eventFilter later derives the second label's width from this x.
    logFileEntryLabel2_->move(logFileEntryLabel_->x() + metrics.horizontalAdvance(LogEntryCaption),
                              logFileEntryLabel2_->y());
    const QString whole = LogEntryCaption + Local(line);
    const QString text = ShownLine(whole);
    // Each candidate prefix is measured as a whole, since the advance of a string need not equal
    // the sum of its characters' advances.
    std::size_t fits = FittingPrefixLength(
        static_cast<std::size_t>(text.size()), logFileEntryLabel_->width(), [&](std::size_t length) {
            return metrics.horizontalAdvance(text.left(static_cast<qsizetype>(length)));
        });
    logFileEntryLabel_->setText(text.left(static_cast<qsizetype>(fits)));
    // What goes beyond the second label is cut off at its edge: it keeps no more than any width shows.
    logFileEntryLabel2_->setText(
        FittedText(metrics, text.mid(static_cast<qsizetype>(fits)), MaxCaptionWidth));
    // Either label shows just a part, so both carry the full line, caption included, as their tip.
    for (QLabel* part : {logFileEntryLabel_, logFileEntryLabel2_})
        SetWholeTextTip(part, whole);
}

QLabel* MainWindow::FieldLabel(TMessageField field) const {
    switch (field) {
    case TMessageField::Subject:
        return subjectLabel_;
    case TMessageField::SmtpFrom:
        return smtpFromLabel_;
    case TMessageField::SmtpTo:
        return smtpToLabel_;
    case TMessageField::From:
        return fromLabel_;
    case TMessageField::To:
        return toLabel_;
    }
    // The switch covers every enumerator; this is reached only by a value cast from outside the
    // enum.
    return subjectLabel_;
}

// Sets all four alike, so SetMoveButtonsEnabled must follow it when Relay or Archive should differ
// from the others.
void MainWindow::SetMessageButtonsEnabled(bool enabled) {
    for (QPushButton* button : {deleteButton_, transferButton_, archiveButton_, viewButton_})
        button->setEnabled(enabled);
}

void MainWindow::SetMoveButtonsEnabled(bool relay, bool archive) {
    transferButton_->setEnabled(relay);
    archiveButton_->setEnabled(archive);
}

void MainWindow::SetMoveButtonTips(const QString& relay, const QString& archive) {
    transferButton_->setToolTip(relay);
    archiveButton_->setToolTip(archive);
}

// The cast gives null if the panel has no layout or one of another kind.
QVBoxLayout* MainWindow::ListPanelLayout() const {
    return qobject_cast<QVBoxLayout*>(messageListBoxPanel_->layout());
}

// helpMenu_ must already exist, as its action marks the position. The menu bar does not take
// ownership of the menu.
void MainWindow::AddMenu(QMenu* menu) {
    menuBar()->insertMenu(helpMenu_->menuAction(), menu);
}

// Enter presses the focused button, or else the window's default button.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // A focused widget that is not a push button, such as the list, gives null here, and Enter
    // then falls to Delete.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* pressed = focused != nullptr ? focused : deleteButton_;
    // A disabled button swallows the key: it is neither clicked nor passed on to the base class.
    if (pressed->isEnabled())
        pressed->click();
}

void MainWindow::RestoreFromTray() {
    application_.Restore();
}

void MainWindow::RefreshOnMinimize() {
    // Before the start-up has started the timer (a start behind the icon) the
    // first refresh is still to come; after the close none runs.
    if (!refreshTimer_->isActive())
        return;
    // Directly connected receivers finish the refresh before emit returns, so the two lines below
    // override any blinking or hint it set. Moving them above the emit would let those stay.
    emit RefreshRequested();
    trayIcon_->SetAnimated(false);
    trayIcon_->SetHint("Gryndle");
}

// The list is dereferenced for every filtered event, so it must exist before this filter is
// installed on any widget.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double click anywhere in the list views the message on display, even with none.
    if (watched == messageListBox_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit ViewRequested();
        // Returning true keeps the double click from the list's own handling.
        return true;
    }
    if (event->type() == QEvent::Resize) {
        if (watched == rootPanel_)
            RootPanelResize();
        else if (watched == bottomLeftPanel_)
            BottomLeftPanelResize();
        else if (watched == messageLabelsPanel_) {
            // Anchored to the right edge: 3 pixels short of the panel's width.
            int width = messageLabelsPanel_->width() - logFileEntryLabel_->x() - 3;
            // With a panel 600 wide and the label at x = 8, the width becomes 600 - 8 - 3 = 589.
            // Only the size changes here; the text stays split as ShowLogLine left it.
            logFileEntryLabel_->resize(width, logFileEntryLabel_->height());
            logFileEntryLabel2_->resize(messageLabelsPanel_->width() - logFileEntryLabel2_->x() - 3,
                                        logFileEntryLabel2_->height());
        }
    }
    // Resizes are only observed: they go on to the base class, and the panels still handle them
    // themselves.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace gryndle
