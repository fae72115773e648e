// The main window's layout: every control with the name, place, size, caption
// and font of the design, built in one place.

#include "gui/main_window/main_window.h"
#include "gui/main_window/message_list_model.h"
#include "gui/widgets/fonts.h"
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
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

QLabel* Label(QWidget* parent, const char* name, int left, int top, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(name);
    // Captions come from files: never read them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, int top, const char* caption) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    button->setGeometry(4, top, 60, 23);
    return button;
}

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
    QVBoxLayout* form = Stack(client);

    RootPanel = Panel(client, "RootPanel", true);
    form->addWidget(RootPanel, 1);
    StatusPanel = Panel(client, "StatusPanel", true);
    StatusPanel->setFixedHeight(72);
    form->addWidget(StatusPanel);
    TrashLabel = Label(StatusPanel, "TrashLabel", 8, 3, "Trash Directory:");
    RelayLabel = Label(StatusPanel, "RelayLabel", 8, 19, "Relay Directory:");
    ArchiveLabel = Label(StatusPanel, "ArchiveLabel", 8, 35, "Archive Directory:");
    LogFileLabel = Label(StatusPanel, "LogFileLabel", 8, 51, "Log File:");

    QVBoxLayout* root = Stack(RootPanel, 2);
    TopPanel = Panel(RootPanel, "TopPanel");
    TopPanel->setFixedHeight(180);
    root->addWidget(TopPanel);
    BottomPanel = Panel(RootPanel, "BottomPanel");
    BottomPanel->setFont(SansSerifFont());
    root->addWidget(BottomPanel, 1);

    QVBoxLayout* top = Stack(TopPanel);
    MessageListBoxPanel = Panel(TopPanel, "MessageListBoxPanel");
    top->addWidget(MessageListBoxPanel, 1);
    MessageLabelsPanel = Panel(TopPanel, "MessageLabelsPanel");
    MessageLabelsPanel->setFixedHeight(118);
    top->addWidget(MessageLabelsPanel);

    MessageListBox = new MessageListView(MessageListBoxPanel);
    MessageListBox->setObjectName("MessageListBox");
    MessageListBox->setUniformItemSizes(true);
    MessageListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MessageListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    messageList_ = new MessageListModel(this);
    MessageListBox->setModel(messageList_);
    // The list gives up its height before the labels below it do: a frame that
    // takes from the window's height must not push "To:" out of sight.
    MessageListBox->setMinimumHeight(MessageListBox->frameWidth() * 2 + 16);
    Stack(MessageListBoxPanel, 3)->addWidget(MessageListBox);

    QFont sansSerif = SansSerifFont();
    // The design's rows, two pixels lower: its first row began above the panel,
    // which cuts the tops of the capitals where labels centre their text.
    CurrentMessageLabel = Label(MessageLabelsPanel, "CurrentMessageLabel", 8, 0, "Current Message:");
    CurrentMessageLabel->setFont(sansSerif);
    LogFileEntryLabel = Label(MessageLabelsPanel, "LogFileEntryLabel", 8, 13, "Log File Entry:");
    LogFileEntryLabel2 = Label(MessageLabelsPanel, "LogFileEntryLabel2", 8, 26, "");
    for (QLabel* fixed : {LogFileEntryLabel, LogFileEntryLabel2}) {
        fixed->setFont(sansSerif);
        fixed->resize(615, 13);
    }
    CurrentMessageLabel->adjustSize();
    SubjectLabel = Label(MessageLabelsPanel, "SubjectLabel", 8, 39, "Subject:");
    SMTPFromLabel = Label(MessageLabelsPanel, "SMTPFromLabel", 8, 55, "MAIL FROM:");
    SMTPToLabel = Label(MessageLabelsPanel, "SMTPToLabel", 8, 71, "RCPT TO:");
    FromLabel = Label(MessageLabelsPanel, "FromLabel", 8, 87, "From:");
    ToLabel = Label(MessageLabelsPanel, "ToLabel", 8, 103, "To:");
    // Texts the window may cut can still be read whole and copied.
    for (QLabel* cut : {LogFileEntryLabel, LogFileEntryLabel2, SubjectLabel, SMTPFromLabel, SMTPToLabel,
                        FromLabel, ToLabel, TrashLabel, RelayLabel, ArchiveLabel, LogFileLabel})
        MakeSelectable(cut);
    // The log labels widen with the window.
    MessageLabelsPanel->installEventFilter(this);

    auto* bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    BottomLeftPanel = Panel(BottomPanel, "BottomLeftPanel");
    bottom->addWidget(BottomLeftPanel, 1);
    ButtonRootPanel = Panel(BottomPanel, "ButtonRootPanel");
    ButtonRootPanel->setFixedWidth(68);
    bottom->addWidget(ButtonRootPanel);

    QVBoxLayout* buttonRoot = Stack(ButtonRootPanel);
    buttonRoot->addStretch(1);
    ButtonPanel = Panel(ButtonRootPanel, "ButtonPanel");
    ButtonPanel->setFixedSize(68, 162);
    buttonRoot->addWidget(ButtonPanel);
    DeleteButton = Button(ButtonPanel, "DeleteButton", 4, "&Delete");
    DeleteButton->setDefault(true);
    TransferButton = Button(ButtonPanel, "TransferButton", 30, "&Relay");
    ArchiveButton = Button(ButtonPanel, "ArchiveButton", 56, "&Archive");
    ViewButton = Button(ButtonPanel, "ViewButton", 82, "&View");
    RefreshButton = Button(ButtonPanel, "RefreshButton", 108, "R&efresh");
    // Alt+E belongs to the Edit menu, as menus come first on Windows; the button
    // keeps its underline, and F5 refreshes, as in other desktop programs.
    RefreshButton->setShortcut(QKeySequence());
    RefreshShortcut = new QAction(this);
    RefreshShortcut->setObjectName("RefreshShortcut");
    RefreshShortcut->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(RefreshShortcut);
    CloseButton = Button(ButtonPanel, "CloseButton", 134, "&Close");
    QWidget::setTabOrder(DeleteButton, TransferButton);
    QWidget::setTabOrder(TransferButton, ArchiveButton);
    QWidget::setTabOrder(ArchiveButton, ViewButton);
    QWidget::setTabOrder(ViewButton, RefreshButton);
    QWidget::setTabOrder(RefreshButton, CloseButton);

    QVBoxLayout* bottomLeft = Stack(BottomLeftPanel);
    HeaderRootPanel = Panel(BottomLeftPanel, "HeaderRootPanel");
    bottomLeft->addWidget(HeaderRootPanel);
    MessageRootPanel = Panel(BottomLeftPanel, "MessageRootPanel");
    bottomLeft->addWidget(MessageRootPanel, 1);
    bottomLeft->addStretch(0);

    QVBoxLayout* header = Stack(HeaderRootPanel);
    HeaderLabelPanel = Panel(HeaderRootPanel, "HeaderLabelPanel");
    HeaderLabelPanel->setFixedHeight(15);
    header->addWidget(HeaderLabelPanel);
    HeaderLabel = Label(HeaderLabelPanel, "HeaderLabel", 8, 1, "Mail Header:");
    HeaderMemoPanel = Panel(HeaderRootPanel, "HeaderMemoPanel");
    header->addWidget(HeaderMemoPanel, 1);
    HeaderMemo = Memo(HeaderMemoPanel, "HeaderMemo");
    Stack(HeaderMemoPanel, 3)->addWidget(HeaderMemo);

    QVBoxLayout* message = Stack(MessageRootPanel);
    MessageLabelPanel = Panel(MessageRootPanel, "MessageLabelPanel");
    MessageLabelPanel->setFixedHeight(17);
    message->addWidget(MessageLabelPanel);
    MessageLabel = Label(MessageLabelPanel, "MessageLabel", 8, 0, "Message:");
    MessageMemoPanel = Panel(MessageRootPanel, "MessageMemoPanel");
    message->addWidget(MessageMemoPanel, 1);
    MessageMemo = Memo(MessageMemoPanel, "MessageMemo");
    Stack(MessageMemoPanel, 3)->addWidget(MessageMemo);

    RootPanel->installEventFilter(this);
    BottomLeftPanel->installEventFilter(this);

    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName("RefreshTimer");
    RefreshTimer->setInterval(300000);
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName("FileMenu");
    FileCloseAction = file->addAction(QStringLiteral("&Close"));
    FileCloseAction->setObjectName("FileCloseAction");
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName("EditMenu");
    PreferencesAction = edit->addAction(QStringLiteral("&Preferences"));
    PreferencesAction->setObjectName("PreferencesAction");
    DeleteLogFileAction = edit->addAction(QStringLiteral("&Delete Log File"));
    DeleteLogFileAction->setObjectName("DeleteLogFileAction");
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName("HelpMenu");
    AboutAction = help->addAction(QStringLiteral("&About"));
    AboutAction->setObjectName("AboutAction");

    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName("TrayMenu");
    RestoreAction = TrayMenu->addAction(QStringLiteral("&Restore"));
    RestoreAction->setObjectName("RestoreAction");
    TrayMenu->addSeparator()->setObjectName("TraySeparator");
    TrayCloseAction = TrayMenu->addAction(QStringLiteral("&Close"));
    TrayCloseAction->setObjectName("TrayCloseAction");
}

} // namespace gryndle
