/*
 * Drives the main window through delete, archive and relay on real files in a temporary folder,
 * then checks what was moved or erased, which boxes came up, what the activity log holds and
 * whether the list was read again. Most tests follow one order: put messages in quarantine, call
 * Start(), preset an answer if a question is due, then click or send a key. The later ones change
 * the files between the display and the click, block the log, or repeat keys. Recovery from
 * journals is checked both at start and by a direct call. A last test runs the key scanner without
 * a window.
 */
#include "testkit/gui/main_window_fixture.h"
#ifndef _WIN32
#include "testkit/file_size_limit.h"
#endif

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace gryndle {

using testkit::Child;
namespace {

using testkit::BoxLines;
using testkit::Exists;
using testkit::MainWindowTest;
using testkit::ReadFile;
using testkit::SettingsKeyPath;

// The X-ANTIRELAY line is what a disposition copies to the activity log. Plain lacks it, and so
// leaves no log at all.
const std::string Spam = "Subject: offer\r\nX-ANTIRELAY: refused 192.0.2.9\r\n\r\nbody\r\n";
const std::string Plain = "Subject: hello\r\n\r\nbody\r\n";

// Sets up the folders for each test and leaves the window to Start(), so that a test can lay out
// its messages, settings and journals before anything reads them.
class DispositionTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        UseFolders();
    }
    // The log path is set once the window exists, so what the test does next is logged inside
    // dir_, where LogText() looks. A test that needs another path or a blocked log changes it
    // after this call.
    MainWindow& Start() {
        MainWindow& form = Create();
        Review().ActivityLogFile = dir_ / "gryndle.LOG";
        return form;
    }
    std::string Relay(const std::string& name) const { return dir_ / "relay" + platform::PathDelim + name; }
    std::string Archive(const std::string& name) const {
        return dir_ / "archive" + platform::PathDelim + name;
    }
    // A missing log and an empty one both read as "". A test that must tell them apart asks Exists
    // itself.
    std::string LogText() const { return Exists(dir_ / "gryndle.LOG") ? ReadFile(dir_ / "gryndle.LOG") : ""; }
};

// Matches exactly one whole line with its line end. The dot does not cross a line feed, so a text
// of two log lines does not match, which the kept-line test below relies on.
const QRegularExpression StampedLine(R"(^\[\d\d/[A-Za-z]{3}/\d{4}:\d\d:\d\d:\d\d\] (SPAM|VALID): .*\r\n$)");

// Takes three messages through the three dispositions in one run: C is deleted, B archived and A
// relayed, each refresh bringing up the next. Only the relay asks first.
TEST_F(DispositionTest, DeleteAndArchiveActAtOnceAndRelayAsksFirst) {
    AddMessage("C.MSG", Spam);
    AddMessage("B.MSG", Spam);
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    // The list runs from the last name to the first, so C is on display although A was added last.
    ASSERT_EQ(Review().CurrentMessage, "C.MSG");

    Click(Child<QPushButton>(form, "DeleteButton"));
    EXPECT_FALSE(Exists(InQuarantine("C.MSG")) || Exists(InQuarantine("C.RCP")));
    EXPECT_EQ(Review().CurrentMessage, "B.MSG") << "the refresh shows the next message";

    Click(Child<QPushButton>(form, "ArchiveButton"));
    EXPECT_TRUE(Exists(Archive("B.MSG")) && Exists(Archive("B.RCP")));
    EXPECT_TRUE(boxes_.Shown.empty());

    // The answer has to be set before the click, because the box comes up and is answered while
    // the click is still being handled.
    boxes_.Answer(mrYes);
    Click(Child<QPushButton>(form, "TransferButton"));
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Title, "Warning");
    EXPECT_EQ(boxes_.Shown[0].Text, "You are about to relay <A.MSG>\r\nAre you sure?");
    EXPECT_EQ(boxes_.Shown[0].Buttons, mbYes | mbNo);
    EXPECT_TRUE(Exists(Relay("A.MSG")) && Exists(Relay("A.RCP")));

    // One line for each disposition, in the order they were made: lines[0] is the delete and
    // lines[2] the relay.
    QStringList lines = QString::fromStdString(LogText()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The split took the line ends off, and the pattern needs them, so each line gets its own
    // back.
    for (const QString& line : lines)
        EXPECT_TRUE(StampedLine.match(line + "\r\n").hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines[0].endsWith("] SPAM: X-ANTIRELAY: refused 192.0.2.9"));
    // A relayed message is logged as VALID, where a deleted one is logged as SPAM.
    EXPECT_TRUE(lines[2].contains("] VALID: X-ANTIRELAY:"));
}

TEST_F(DispositionTest, NoLeavesEverythingAndDoesNotRefresh) {
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    boxes_.Answer(mrNo);
    // Added after the window has read the folder, so it can only appear in the list if a refresh
    // takes place. Several tests below use the same trick.
    AddMessage("B.MSG", Spam);
    Click(Child<QPushButton>(form, "TransferButton"));
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")) && Exists(InQuarantine("A.RCP")));
    EXPECT_EQ(ListItems(), QStringList{"A.MSG"}) << "no refresh";
    EXPECT_EQ(LogText(), "");
}

// With no message on display the question carries an empty name, and a Yes erases nothing. The
// refresh still follows and lists A.MSG, which arrived after the start and must survive.
TEST_F(DispositionTest, DeleteWithNothingOnDisplayAsksAboutNothingAndRefreshes) {
    // A delete asks only with this setting on; the first test shows it acting at once without it.
    // It is written before Start() so that the window finds it.
    registry_.PutDWord(SettingsKeyPath, "ConfirmDelete", 1);
    Start();
    boxes_.Answer(mrYes);
    AddMessage("A.MSG", Spam);
    Review().DeleteMessage();
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "You are about to delete <>\r\nAre you sure?");
    EXPECT_EQ(ListItems(), QStringList{"A.MSG"});
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")));
}

TEST_F(DispositionTest, AMessageWithoutAntiRelayLineLeavesNoLog) {
    AddMessage("A.MSG", Plain);
    MainWindow& form = Start();
    Click(Child<QPushButton>(form, "DeleteButton"));
    EXPECT_FALSE(Exists(InQuarantine("A.MSG")));
    // Asks for the file itself, since LogText() could not tell an empty log from none.
    EXPECT_FALSE(Exists(dir_ / "gryndle.LOG"));
}

TEST_F(DispositionTest, AFailedMoveIsShownAndNothingFollows) {
    AddMessage("A.MSG", Spam);
    // A file of the same name already stands in the relay folder, so the move has to fail rather
    // than replace it.
    testkit::WriteFile(Relay("A.MSG"), "theirs");
    MainWindow& form = Start();
    boxes_.Answer(mrYes);
    AddMessage("B.MSG", Spam);
    Click(Child<QPushButton>(form, "TransferButton"));
    // The first box is the relay question, the second the failure. The preset answer serves both.
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Title, "Gryndle");
    ASSERT_EQ(BoxLines(boxes_.Shown[1]).size(), 2);
    EXPECT_EQ(BoxLines(boxes_.Shown[1])[0], "I/O error 183.");
    EXPECT_EQ(BoxLines(boxes_.Shown[1])[1],
              "A.MSG and its envelope in " + QString::fromStdString(Quarantine() + platform::PathDelim) +
                  ", to " + QString::fromStdString(dir_ / "relay" + platform::PathDelim) +
                  ": a file of that name is already in the relay folder");
    EXPECT_EQ(ReadFile(Relay("A.MSG")), "theirs");
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")));
    EXPECT_EQ(LogText(), "");
    // B.MSG is in the folder by now, so its absence shows that the list was not read again.
    EXPECT_EQ(ListItems(), QStringList{"A.MSG"}) << "no refresh after a failure";
}

TEST_F(DispositionTest, AGoneEnvelopeStopsTheRelayBeforeAnythingMoves) {
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    // Removed after the display has read the pair, so the relay must look at the folder again
    // instead of going by what it showed.
    std::filesystem::remove(InQuarantine("A.RCP"));
    boxes_.Answer(mrYes);
    Click(Child<QPushButton>(form, "TransferButton"));
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(BoxLines(boxes_.Shown[1])[0], "File not found.");
    // The message must not have gone ahead of the missing envelope: a relay takes both files or
    // neither.
    EXPECT_FALSE(Exists(Relay("A.MSG")));
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")));
    EXPECT_EQ(LogText(), "");
}

// Archive keeps a message whether or not its envelope stands: it decides from
// what stands when it moves, so an envelope gone after the display leaves the
// message to go alone, and one that came after it goes with its message.
TEST_F(DispositionTest, ArchiveTakesTheMessageAloneOrWithTheEnvelopeThatStandsWhenItMoves) {
    AddMessage("B.MSG", Spam);
    // Written directly, because AddMessage would also create an envelope. C therefore starts with
    // none, while B has one.
    testkit::WriteFile(InQuarantine("C.MSG"), Spam);
    MainWindow& form = Start();
    ASSERT_EQ(Review().CurrentMessage, "C.MSG");
    ASSERT_EQ(Child<QLabel>(form, "SMTPFromLabel")->text(), "MAIL FROM: (no envelope)");
    // The envelope arrives after the label has said there is none. Going by the display would
    // leave it orphaned in quarantine.
    testkit::WriteFile(InQuarantine("C.RCP"), "Recipient: <late@example>\r\n");
    Click(Child<QPushButton>(form, "ArchiveButton"));
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_EQ(ReadFile(Archive("C.RCP")), "Recipient: <late@example>\r\n") << "not left behind";
    EXPECT_FALSE(Exists(InQuarantine("C.RCP")));

    ASSERT_EQ(Review().CurrentMessage, "B.MSG");
    // The reverse case: B was displayed with its envelope and loses it before the click. The
    // message goes alone and no box comes up.
    std::filesystem::remove(InQuarantine("B.RCP"));
    Click(Child<QPushButton>(form, "ArchiveButton"));
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_EQ(ReadFile(Archive("B.MSG")), Spam);
    EXPECT_FALSE(Exists(Archive("B.RCP")) || Exists(InQuarantine("B.MSG")));
    // Both archives are logged, the one without an envelope as well.
    EXPECT_EQ(QString::fromStdString(LogText()).split("\r\n", Qt::SkipEmptyParts).size(), 2);
}

// A delete whose message is already gone must not pass for a success: it logs nothing, leaves the
// envelope in place and does not refresh.
TEST_F(DispositionTest, ADeleteThatErasedNothingIsShownNotLogged) {
    AddMessage("A.MSG", Spam);
    AddMessage("B.MSG", Spam);
    MainWindow& form = Start();
    ASSERT_EQ(Review().CurrentMessage, "B.MSG");
    std::filesystem::remove(InQuarantine("B.MSG")); // another process took it meanwhile
    // Would head the list if the failed delete were followed by a refresh.
    AddMessage("C.MSG", Spam);
    Click(Child<QPushButton>(form, "DeleteButton"));
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Title, "Gryndle");
    EXPECT_EQ(BoxLines(boxes_.Shown[0]),
              (QStringList{"File not found.", "B.MSG in " +
                                                  QString::fromStdString(Quarantine() + platform::PathDelim) +
                                                  ": it is not there (another program may have taken it)"}));
    EXPECT_TRUE(Exists(InQuarantine("B.RCP"))) << "nothing else is touched";
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(ListItems(), (QStringList{"B.MSG", "A.MSG"})) << "no refresh after the failure";
}

#ifndef _WIN32
TEST_F(DispositionTest, AMessageTheSystemWillNotEraseIsShownWithTheReason) {
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    // The immutable flag stops even root from erasing the file, which permission bits would not.
    // Where it cannot be set, the test is skipped rather than failed.
    if (std::system(("chattr +i '" + InQuarantine("A.MSG") + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i needs root on a file system that has it (ext4)";
    Click(Child<QPushButton>(form, "DeleteButton"));
    // Taken off straight after the click, before an ASSERT can end the test; otherwise the
    // temporary folder could not be removed.
    std::system(("chattr -i '" + InQuarantine("A.MSG") + "'").c_str());
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(BoxLines(boxes_.Shown[0])[0], "File access denied.");
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")) && Exists(InQuarantine("A.RCP")));
    EXPECT_EQ(LogText(), "");
}
#endif

TEST_F(DispositionTest, ALongNameIsListedCutAndDisposedOfWhole) {
    // 26 letters and ".RCP" make exactly 30 characters, the length at which the list cuts a name.
    // The message's cut name is thus also the full name of another file in the folder.
    const std::string cut = std::string(26, 'X') + ".RCP";
    AddMessage(cut + ".EVIL.MSG", Spam);
    testkit::WriteFile(InQuarantine(cut), "another pair's envelope");
    MainWindow& form = Start();
    EXPECT_EQ(ListItems(), QStringList{QString::fromStdString(cut)})
        << "listed under its first 30 characters";
    EXPECT_EQ(Review().CurrentMessage, cut + ".EVIL.MSG");
    EXPECT_TRUE(boxes_.Shown.empty()) << "displayed from its whole name";
    Click(Child<QPushButton>(form, "DeleteButton"));
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_FALSE(Exists(InQuarantine(cut + ".EVIL.MSG")) || Exists(InQuarantine(cut + ".EVIL.RCP")));
    // A delete that worked from the listed text would have erased this file instead of the
    // message.
    EXPECT_EQ(ReadFile(InQuarantine(cut)), "another pair's envelope");
}

// The journal names a real message and a relay path. Start() must neither carry out that move nor
// remove the journal, but only warn, naming the file.
TEST_F(DispositionTest, AJournalNotToBeTrustedIsReportedAtStartAndLeftAlone) {
    testkit::StateHome state;
    testkit::MakeFolder(state.JournalFolder());
    const std::string journal = state.JournalFolder() + platform::PathDelim + "move-ab.journal";
    // In place before Start(), since journals are looked at while the window starts.
    testkit::WriteFile(journal, InQuarantine("A.MSG") + "\n" + Relay("A.MSG") + "\n");
    AddMessage("A.MSG", Spam);
    Start();
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Title, "Warning");
    EXPECT_TRUE(boxes_.Shown[0].Text.contains(QString::fromStdString(journal)))
        << boxes_.Shown[0].Text.toStdString();
    EXPECT_TRUE(Exists(journal));
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")) && Exists(InQuarantine("A.RCP")));
}

// The log has to be tried before the first file is erased. In the other order B.MSG would be gone
// with no record of it.
TEST_F(DispositionTest, AnUnwritableLogStopsTheDispositionBeforeAnythingChanges) {
    AddMessage("A.MSG", Spam);
    AddMessage("B.MSG", Spam);
    MainWindow& form = Start();
    Review().ActivityLogFile = dir_.Path(); // a folder stands where the log should be
    Click(Child<QPushButton>(form, "DeleteButton"));
    EXPECT_TRUE(Exists(InQuarantine("B.MSG"))) << "a disposition that cannot log changes nothing";
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(BoxLines(boxes_.Shown[0])[0], "File access denied.");
    EXPECT_TRUE(BoxLines(boxes_.Shown[0]).value(1).endsWith(": no right to it, or it is not a plain file"));
    EXPECT_EQ(ListItems(), (QStringList{"B.MSG", "A.MSG"})) << "no refresh after the failure";
}

#ifndef _WIN32
TEST_F(DispositionTest, ALogAnotherProgramHoldsLockedStopsTheRelayWithAClearText) {
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    // The file must exist first, because opening it with O_RDONLY does not create it.
    testkit::WriteFile(Review().ActivityLogFile, "");
    int reader =
        open(Review().ActivityLogFile.c_str(), O_RDONLY); // as `flock gryndle.LOG sleep 120` holds it
    // flock locks belong to an open file description, so this one shuts out the window's own later
    // open even though both are in one process. LOCK_NB makes the test fail rather than hang if
    // the lock is not free.
    ASSERT_EQ(flock(reader, LOCK_EX | LOCK_NB), 0);
    boxes_.Answer(mrYes);
    Click(Child<QPushButton>(form, "TransferButton"));
    // Closing the only descriptor gives the lock up, and comes before the assertions so that none
    // of them can leave it held.
    close(reader);
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Text, QString::fromStdString("Cannot lock " + Review().ActivityLogFile +
                                                           ": another program holds it."));
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")) && Exists(InQuarantine("A.RCP"))) << "nothing moved";
    EXPECT_FALSE(Exists(Relay("A.MSG")));
    EXPECT_EQ(ListItems(), QStringList{"A.MSG"});
}

// The log takes no more bytes after the move (as a disk that fills at that
// moment): the message is archived, the box says its line failed and is kept,
// and the next start writes the line once.
TEST_F(DispositionTest, ALineTheLogCannotTakeIsKeptForTheNextStartAndTheBoxSaysSo) {
    testkit::StateHome state;
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    // 42 characters of prefix, 4,000 of filler and the line end make 4,044 bytes.
    const std::string earlier =
        "[12/Dec/2024:10:00:00] SPAM: X-ANTIRELAY: " + std::string(4000, 'e') + "\r\n";
    testkit::WriteFile(Review().ActivityLogFile, earlier);
    // Room for the journal, not for the line.
    {
        // The log can grow from 4,044 to 4,054 bytes, less than the time stamp of one line takes.
        // The journal is a file of its own and starts from nothing, so it fits. The limit ends
        // with this block, before the recovery below has to write.
        testkit::FileSizeLimit full(earlier.size() + 10);
        ASSERT_TRUE(full.Set());
        Click(Child<QPushButton>(form, "ArchiveButton"));
    }

    EXPECT_TRUE(Exists(Archive("A.MSG")) && Exists(Archive("A.RCP"))) << "the archive is done";
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    const QStringList box = BoxLines(boxes_.Shown[0]);
    EXPECT_EQ(box.value(0), "Disk full.");
    EXPECT_EQ(box.value(1), QString::fromStdString("gryndle.LOG in " + dir_.Folder() + ": the disk is full"));
    EXPECT_EQ(box.value(2),
              "The message was disposed of; its activity line is kept and written at the next start.");
    EXPECT_TRUE(LogText() == earlier) << "no part of the line";
    ASSERT_EQ(state.Journals().size(), 1u) << "the journal keeps the line";

    // Run twice with the same arguments: the first call writes the kept line, the second must find
    // nothing more to do. An empty result means there is nothing to report.
    EXPECT_TRUE(platform::RecoverInterruptedMoves(
                    {Settings.TrashDirectory, Settings.RelayDirectory, Settings.ArchiveDirectory},
                    Review().ActivityLogFile)
                    .empty());
    EXPECT_TRUE(platform::RecoverInterruptedMoves(
                    {Settings.TrashDirectory, Settings.RelayDirectory, Settings.ArchiveDirectory},
                    Review().ActivityLogFile)
                    .empty());
    const std::string after = LogText();
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. It is an ASSERT because substr throws when the log is shorter than the earlier text.
    ASSERT_EQ(after.rfind(earlier, 0), 0u);
    // What follows the earlier text must be one stamped line and nothing else; a line written
    // twice would not match.
    EXPECT_TRUE(StampedLine.match(QString::fromStdString(after.substr(earlier.size()))).hasMatch())
        << after.substr(earlier.size());
    EXPECT_TRUE(after.ends_with("] SPAM: X-ANTIRELAY: refused 192.0.2.9\r\n")) << "one line, once";
    EXPECT_TRUE(state.Journals().empty());
}

// Two envelopes whose names differ only in case can stand side by side where the file system tells
// case apart. Neither may then be chosen: the tooltip says so, and the relay moves nothing.
TEST_F(DispositionTest, TheDisplayNamesItsEnvelopeAndAPlantedSpellingStopsTheRelay) {
    AddMessage("x.msg", Spam);
    std::filesystem::remove(InQuarantine("x.RCP"));
    testkit::WriteFile(InQuarantine("x.RCP"), "Recipient: <friend@example>\r\n");
    MainWindow& form = Start();
    EXPECT_TRUE(Child<QLabel>(form, "CurrentMessageLabel")->toolTip().contains("Envelope: x.RCP"))
        << Child<QLabel>(form, "CurrentMessageLabel")->toolTip().toStdString();
    // Arrives after the first display, so the refresh below is needed before the tooltip can
    // mention it.
    testkit::WriteFile(InQuarantine("x.rcp"), "Recipient: <thief@example>\r\n");
    Click(Child<QPushButton>(form, "RefreshButton"));
    EXPECT_TRUE(
        Child<QLabel>(form, "CurrentMessageLabel")->toolTip().contains("More than one envelope stands"))
        << Child<QLabel>(form, "CurrentMessageLabel")->toolTip().toStdString();
    boxes_.Answer(mrYes);
    Click(Child<QPushButton>(form, "TransferButton"));
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Text, "More than one envelope for x.msg (x.rcp, x.RCP): nothing was moved.");
    EXPECT_TRUE(Exists(InQuarantine("x.msg")) && Exists(InQuarantine("x.RCP")) &&
                Exists(InQuarantine("x.rcp")));
    // Checks the whole folder, so neither the message nor either spelling of the envelope can have
    // slipped through.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "relay"));
}
#endif

// The question comes up without any setting turned on, once for each trigger. No leaves the file
// and Yes erases it.
TEST_F(DispositionTest, DeleteLogFileAlwaysAsksAndOnlyErases) {
    MainWindow& form = Start();
    testkit::WriteFile(dir_ / "mail.log", "x.msg\r\n");
    boxes_.Answer(mrNo);
    Child<QAction>(form, "DeleteLogFileAction")->trigger();
    EXPECT_TRUE(Exists(dir_ / "mail.log"));
    boxes_.Answer(mrYes);
    Child<QAction>(form, "DeleteLogFileAction")->trigger();
    EXPECT_FALSE(Exists(dir_ / "mail.log"));
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[1].Text.toStdString(),
              "You are about to delete <" + dir_ / "mail.log" + ">\r\nAre you sure?");
}

// Sends a key through the application, as the window system would.
bool SendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false) {
    // The text stays empty, so a receiver can go only by the key code, the modifiers and the
    // repeat flag.
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    // sendEvent returns only once the event has been handled, so a disposition is finished when
    // the caller checks the files, and the event may live on the stack.
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Each step acts on the message then on display. C goes with the first press, B survives the
// repeat and the release and goes with Shift+Delete, and A survives Alt+Delete.
TEST_F(DispositionTest, DeleteKeyDeletesOnAFirstPressOnly) {
    AddMessage("A.MSG", Spam);
    AddMessage("B.MSG", Spam);
    AddMessage("C.MSG", Spam);
    MainWindow& form = Start();
    QWidget* list = Child<QListView>(form, "MessageListBox");
    SendKey(list, QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_FALSE(Exists(InQuarantine("C.MSG")));
    SendKey(list, QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, true);
    EXPECT_TRUE(Exists(InQuarantine("B.MSG"))) << "an auto-repeat is ignored";
    SendKey(list, QEvent::KeyRelease, Qt::Key_Delete);
    EXPECT_TRUE(Exists(InQuarantine("B.MSG"))) << "a key-up passes";
    SendKey(list, QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(Exists(InQuarantine("B.MSG"))) << "Shift+Delete acts like Delete";
    SendKey(list, QEvent::KeyPress, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_TRUE(Exists(InQuarantine("A.MSG"))) << "with Alt held the key is no shortcut";
}

// A key held down as X servers without detectable auto-repeat send it: release
// and press pairs of one time stamp, none flagged; as Qt sends it on Wayland
// and Windows: flagged pairs; and as detectable auto-repeat gives it: presses only.
TEST_F(DispositionTest, AHeldDeleteDeletesOneMessageHoweverItsRepeatsArrive) {
    // One way a held key can arrive: releases puts a key-up before each repeated press, and
    // flagged marks the repeats as auto-repeat.
    struct Held {
        const char* what;
        bool releases;
        bool flagged;
    };
    for (Held held : {Held{"X, release and press pairs", true, false}, Held{"flagged pairs", true, true},
                      Held{"presses only", false, false}}) {
        // Each round starts with all four messages again, as the round before deleted D and C.
        for (const char* name : {"A.MSG", "B.MSG", "C.MSG", "D.MSG"})
            AddMessage(name, Spam);
        MainWindow& form = Start();
        // SendKey sets no time stamp, and here it matters: for the unflagged pairs, a release and
        // a press of the same time are all that tells a repeat from a new press.
        auto send = [&](QEvent::Type type, ulong time, bool flagged) {
            QKeyEvent event(type, Qt::Key_Delete, Qt::NoModifier, QString(), flagged);
            event.setTimestamp(time);
            QApplication::sendEvent(Child<QListView>(form, "MessageListBox"), &event);
        };
        send(QEvent::KeyPress, 1000, false);
        // Sixteen repeats, at 1500, 1533 and so on up to 1995. If each counted as a press, all
        // four messages would be gone.
        for (ulong time = 1500; time < 2000; time += 33) {
            if (held.releases)
                send(QEvent::KeyRelease, time, held.flagged);
            send(QEvent::KeyPress, time, held.flagged);
        }
        // The real end of the hold: no press shares its time. The press at 2500 is therefore a new
        // one and must delete C.
        send(QEvent::KeyRelease, 2100, false);
        EXPECT_FALSE(Exists(InQuarantine("D.MSG"))) << held.what;
        EXPECT_TRUE(Exists(InQuarantine("C.MSG"))) << held.what << ": the repeats deleted no more";
        send(QEvent::KeyPress, 2500, false);
        send(QEvent::KeyRelease, 2600, false);
        EXPECT_FALSE(Exists(InQuarantine("C.MSG"))) << held.what << ": a new press deletes the next";
        EXPECT_TRUE(Exists(InQuarantine("B.MSG"))) << held.what;
        form_->close();
        // The window has to go before the next round's Start() creates another, so that each round
        // begins with fresh key state.
        form_.reset();
    }
}

TEST_F(DispositionTest, DeleteTypedIntoADialogStaysInTheDialog) {
    AddMessage("A.MSG", Spam);
    Start();
    // The dialog has the window as its parent but lives on the stack. It is destroyed when the
    // test body ends, before the fixture's window, so it is not deleted twice.
    QDialog dialog(form_.get());
    auto* field = new QLineEdit(QStringLiteral("abc"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.show();
    // With the cursor in front of the "a", Delete turns "abc" into "bc". This shows that the key
    // reached the field, and not just that the window ignored it.
    field->setCursorPosition(0);
    SendKey(field, QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "bc");
    EXPECT_TRUE(Exists(InQuarantine("A.MSG")));
}

// Both keys go to the list, not to a button: Return must still set off the default button, which
// takes A.MSG out of quarantine, and Escape must minimise the window.
TEST_F(DispositionTest, EscMinimisesAndEnterPressesTheDefaultButton) {
    AddMessage("A.MSG", Spam);
    MainWindow& form = Start();
    SendKey(Child<QListView>(form, "MessageListBox"), QEvent::KeyPress, Qt::Key_Return);
    EXPECT_FALSE(Exists(InQuarantine("A.MSG")));
    SendKey(Child<QListView>(form, "MessageListBox"), QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
    // Undoes the minimising, so the application is not left in that state when the test ends.
    TheApplication->Restore();
}

TEST(KeyScanner, PassesNothingOnUntilEnabled) {
    // Counts the keys passed on and leaves the handled flag alone, so the flag shows what
    // FilterMessage itself does with it.
    struct Counting : KeyScanner {
        int keys = 0;
        void HandleKey(TMsg&, bool&) override { ++keys; }
    } scanner;
    TMsg down{WM_KEYDOWN, VK_DELETE, 0, nullptr};
    // Any message other than WM_KEYDOWN will do here; it must not be passed on even when the
    // scanner is enabled.
    TMsg other{512, 0, 0, nullptr};
    bool handled = false;
    scanner.FilterMessage(down, handled);
    EXPECT_EQ(scanner.keys, 0);
    scanner.Enable();
    scanner.FilterMessage(down, handled);
    scanner.FilterMessage(other, handled);
    // Three messages went in, but only the key-down sent after Enable() counts. The earlier one is
    // not kept and delivered late.
    EXPECT_EQ(scanner.keys, 1);
    EXPECT_FALSE(handled);
}

} // namespace
} // namespace gryndle
