// Several messages at once in the details view: a failure part way, a log
// that takes no more bytes, and Cancel between two messages.

#include "review_additions_fixture.h"
#ifndef _WIN32
#include "testkit/file_size_limit.h"
#endif

#include <QProgressDialog>
#include <QTimer>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::Exists;
using testkit::ReviewAdditionsTest;

// Twenty selected, the tenth gone before its turn: one question, nine deleted
// and logged, a box that names where it stopped, the rest still waiting.
#ifndef _WIN32
// The log takes no more bytes once the first message of three is archived (as
// a disk that fills at that moment): that one counts as done, and the box says
// its line is kept for the next start.
TEST_F(ReviewAdditionsTest, ArchivingThreeWhoseFirstLineTheLogCannotTakeCountsItDoneAndSaysSo) {
    testkit::StateHome state;
    for (const char* name : {"Q1.MSG", "Q2.MSG", "Q3.MSG"})
        AddMessage(name, "Subject: s\r\nX-ANTIRELAY: refused " + std::string(name) + "\r\n\r\n");
    MainWindow& form = Start();
    const std::string earlier =
        "[12/Dec/2024:10:00:00] SPAM: X-ANTIRELAY: " + std::string(4000, 'e') + "\r\n";
    testkit::WriteFile(Review().ActivityLogFile, earlier);
    Action(form, "DetailsAction")->trigger();
    QTreeView* view = Details(form);
    ClickRow(form, 0);
    SendKey(view, Qt::Key_A, Qt::ControlModifier);
    boxes_.Answer(mrYes);
    // Room for the journals, not for a line.
    {
        testkit::FileSizeLimit full(earlier.size() + 10);
        ASSERT_TRUE(full.Set());
        Click(Child<QPushButton>(form, "ArchiveButton"));
    }

    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Type, TMsgDlgType::Error);
    EXPECT_EQ(
        boxes_.Shown[1].Text,
        QString::fromStdString("Disk full.\r\nStopped at Q3.MSG: 1 message archived; 2 left "
                               "as they were.\r\nQ3.MSG was archived, but its activity line could not be "
                               "written to " +
                               Review().ActivityLogFile + "; it is kept and written at the next start."));
    EXPECT_TRUE(Exists(dir_ / "archive" + platform::PathDelim + "Q3.MSG"));
    EXPECT_TRUE(Exists(InQuarantine("Q2.MSG")) && Exists(InQuarantine("Q1.MSG")));
    EXPECT_TRUE(testkit::ReadFile(Review().ActivityLogFile) == earlier);
    EXPECT_EQ(state.Journals().size(), 1u);
}
#endif

TEST_F(ReviewAdditionsTest, DeletingTwentyAtOnceStopsAtAFailureAndLeavesTheRest) {
    for (int i = 1; i <= 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Q%02d.MSG", i);
        AddMessage(name, "Subject: s\r\nX-ANTIRELAY: refused " + std::to_string(i) + "\r\n\r\n");
    }
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    QTreeView* view = Details(form);
    ClickRow(form, 0);
    SendKey(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 20);
    platform::EraseFile(InQuarantine("Q11.MSG"));

    boxes_.Answer(mrNo);
    SendKey(view, Qt::Key_Delete);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "You are about to delete 20 messages\r\nAre you sure?");
    EXPECT_TRUE(Exists(InQuarantine("Q20.MSG"))) << "No leaves every message";

    boxes_.Answer(mrYes);
    SendKey(view, Qt::Key_Delete);
    ASSERT_EQ(boxes_.Shown.size(), 3u);
    EXPECT_EQ(boxes_.Shown[2].Type, TMsgDlgType::Error);
    EXPECT_EQ(boxes_.Shown[2].Text,
              "File not found.\r\nStopped at Q11.MSG: 9 messages deleted; 11 left as they were.");
    for (int i = 12; i <= 20; ++i)
        EXPECT_FALSE(Exists(InQuarantine("Q" + std::to_string(i) + ".MSG"))) << i;
    EXPECT_TRUE(Exists(InQuarantine("Q11.RCP")));
    EXPECT_EQ(Column(form, 0).size(), 10);
    EXPECT_EQ(Waiting(form), "10 messages waiting");
    EXPECT_EQ(LogLines(), 9u);

    // One message selected is the plain Delete.
    boxes_.Shown.clear();
    ClickRow(form, 0);
    SendKey(view, Qt::Key_Delete);
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_FALSE(Exists(InQuarantine("Q10.MSG")));

    // Ctrl-click adds a message; Archive then asks once for both, though it asks for none alone.
    ClickRow(form, 0);
    ClickRow(form, 1, Qt::ControlModifier);
    Click(Child<QPushButton>(form, "ArchiveButton"));
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "You are about to archive 2 messages\r\nAre you sure?");
    EXPECT_TRUE(Exists(dir_ / "archive" + platform::PathDelim + "Q09.MSG"));
    EXPECT_TRUE(Exists(dir_ / "archive" + platform::PathDelim + "Q08.RCP"));
    EXPECT_EQ(LogLines(), 12u);
}

// Many at once go behind a progress bar, titled as the program, whose Cancel
// leaves the rest as they were and says what was done and what was left.
TEST_F(ReviewAdditionsTest, CancelStopsARunOfManyBetweenTwoMessagesAndSaysWhatWasDone) {
    for (int i = 1; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Q%02d.MSG", i);
        AddMessage(name, "Subject: s\r\n\r\n");
    }
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    QTreeView* view = Details(form);
    ClickRow(form, 0);
    SendKey(view, Qt::Key_A, Qt::ControlModifier);
    boxes_.Answer(mrYes);
    QString title;
    // The progress bar lets events through between two messages; the first one cancels it.
    QTimer::singleShot(0, [&] {
        if (auto* progress = form.findChild<QProgressDialog*>("DispositionProgress")) {
            title = progress->windowTitle();
            progress->cancel();
        }
    });
    SendKey(view, Qt::Key_Delete);
    EXPECT_EQ(title, "Gryndle");
    const int left = Column(form, 0).size();
    EXPECT_GT(left, 30);
    EXPECT_LT(left, 40);
    EXPECT_TRUE(Exists(InQuarantine("Q01.MSG")) && Exists(InQuarantine("Q01.RCP")));
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Type, TMsgDlgType::Information) << "a cancel is no failure";
    EXPECT_EQ(boxes_.Shown[1].Text,
              QStringLiteral("%1 messages deleted; %2 left as they were.").arg(40 - left).arg(left));
}

} // namespace
} // namespace gryndle
