/*
 * Drives the main window over a folder of message and envelope files and checks what a refresh
 * leaves in the list, the labels, the panes, the buttons, the tray icon and the error boxes. Files
 * and registry values go in before Create, because the first refresh runs inside it; changes made
 * on disk afterwards are taken up by a later refresh. Review() holds the last scan and the current
 * message, and the widgets are compared with it. Failures are read from boxes_, which keeps its
 * boxes in the order they came up, so their count also shows that a step stayed quiet.
 */
#include "core/platform/errors.h"
#include "core/platform/folder_watch/folder_stamp.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/fonts.h"
#include "testkit/gui/main_window_fixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <filesystem>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::BoxLines;
using testkit::MainWindowTest;
using testkit::SettingsKeyPath;

// The header names are in mixed case, subject and X-ANTIRELAY among them: they have to be
// recognised all the same and shown as written. Five header lines, the empty line and one line of
// body follow one another.
const std::string Message = "Received: from mx\r\n"
                            "subject: Cheap watches\r\n"
                            "To: dave@example\r\n"
                            "From: promo@example\r\n"
                            "X-ANTIRELAY: refused 192.0.2.7\r\n"
                            "\r\n"
                            "Buy now.\r\n";
const std::string Envelope =
    "Return-Path: <promo@example>\r\nRecipient: <dave@example>\r\nRecipient: <erin@example>\r\n";

TEST_F(MainWindowTest, ListsNamesInCapitalsGreatestBytesFirstAndShowsTheFirst) {
    UseFolders();
    // As bytes, a (0x61) is greater than A (0x41), so abc.msg comes before ABD.msg. Sorted by the
    // capitals shown, ABD would lead, so the test tells the two orders apart.
    AddMessage("abc.msg", Message, Envelope);
    AddMessage("ABD.msg", Message, Envelope);
    testkit::WriteFile(dir_ / "mail.log", "12:00 parked " + InQuarantine("abc.msg") + "\r\n");
    MainWindow& form = Create();
    EXPECT_EQ(ListItems(), (QStringList{"ABC.MSG", "ABD.MSG"}));
    EXPECT_EQ(Review().CurrentMessage, "abc.msg");
    EXPECT_EQ(Child<QLabel>(form, "CurrentMessageLabel")->text(), "Current Message: <abc.msg>");
    EXPECT_EQ(Child<QLabel>(form, "LogFileEntryLabel")->text() +
                  Child<QLabel>(form, "LogFileEntryLabel2")->text(),
              QString::fromStdString("Log File Entry: 12:00 parked " + InQuarantine("abc.msg")));
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "subject: Cheap watches");
    EXPECT_EQ(Child<QLabel>(form, "ToLabel")->text(), "To: dave@example");
    EXPECT_EQ(Child<QLabel>(form, "FromLabel")->text(), "From: promo@example");
    EXPECT_EQ(Child<QLabel>(form, "SMTPFromLabel")->text(), "MAIL FROM:  <promo@example>");
    EXPECT_EQ(Child<QLabel>(form, "SMTPToLabel")->text(), "RCPT TO:  <dave@example>  <erin@example>");
    // The pane's text ends in a line break after the fifth header line, so split gives five lines
    // and an empty sixth.
    EXPECT_EQ(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().split('\n').size(), 6);
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().endsWith("192.0.2.7\n"));
    EXPECT_EQ(Child<QPlainTextEdit>(form, "MessageMemo")->toPlainText(), "Buy now.");
    EXPECT_EQ(Review().AntiRelayLine, "X-ANTIRELAY: refused 192.0.2.7");
    EXPECT_TRUE(ButtonsEnabled(
        {Child<QPushButton>(form, "DeleteButton"), Child<QPushButton>(form, "ViewButton"),
         Child<QPushButton>(form, "TransferButton"), Child<QPushButton>(form, "ArchiveButton")}));
}

// The first start keeps the log index and the listing in the state folder; a
// second start over the same log and folder shows the same list and line from
// them, one whose kept index was damaged meanwhile reads the log whole, and
// one after a message came lists the folder and shows it.
TEST_F(MainWindowTest, ASecondStartShowsTheListAndLogLineFromWhatTheFirstKept) {
    // Declared first so that it outlasts the TearDown calls made by hand: what one window keeps
    // has to be there for the next.
    testkit::StateHome state;
    UseFolders();
    AddMessage("abc.msg", Message, Envelope);
    const std::string line = "12:00 parked " + InQuarantine("abc.msg");
    testkit::WriteFile(dir_ / "mail.log", "11:59 start\r\n" + line + "\r\n");
    auto shownLine = [&](MainWindow& form) {
        return (Child<QLabel>(form, "LogFileEntryLabel")->text() +
                Child<QLabel>(form, "LogFileEntryLabel2")->text())
            .toStdString();
    };
    EXPECT_EQ(shownLine(Create()), "Log File Entry: " + line);
    // Called by hand to end the first run. The kept files are looked for after this, and the next
    // Create stands for a new start.
    TearDown();
    const std::string kept = KeptFile("log-index");
    ASSERT_TRUE(std::filesystem::exists(kept));
    ASSERT_TRUE(std::filesystem::exists(KeptFile("quarantine-listing")));
    // The log does not change during the test, so an index kept anew has to come out at this very
    // size.
    const auto keptSize = std::filesystem::file_size(kept);
    EXPECT_EQ(shownLine(Create()), "Log File Entry: " + line);
    EXPECT_EQ(ListItems(), (QStringList{"ABC.MSG"}));
    // Taken where the folder's stamp tells every change without a probe file.
    EXPECT_EQ(Review().QuarantineListing.Listings(),
              platform::TakesFilesUnnamed(Settings.TrashDirectory) ? 0 : 1);
    TearDown();
    // Half of the file stands for a damaged one. The line must still come out right, from the log
    // itself.
    std::filesystem::resize_file(kept, keptSize / 2);
    EXPECT_EQ(shownLine(Create()), "Log File Entry: " + line);
    TearDown();
    EXPECT_EQ(std::filesystem::file_size(kept), keptSize) << "kept again, whole";
    AddMessage("abd.msg", Message, Envelope);
    Create();
    EXPECT_EQ(ListItems(), (QStringList{"ABD.MSG", "ABC.MSG"}));
    // The message added while no window was open makes the kept listing stale, so the folder is
    // listed once, and abd, greater than abc, leads.
    EXPECT_EQ(Review().QuarantineListing.Listings(), 1);
}

// A log read whole is read for the names the folder holds: a message whose
// file came only after its line was read still shows that line, found in the
// stretch of the log that names it, and so does one after a second start.
TEST_F(MainWindowTest, AMessageThatCameAfterItsLineWasReadShowsItsLine) {
    testkit::StateHome state;
    UseFolders();
    AddMessage("abc.msg", Message, Envelope);
    // Two lines name abd.msg, at 11:58 and at 12:01, with abc's between them. The later is
    // expected, so a search that stops at the first line from the top would fail.
    const std::string earlier = "11:58 parked " + InQuarantine("abd.msg");
    const std::string later = "12:01 parked " + InQuarantine("abd.msg");
    testkit::WriteFile(dir_ / "mail.log", earlier + "\r\n12:00 parked " + InQuarantine("abc.msg") + "\r\n" +
                                              later + "\r\n12:02 done\r\n");
    auto shownLine = [&](MainWindow& form) {
        return (Child<QLabel>(form, "LogFileEntryLabel")->text() +
                Child<QLabel>(form, "LogFileEntryLabel2")->text())
            .toStdString();
    };
    Create();
    EXPECT_EQ(Review().LogIndex.Count(), 1u) << "the line of a name the folder does not hold was kept";
    AddMessage("abd.msg", Message, Envelope);
    Review().RefreshQuarantine();
    EXPECT_EQ(ListItems(), (QStringList{"ABD.MSG", "ABC.MSG"}));
    EXPECT_EQ(Review().CurrentMessage, "abd.msg");
    EXPECT_EQ(shownLine(*form_), "Log File Entry: " + later);
    TearDown();
    EXPECT_EQ(shownLine(Create()), "Log File Entry: " + later);
}

// "R&efresh" keeps its caption while Alt+E opens the Edit menu; F5 refreshes.
TEST_F(MainWindowTest, F5Refreshes) {
    UseFolders();
    AddMessage("A.MSG", Message, Envelope);
    MainWindow& form = Create();
    form.activateWindow();
    // A shortcut needs an active window, and the activation asked for above may take a while, so
    // the test waits for it and stops if it does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    AddMessage("B.MSG", Message, Envelope);
    // Sent to the list, not to the button, as F5 has to work from there.
    QTest::keyClick(Child<QListView>(form, "MessageListBox"), Qt::Key_F5);
    EXPECT_EQ(ListItems(), (QStringList{"B.MSG", "A.MSG"}));
    EXPECT_EQ(Child<QPushButton>(form, "RefreshButton")->text(), "R&efresh");
}

TEST_F(MainWindowTest, SignalsEveryChangeOfTheCountAndNothingElse) {
    UseFolders();
    AddMessage("A.MSG", Message, Envelope);
    AddMessage("B.MSG", Message, Envelope);
    MainWindow& form = Create();
    EXPECT_EQ(Review().LastMessageCount, 2);
    EXPECT_TRUE(form.TrayIcon()->Animated());
    EXPECT_EQ(form.TrayIcon()->Hint(), "Spam Waiting...");

    // Cleared by hand, so that a later true comes from a new signal and not from the one at the
    // start.
    form.TrayIcon()->SetAnimated(false);
    std::filesystem::remove(InQuarantine("B.MSG"));
    AddMessage("C.MSG", Message, Envelope);
    Review().RefreshQuarantine();
    EXPECT_FALSE(form.TrayIcon()->Animated()) << "one gone and one come: the same count";

    std::filesystem::remove(InQuarantine("C.MSG"));
    Review().RefreshQuarantine();
    EXPECT_TRUE(form.TrayIcon()->Animated()) << "a fall is a change too";
    EXPECT_EQ(Review().LastMessageCount, 1);
}

TEST_F(MainWindowTest, AnUnusableFolderShowsTheNoticeAndKeepsTheLastScan) {
    UseFolders();
    AddMessage("A.MSG", Message, Envelope);
    MainWindow& form = Create();
    form.TrayIcon()->SetAnimated(false);
    std::filesystem::remove_all(Quarantine());
    Review().RefreshQuarantine();
    EXPECT_EQ(ListItems(), QStringList{"Trash directory not found"});
    // A folder that cannot be read is not taken for an empty one: the count and the names of the
    // last scan stay, so the icon has no change to signal, while the list shows a single row with
    // the notice.
    EXPECT_EQ(Review().LastMessageCount, 1);
    EXPECT_EQ(Review().MessageNames.size(), 1u);
    EXPECT_FALSE(form.TrayIcon()->Animated());
    EXPECT_FALSE(Child<QPushButton>(form, "DeleteButton")->isEnabled());
    EXPECT_EQ(Review().CurrentMessage, "A.MSG") << "the display is left as it was";

    // Selecting the notice displays the first name of the last scan, which is gone.
    Select(0);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
#ifdef _WIN32
    EXPECT_EQ(BoxLines(boxes_.Shown[0])[0], "Invalid filename.")
        << "Windows names a missing folder on the path: code 3";
#else
    EXPECT_EQ(BoxLines(boxes_.Shown[0])[0], "File not found.");
#endif
    EXPECT_EQ(Child<QLabel>(form, "CurrentMessageLabel")->text(), "Current Message: <A.MSG>");
}

TEST_F(MainWindowTest, GivesTheBusyCursorBackWhenARefreshEndsOrFails) {
    UseFolders();
    Create();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    testkit::WriteFile(InQuarantine("A.MSG"), "Subject: unreadable envelope\r\n"); // its display fails
    // A folder in the envelope's place is there but cannot be read as a file, so showing A.MSG
    // fails in the middle of the refresh.
    testkit::MakeFolder(InQuarantine("A.RCP"));
    // Run from the event loop, the failure comes out there and ends in a box, instead of reaching
    // the body of the test. processEvents lets the timer fire before the checks.
    QTimer::singleShot(0, [&] { Review().RefreshQuarantine(); });
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(BoxLines(boxes_.Shown[0])[0], "File access denied.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, AnEmptyFolderLeavesNothingSelected) {
    UseFolders();
    MainWindow& form = Create();
    EXPECT_TRUE(ListItems().isEmpty());
    EXPECT_EQ(Child<QLabel>(form, "CurrentMessageLabel")->text(), "Current Message:");
    EXPECT_EQ(Child<QLabel>(form, "LogFileEntryLabel")->text(), "Log File Entry:");
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().isEmpty());
    EXPECT_TRUE(Review().CurrentMessage.empty());
    EXPECT_FALSE(Child<QPushButton>(form, "DeleteButton")->isEnabled());
}

TEST_F(MainWindowTest, SelectingTheNoticeWithoutAnyScanFailsWithTheListIndexError) {
    MainWindow& form = Create();
    // UseFolders was not called, so the list holds the notice and there has been no scan. Row 0
    // stands for name 0 of an empty list, which gives the error its number.
    Select(0);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "List index out of bounds (0)");
    EXPECT_EQ(Child<QLabel>(form, "CurrentMessageLabel")->text(), "Current Message:")
        << "nothing else changes";
}

TEST_F(MainWindowTest, AMessageThatCannotBeReadIsNoTarget) {
    UseFolders();
    AddMessage("A.MSG", Message, Envelope);
    AddMessage("B.MSG", Message, Envelope);
    MainWindow& form = Create();
    ASSERT_EQ(Review().CurrentMessage, "B.MSG");
    // An envelope that is there but cannot be read.
    std::filesystem::remove(InQuarantine("A.RCP"));
    // A missing envelope would be accepted; this one exists but is a directory, and reading it has
    // to fail.
    std::filesystem::create_directory(InQuarantine("A.RCP"));
    Select(1);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(BoxLines(boxes_.Shown[0]),
              (QStringList{"File access denied.", "A.RCP in " + QString::fromStdString(Quarantine()) +
                                                      platform::PathDelim +
                                                      ": no right to it, or it is not a plain file"}));
    // The failure empties the current message and greys the buttons, so that no action can fall on
    // a message half shown or on B.MSG, current before. The label still names the one that failed.
    EXPECT_TRUE(Review().CurrentMessage.empty());
    EXPECT_TRUE(Review().AntiRelayLine.empty());
    EXPECT_FALSE(Child<QPushButton>(form, "DeleteButton")->isEnabled() ||
                 Child<QPushButton>(form, "ViewButton")->isEnabled());
    EXPECT_EQ(Child<QLabel>(form, "CurrentMessageLabel")->text(), "Current Message: <A.MSG>");
    EXPECT_EQ(Child<QPlainTextEdit>(form, "MessageMemo")->toPlainText(), "Buy now.")
        << "the header and body were shown";
    EXPECT_EQ(Child<QLabel>(form, "SMTPFromLabel")->text(), "MAIL FROM:");

    // The list is not refreshed, so row 0 still names B.MSG, and selecting it fails on the message
    // itself. The pane and the subject are cleared, so that nothing of A.MSG is left there under
    // another name.
    std::filesystem::remove(InQuarantine("B.MSG"));
    Select(0);
    EXPECT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText(), " ");
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "Subject:");
}

// A message whose envelope is gone would otherwise stop every refresh at
// itself: it is shown whole, can be deleted or archived, and the count still
// signals.
TEST_F(MainWindowTest, AMessageWithoutItsEnvelopeIsShownAndCanBeDeletedOrArchived) {
    UseFolders();
    AddMessage("A.MSG", Message, Envelope);
    // Written without AddMessage, so that no envelope is put beside it.
    testkit::WriteFile(InQuarantine("B.MSG"), Message);
    MainWindow& form = Create();
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_EQ(Review().CurrentMessage, "B.MSG");
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "subject: Cheap watches");
    EXPECT_EQ(Child<QPlainTextEdit>(form, "MessageMemo")->toPlainText(), "Buy now.");
    EXPECT_EQ(Child<QLabel>(form, "SMTPFromLabel")->text(), "MAIL FROM: (no envelope)");
    EXPECT_EQ(Child<QLabel>(form, "SMTPToLabel")->text(), "RCPT TO: (no envelope)");
    EXPECT_TRUE(ButtonsEnabled(
        {Child<QPushButton>(form, "DeleteButton"), Child<QPushButton>(form, "ViewButton"),
         Child<QPushButton>(form, "ArchiveButton"), Child<QPushButton>(form, "TransferButton")}));
    EXPECT_EQ(Review().LastMessageCount, 2) << "the first cycle signalled";
    EXPECT_EQ(form.TrayIcon()->Hint(), "Spam Waiting...");

    // Relay asks first, so the answer is laid ready. The question is box 0 and the failure box 1,
    // which is why the second one is read.
    boxes_.Answer(mrYes);
    Click(Child<QPushButton>(form, "TransferButton"));
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(BoxLines(boxes_.Shown[1])[0], "File not found.")
        << "Relay moves a message only with its envelope";
    EXPECT_TRUE(testkit::Exists(InQuarantine("B.MSG")));

    Click(Child<QPushButton>(form, "ArchiveButton"));
    EXPECT_EQ(boxes_.Shown.size(), 2u) << "Archive takes it alone";
    const std::string archived = dir_ / "archive" + platform::PathDelim + "B.MSG";
    EXPECT_EQ(testkit::ReadFile(archived), Message);
    EXPECT_FALSE(testkit::Exists(InQuarantine("B.MSG")));
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");

    testkit::WriteFile(InQuarantine("C.MSG"), Message);
    Review().RefreshQuarantine();
    ASSERT_EQ(Review().CurrentMessage, "C.MSG");
    Click(Child<QPushButton>(form, "DeleteButton"));
    EXPECT_FALSE(testkit::Exists(InQuarantine("C.MSG")));
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");
}

TEST_F(MainWindowTest, RelayAndArchiveNeedWritableFolders) {
    UseFolders();
    // Put in after UseFolders, so that this value is the one Create reads. One folder that is not
    // there greys one button.
    registry_.PutString(SettingsKeyPath, "RelayDirectory", dir_ / "no-such-folder");
    AddMessage("A.MSG", Message, Envelope);
    MainWindow& form = Create();
    EXPECT_TRUE(Child<QPushButton>(form, "DeleteButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(form, "TransferButton")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(form, "ArchiveButton")->isEnabled());
}

TEST_F(MainWindowTest, SplitsALongLogLineOverTheTwoLabels) {
    UseFolders();
    AddMessage("A.MSG", Message, Envelope);
    // The line belongs to A.MSG by the path at its end. It is too wide for one label and has the
    // byte 0xFF, which is not valid in UTF-8, so both the split and the conversion are tried.
    std::string longLine = "refused " + std::string(300, 'x') + " \xff then " + InQuarantine("A.MSG");
    std::string hugeLine(1 << 20, 'y');
    hugeLine += "/B.MSG";
    AddMessage("B.MSG", Message, Envelope);
    testkit::WriteFile(dir_ / "mail.log", longLine + "\r\n" + hugeLine + "\r\n");
    MainWindow& form = Create();
    Select(1);
    QString first = Child<QLabel>(form, "LogFileEntryLabel")->text();
    QString rest = Child<QLabel>(form, "LogFileEntryLabel2")->text();
    QFontMetrics metrics(Child<QLabel>(form, "LogFileEntryLabel")->font());
    EXPECT_EQ(LocalBytes(first + rest), "Log File Entry: " + longLine) << "every byte of the line is kept";
#ifndef _WIN32
    // Shown with the replacement character's glyph, kept as its byte.
    EXPECT_TRUE(rest.contains(QChar(0xDCFF))) << "an unconvertible byte shows, the text goes on";
#endif
    EXPECT_LE(metrics.horizontalAdvance(first), Child<QLabel>(form, "LogFileEntryLabel")->width());
    // One character more would not fit: the first label is filled as far as it goes and the rest
    // moves to the second, which begins below the text that follows the caption.
    EXPECT_GT(metrics.horizontalAdvance(first + rest.left(1)),
              Child<QLabel>(form, "LogFileEntryLabel")->width());
    EXPECT_EQ(Child<QLabel>(form, "LogFileEntryLabel2")->x(),
              Child<QLabel>(form, "LogFileEntryLabel")->x() +
                  metrics.horizontalAdvance(QStringLiteral("Log File Entry: ")));

    // A huge line: both labels hold its start as far as any window shows it, marked as cut.
    Select(0);
    QString shown =
        Child<QLabel>(form, "LogFileEntryLabel")->text() + Child<QLabel>(form, "LogFileEntryLabel2")->text();
    const QString mark(QChar(0x2026));
    // The ellipsis is the last character; chopped(1) takes it off, and what is left must be a true
    // start of the line.
    ASSERT_TRUE(shown.endsWith(mark));
    EXPECT_TRUE(QString::fromStdString("Log File Entry: " + hugeLine).startsWith(shown.chopped(1)));
    // The lower bound makes sure the cut does not come far too early, and the upper one lets the
    // mark stand beyond the limit.
    EXPECT_GT(metrics.horizontalAdvance(Child<QLabel>(form, "LogFileEntryLabel2")->text()),
              MaxCaptionWidth / 2);
    EXPECT_LE(metrics.horizontalAdvance(Child<QLabel>(form, "LogFileEntryLabel2")->text()),
              MaxCaptionWidth + metrics.horizontalAdvance(mark));
}

TEST_F(MainWindowTest, NewMessagesBringAMinimisedWindowBackWhenAsked) {
    UseFolders();
    for (bool popOnSpam : {true, false}) {
        // Settings outlives the window, so it is reset to its defaults before the second pass
        // reads its own value.
        Settings = TSettings{};
        registry_.PutDWord(SettingsKeyPath, "PopOnSpam", popOnSpam);
        MainWindow& form = Create();
        TheApplication->Minimize();
        ASSERT_TRUE(form.windowState() & Qt::WindowMinimized);
        EXPECT_FALSE(form.TrayIcon()->Animated()) << "minimising quietens the icon";
        EXPECT_EQ(form.TrayIcon()->Hint(), "Gryndle");
        // A.MSG is still there in the second pass, so another name is needed for the count to
        // change: 0 to 1 in the first, 1 to 2 in the second.
        AddMessage(popOnSpam ? "A.MSG" : "B.MSG", Message, Envelope);
        Review().RefreshQuarantine();
        EXPECT_TRUE(form.TrayIcon()->Animated());
        EXPECT_EQ(static_cast<bool>(form.windowState() & Qt::WindowMinimized), !popOnSpam);
        TheApplication->Restore();
        form.close();
    }
}

#ifndef _WIN32
TEST_F(MainWindowTest, ShowsTheEnvelopeInTheLetterCaseOfTheMessage) {
    UseFolders();
    // low.msg has two envelopes that differ in case, and the one whose extension is in small
    // letters like its own has to win. up.MSG has none in capitals and takes up.rcp instead.
    testkit::WriteFile(InQuarantine("low.msg"), Message);
    testkit::WriteFile(InQuarantine("low.rcp"), Envelope);
    testkit::WriteFile(InQuarantine("low.RCP"), "Recipient: <someone-else@example>\r\n");
    testkit::WriteFile(InQuarantine("up.MSG"), Message);
    testkit::WriteFile(InQuarantine("up.rcp"), "Recipient: <only@example>\r\n");
    MainWindow& form = Create();
    EXPECT_EQ(Review().CurrentMessage, "up.MSG");
    EXPECT_EQ(Child<QLabel>(form, "SMTPToLabel")->text(), "RCPT TO:  <only@example>")
        << "the one spelling there is";
    Select(1);
    EXPECT_EQ(Review().CurrentMessage, "low.msg");
    EXPECT_EQ(Child<QLabel>(form, "SMTPToLabel")->text(), "RCPT TO:  <dave@example>  <erin@example>");
}
#endif

} // namespace
} // namespace gryndle
