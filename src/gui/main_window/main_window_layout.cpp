// The main window's layout: every control with the name, place, size, caption
// and font of the design, built in one place.

#include "gui/main_window/main_window.h"
#include "gui/message_lists/message_list_model.h"
#include "gui/message_lists/message_list_view.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/pane_divider.h"
#include "gui/widgets/whole_text.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace gryndle {

namespace {

// The parent owns the frame and deletes it. Without bevel the frame keeps QFrame's default of no
// border; with it a raised edge one pixel wide is drawn.
QFrame* Panel(QWidget* parent, const char* name, bool bevel = false) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    if (bevel) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
    }
    return panel;
}

// Children of the panel are stacked top to bottom; margin is the panel's border width.
QVBoxLayout* Stack(QWidget* panel, int margin = 0) {
    // The constructor installs the layout on the panel, and a widget holds only one, so call Stack
    // once for each panel. Margins and spacing are set outright because the style's defaults would
    // otherwise open gaps between the panels.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

// Places a label at a fixed point, outside any layout. Its size is measured once, from the caption
// and the font in force at that moment, so a caller that changes the font afterwards has to size
// it again.
QLabel* Label(QWidget* parent, const char* name, int left, int top, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(name);
    // Captions come from files: never read them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Left edge and width are the same for the whole column: 4 + 60 leaves 4 pixels free in the
// 68-pixel button panel. Only the top varies.
QPushButton* Button(QWidget* parent, const char* name, int top, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    button->setGeometry(4, top, 60, 23);
    return button;
}

// Read-only text can still be selected and copied. The scroll bar stays visible for short texts
// too, so the width at which lines wrap does not depend on the length of the message.
QPlainTextEdit* Memo(QWidget* parent, const char* name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

} // namespace

void MainWindow::BuildLayout() {
    setObjectName("MainWindow");
    setFont(SystemFont());
    setBackgroundRole(QPalette::Button);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    QVBoxLayout* page = Stack(client);

    rootPanel_ = Panel(client, "RootPanel", true);
    page->addWidget(rootPanel_, 1);
    statusPanel_ = Panel(client, "StatusPanel", true);
    statusPanel_->setFixedHeight(72);
    page->addWidget(statusPanel_);
    trashLabel_ = Label(statusPanel_, "TrashLabel", 8, 3, "Trash Directory:");
    relayLabel_ = Label(statusPanel_, "RelayLabel", 8, 19, "Relay Directory:");
    archiveLabel_ = Label(statusPanel_, "ArchiveLabel", 8, 35, "Archive Directory:");
    logFileLabel_ = Label(statusPanel_, "LogFileLabel", 8, 51, "Log File:");

    QVBoxLayout* root = Stack(rootPanel_, 2);
    topPanel_ = Panel(rootPanel_, "TopPanel");
    topPanel_->setFixedHeight(180);
    root->addWidget(topPanel_);
    listDivider_ = new PaneDivider(rootPanel_);
    listDivider_->setObjectName("ListDivider");
    listDivider_->hide();
    root->addWidget(listDivider_);
    bottomPanel_ = Panel(rootPanel_, "BottomPanel");
    bottomPanel_->setFont(SansSerifFont());
    root->addWidget(bottomPanel_, 1);

    QVBoxLayout* top = Stack(topPanel_);
    messageListBoxPanel_ = Panel(topPanel_, "MessageListBoxPanel");
    top->addWidget(messageListBoxPanel_, 1);
    messageLabelsPanel_ = Panel(topPanel_, "MessageLabelsPanel");
    messageLabelsPanel_->setFixedHeight(118);
    top->addWidget(messageLabelsPanel_);

    messageListBox_ = new MessageListView(messageListBoxPanel_);
    messageListBox_->setObjectName("MessageListBox");
    messageListBox_->setUniformItemSizes(true);
    messageListBox_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    messageListBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    messageList_ = new MessageListModel(this);
    messageListBox_->setModel(messageList_);
    // The list gives up its height before the labels below it do: a frame that
    // takes from the window's height must not push "To:" out of sight.
    messageListBox_->setMinimumHeight(messageListBox_->frameWidth() * 2 + 16);
    Stack(messageListBoxPanel_, 3)->addWidget(messageListBox_);

    QFont sansSerif = SansSerifFont();
    // The rows sit two pixels below the design's: a row above the panel's top
    // edge would cut the tops of the capitals where labels centre their text.
    currentMessageLabel_ = Label(messageLabelsPanel_, "CurrentMessageLabel", 8, 0, "Current Message:");
    currentMessageLabel_->setFont(sansSerif);
    logFileEntryLabel_ = Label(messageLabelsPanel_, "LogFileEntryLabel", 8, 13, "Log File Entry:");
    logFileEntryLabel2_ = Label(messageLabelsPanel_, "LogFileEntryLabel2", 8, 26, "");
    for (QLabel* fixed : {logFileEntryLabel_, logFileEntryLabel2_}) {
        fixed->setFont(sansSerif);
        fixed->resize(615, 13);
    }
    currentMessageLabel_->adjustSize();
    subjectLabel_ = Label(messageLabelsPanel_, "SubjectLabel", 8, 39, "Subject:");
    smtpFromLabel_ = Label(messageLabelsPanel_, "SMTPFromLabel", 8, 55, "MAIL FROM:");
    smtpToLabel_ = Label(messageLabelsPanel_, "SMTPToLabel", 8, 71, "RCPT TO:");
    fromLabel_ = Label(messageLabelsPanel_, "FromLabel", 8, 87, "From:");
    toLabel_ = Label(messageLabelsPanel_, "ToLabel", 8, 103, "To:");
    // Texts the window may cut can still be read whole and copied.
    for (QLabel* cut : {logFileEntryLabel_, logFileEntryLabel2_, subjectLabel_, smtpFromLabel_, smtpToLabel_,
                        fromLabel_, toLabel_, trashLabel_, relayLabel_, archiveLabel_, logFileLabel_})
        MakeSelectable(cut);
    // The log labels widen with the window.
    messageLabelsPanel_->installEventFilter(this);

    auto* bottom = new QHBoxLayout(bottomPanel_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottomLeftPanel_ = Panel(bottomPanel_, "BottomLeftPanel");
    bottom->addWidget(bottomLeftPanel_, 1);
    buttonRootPanel_ = Panel(bottomPanel_, "ButtonRootPanel");
    buttonRootPanel_->setFixedWidth(68);
    bottom->addWidget(buttonRootPanel_);

    QVBoxLayout* buttonRoot = Stack(buttonRootPanel_);
    buttonRoot->addStretch(1);
    buttonPanel_ = Panel(buttonRootPanel_, "ButtonPanel");
    buttonPanel_->setFixedSize(68, 162);
    buttonRoot->addWidget(buttonPanel_);
    deleteButton_ = Button(buttonPanel_, "DeleteButton", 4, "&Delete");
    deleteButton_->setDefault(true);
    transferButton_ = Button(buttonPanel_, "TransferButton", 30, "&Relay");
    archiveButton_ = Button(buttonPanel_, "ArchiveButton", 56, "&Archive");
    viewButton_ = Button(buttonPanel_, "ViewButton", 82, "&View");
    refreshButton_ = Button(buttonPanel_, "RefreshButton", 108, "R&efresh");
    // Alt+E belongs to the Edit menu, as menus come first on Windows; the button
    // keeps its underline, and F5 refreshes, as in other desktop programs.
    refreshButton_->setShortcut(QKeySequence());
    refreshShortcut_ = new QAction(this);
    refreshShortcut_->setObjectName("RefreshShortcut");
    refreshShortcut_->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(refreshShortcut_);
    closeButton_ = Button(buttonPanel_, "CloseButton", 134, "&Close");
    QWidget::setTabOrder(deleteButton_, transferButton_);
    QWidget::setTabOrder(transferButton_, archiveButton_);
    QWidget::setTabOrder(archiveButton_, viewButton_);
    QWidget::setTabOrder(viewButton_, refreshButton_);
    QWidget::setTabOrder(refreshButton_, closeButton_);

    QVBoxLayout* bottomLeft = Stack(bottomLeftPanel_);
    headerRootPanel_ = Panel(bottomLeftPanel_, "HeaderRootPanel");
    bottomLeft->addWidget(headerRootPanel_);
    messageRootPanel_ = Panel(bottomLeftPanel_, "MessageRootPanel");
    bottomLeft->addWidget(messageRootPanel_, 1);
    bottomLeft->addStretch(0);

    QVBoxLayout* header = Stack(headerRootPanel_);
    headerLabelPanel_ = Panel(headerRootPanel_, "HeaderLabelPanel");
    headerLabelPanel_->setFixedHeight(15);
    header->addWidget(headerLabelPanel_);
    headerLabel_ = Label(headerLabelPanel_, "HeaderLabel", 8, 1, "Mail Header:");
    headerMemoPanel_ = Panel(headerRootPanel_, "HeaderMemoPanel");
    header->addWidget(headerMemoPanel_, 1);
    headerMemo_ = Memo(headerMemoPanel_, "HeaderMemo");
    Stack(headerMemoPanel_, 3)->addWidget(headerMemo_);

    QVBoxLayout* message = Stack(messageRootPanel_);
    messageLabelPanel_ = Panel(messageRootPanel_, "MessageLabelPanel");
    messageLabelPanel_->setFixedHeight(17);
    message->addWidget(messageLabelPanel_);
    messageLabel_ = Label(messageLabelPanel_, "MessageLabel", 8, 0, "Message:");
    messageMemoPanel_ = Panel(messageRootPanel_, "MessageMemoPanel");
    message->addWidget(messageMemoPanel_, 1);
    messageMemo_ = Memo(messageMemoPanel_, "MessageMemo");
    Stack(messageMemoPanel_, 3)->addWidget(messageMemo_);

    rootPanel_->installEventFilter(this);
    bottomLeftPanel_->installEventFilter(this);

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName("RefreshTimer");
    refreshTimer_->setInterval(300000);
}

// Creates the actions and keeps pointers to them, but connects nothing. Of the menu letters F, E
// and H, only E is also a button's, and BuildLayout clears that button's shortcut.
void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName("FileMenu");
    fileCloseAction_ = file->addAction(QStringLiteral("&Close"));
    fileCloseAction_->setObjectName("FileCloseAction");
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName("EditMenu");
    preferencesAction_ = edit->addAction(QStringLiteral("&Preferences"));
    preferencesAction_->setObjectName("PreferencesAction");
    deleteLogFileAction_ = edit->addAction(QStringLiteral("&Delete Log File"));
    deleteLogFileAction_->setObjectName("DeleteLogFileAction");
    // Kept in a field because menus added later go in front of it.
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu_->setObjectName("HelpMenu");
    aboutAction_ = helpMenu_->addAction(QStringLiteral("&About"));
    aboutAction_->setObjectName("AboutAction");

    // Owned by the window but not part of the menu bar. Its Close is a separate action from the
    // File menu's, so each needs its own connection.
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName("TrayMenu");
    restoreAction_ = trayMenu_->addAction(QStringLiteral("&Restore"));
    restoreAction_->setObjectName("RestoreAction");
    trayMenu_->addSeparator()->setObjectName("TraySeparator");
    trayCloseAction_ = trayMenu_->addAction(QStringLiteral("&Close"));
    trayCloseAction_->setObjectName("TrayCloseAction");
}

} // namespace gryndle
