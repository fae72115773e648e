// The message list as a list box: what displays a message (a click, a keyboard
// move), what does not (the focus arriving), and the keys and refreshes that
// follow one another without running inside each other.

#include "gui/message_lists/message_list_view.h"
#include "testkit/gui/main_window_fixture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::Exists;
using testkit::MainWindowTest;

// The tag ends the X-ANTIRELAY line, which the activity log repeats on a delete, so a log line
// tells which message it stands for.
std::string Spam(const std::string& tag) {
    return "Subject: offer\r\nX-ANTIRELAY: refused " + tag + "\r\n\r\nbody\r\n";
}

// sendEvent runs the handlers before it returns and does not take the event over, so the event can
// live on the stack and the result can be checked at once.
void FocusIn(QWidget* widget) {
    QFocusEvent event(QEvent::FocusIn, Qt::ShortcutFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Sends the press alone, to the list and not its viewport; the move and the display it causes are
// over when this returns.
void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// No folders are set, so the list holds the notice alone, and nothing is selected at the start.
TEST_F(MainWindowTest, TheFocusArrivingInTheListDisplaysNothing) {
    MainWindow& form = Create();
    ASSERT_EQ(ListItems(), QStringList{"Trash directory not found"});
    FocusIn(Child<QListView>(form, "MessageListBox"));
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_EQ(Child<MessageListView>(form, "MessageListBox")->ItemIndex(), -1)
        << "a focus change selects nothing";
    EXPECT_EQ(Child<QLabel>(form, "CurrentMessageLabel")->text(), "Current Message:");

    // A keyboard move selects and displays, here the notice with no scan behind it.
    Key(Child<QListView>(form, "MessageListBox"), Qt::Key_Down);
    // The move from no selection lands on row 0, the notice. No message name belongs to that row,
    // hence the index 0 in the error.
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "List index out of bounds (0)");
}

TEST_F(MainWindowTest, ArrowKeysDisplayTheMessageTheyMoveTo) {
    UseFolders();
    for (const char* name : {"A.MSG", "B.MSG", "C.MSG"})
        AddMessage(name, Spam(name));
    MainWindow& form = Create();
    // The rows run C, B, A, and the start displays the top one. Down therefore leads to B, End to
    // A and Up back to B.
    ASSERT_EQ(Review().CurrentMessage, "C.MSG");
    FocusIn(Child<QListView>(form, "MessageListBox"));
    EXPECT_EQ(Review().CurrentMessage, "C.MSG");
    Key(Child<QListView>(form, "MessageListBox"), Qt::Key_Down);
    EXPECT_EQ(Review().CurrentMessage, "B.MSG");
    Key(Child<QListView>(form, "MessageListBox"), Qt::Key_End);
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");
    Key(Child<QListView>(form, "MessageListBox"), Qt::Key_Up);
    EXPECT_EQ(Review().CurrentMessage, "B.MSG");
    EXPECT_TRUE(boxes_.Shown.empty());
}

// The list has one row, already selected, so the clicks here change no row: the display has to
// come from the click itself and not from a change of selection.
TEST_F(MainWindowTest, AClickOnTheSelectedEntryDisplaysItAgain) {
    UseFolders();
    AddMessage("A.MSG", Spam("A"));
    MainWindow& form = Create();
    ASSERT_EQ(Review().CurrentMessage, "A.MSG");
    // The envelope is made unreadable for one display.
    std::filesystem::rename(InQuarantine("A.RCP"), InQuarantine("A.away"));
    // A folder under the envelope's name is found but cannot be read as a file, which makes the
    // next display fail with one box.
    testkit::MakeFolder(InQuarantine("A.RCP"));
    Select(0);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_TRUE(Review().CurrentMessage.empty()) << "the failed display is no target";
    // The folder has to go first, as a file cannot be renamed onto a folder.
    std::filesystem::remove(InQuarantine("A.RCP"));
    std::filesystem::rename(InQuarantine("A.away"), InQuarantine("A.RCP"));
    Select(0);
    // Still the one box of the failed display: the retry added none.
    EXPECT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(Review().CurrentMessage, "A.MSG") << "the retry displays it";
    EXPECT_TRUE(Child<QPushButton>(form, "DeleteButton")->isEnabled());

    // Ctrl+click keeps the selection, as a list box does.
    QListView* list = Child<QListView>(form, "MessageListBox");
    // In single selection Qt itself deselects a selected row on Ctrl+click. The click goes to the
    // viewport because visualRect is in the viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(Child<MessageListView>(form, "MessageListBox")->ItemIndex(), 0);
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");
}

TEST_F(MainWindowTest, TheHighlightedEntryIsTheOneOnDisplayAfterAnyMouseGesture) {
    UseFolders();
    for (const char* name : {"A.MSG", "B.MSG", "C.MSG"})
        AddMessage(name, Spam(name));
    MainWindow& form = Create();
    ASSERT_EQ(Review().CurrentMessage, "C.MSG");
    QWidget* viewport = Child<QListView>(form, "MessageListBox")->viewport();
    // The centre of a row in viewport coordinates, where the mouse events below are sent.
    auto at = [&](int row) {
        return Child<QListView>(form, "MessageListBox")
            ->visualRect(Child<QListView>(form, "MessageListBox")->model()->index(row, 0))
            .center();
    };
    // Turns the highlighted row into its message name, to compare with the message on display. It
    // needs a selected row: ItemIndex gives -1 for none, which the cast would make a huge index.
    auto highlighted = [&] {
        return Review().MessageNames[static_cast<std::size_t>(
            Child<MessageListView>(form, "MessageListBox")->ItemIndex())];
    };

    // Pressed on one entry and let go on another: the one let go on is shown.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(1));
    // The rows are C, B, A: the press is on B and the release on A, so A has to be both
    // highlighted and displayed.
    QTest::mouseMove(viewport, at(2));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(2));
    EXPECT_EQ(highlighted(), Review().CurrentMessage);
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");

    // A right or middle click selects nothing, as in a list box.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // Row 0 is C while A is on display, so a selection by this button would show up in both
        // checks.
        QTest::mouseClick(viewport, button, Qt::NoModifier, at(0));
        EXPECT_EQ(highlighted(), Review().CurrentMessage);
        EXPECT_EQ(Review().CurrentMessage, "A.MSG");
    }
    EXPECT_TRUE(boxes_.Shown.empty());
}

// The second press is already queued when the first one runs. It has to find C gone and B on
// display, or it would act on a message that no longer exists.
TEST_F(MainWindowTest, TwoQueuedDeletesDeleteTwoMessages) {
    UseFolders();
    for (const char* name : {"A.MSG", "B.MSG", "C.MSG"})
        AddMessage(name, Spam(name));
    MainWindow& form = Create();
    Review().ActivityLogFile = dir_ / "gryndle.LOG";
    ASSERT_EQ(Review().CurrentMessage, "C.MSG");
    // postEvent takes the events over, so they are allocated with new. They are delivered in the
    // order posted, all within the one processEvents call below.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::KeyPress})
        QCoreApplication::postEvent(Child<QListView>(form, "MessageListBox"),
                                    new QKeyEvent(type, Qt::Key_Delete, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_FALSE(Exists(InQuarantine("C.MSG")));
    EXPECT_FALSE(Exists(InQuarantine("B.MSG")));
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")));
    QStringList lines =
        QString::fromStdString(testkit::ReadFile(dir_ / "gryndle.LOG")).split("\r\n", Qt::SkipEmptyParts);
    // One line for each deletion, in order: C first, then B, which the list moved to after C was
    // gone.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("SPAM: X-ANTIRELAY: refused C.MSG"));
    EXPECT_TRUE(lines[1].endsWith("SPAM: X-ANTIRELAY: refused B.MSG"));
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");
}

TEST_F(MainWindowTest, ARefreshKeepsTheSelectedRowInSight) {
    UseFolders();
    for (int i = 0; i < 200; ++i) {
        // Counting from 1000 gives all names the same length, so their alphabetical order is also
        // their numeric order.
        std::string name = "M" + std::to_string(1000 + i) + ".MSG";
        AddMessage(name, Spam(name));
    }
    MainWindow& form = Create();
    QListView* list = Child<QListView>(form, "MessageListBox");
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Makes sure the selected row is really scrolled out of sight; otherwise the last check would
    // pass without the refresh doing anything.
    ASSERT_FALSE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
    Review().RefreshQuarantine();
    EXPECT_EQ(list->currentIndex().row(), 0);
    // contains, not intersects: the row has to be visible as a whole.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
}

} // namespace
} // namespace gryndle
