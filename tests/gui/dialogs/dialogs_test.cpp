/*
 * Drives the file viewer, the folder picker, the log file picker and the preferences dialog
 * through clicks, keys and calls, and checks their texts, sizes, focus and returned paths. The
 * viewer tests call Prepare and, where the whole text matters, process events until Loading turns
 * false, because a large file arrives in parts. The picker tests hand WhenModal a handler before
 * the call that opens the dialog; the handler has to close the dialog so that the call can return.
 * The pickers move the working folder of the whole process, so their tests share a fixture that
 * puts it back.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "gui/dialogs/directory_list_box.h"
#include "gui/dialogs/file_viewer.h"
#include "gui/dialogs/folder_picker.h"
#include "gui/dialogs/log_file_picker.h"
#include "gui/dialogs/preferences_dialog.h"
#include "gui/platform/local_text.h"
#include "testkit/gui/captions.h"
#include "testkit/gui/modal.h"
#include "testkit/tempdir.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

// Sizes print as width x height in failures.
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}

namespace gryndle {
namespace {

using platform::PathDelim;
using testkit::TempDir;
using testkit::WhenModal;

TEST(FileViewer, ShowsTheWholeFileUnderItsShortenedCaption) {
    TempDir dir;
    // The text mixes CRLF, a lone CR and a lone LF. Each must show as one break, so the pair must
    // not count twice.
    testkit::WriteFile(dir / "q.msg", "Subject: a\r\n\r\nline 1\rline 2\nline 3\r\n");
    FileViewer dialog;
    dialog.Prepare(dir / "q.msg");
    EXPECT_EQ(dialog.Memo->toPlainText(), "Subject: a\n\nline 1\nline 2\nline 3\n");
    EXPECT_TRUE(dialog.Memo->isReadOnly());
    std::string caption = dialog.windowTitle().toStdString();
    EXPECT_EQ(caption.front(), '<');
    EXPECT_EQ(caption.back(), '>');
    EXPECT_EQ(caption.find(' '), std::string::npos) << "the fill blanks are stripped again";
    EXPECT_NE(caption.find("Q.MSG"), std::string::npos);
    // With the two angle brackets taken off, at most 40 characters are left for the path.
    EXPECT_LE(caption.size(), 42u);
}

TEST(FileViewer, FillsInALargeFileBehindTheFirstPartWithTheSameText) {
    TempDir dir;
    std::string bytes;
    QString expected;
    for (int i = 0; i < 40000; ++i) {
        // The break cycles through CRLF, LF and CR, and the file comes to about 442,000 bytes, so
        // a part that ends inside a CRLF must still give a single break.
        std::string line = "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        bytes += line;
        expected += QString::fromStdString("line " + std::to_string(i) + "\n");
    }
    testkit::WriteFile(dir / "big.msg", bytes);
    FileViewer dialog;
    dialog.Prepare(dir / "big.msg");
    // Checked before any event is processed, while only the first part can be in the box; the rest
    // comes in through the event loop below.
    EXPECT_TRUE(dialog.Loading());
    EXPECT_LT(dialog.Memo->toPlainText().size(), expected.size());
    while (dialog.Loading())
        QCoreApplication::processEvents();
    // Compared inside EXPECT_TRUE, so that a failure does not print two texts of over 400,000
    // characters.
    EXPECT_TRUE(dialog.Memo->toPlainText() == expected);
}

// The viewer's whole text, once it is filled in.
QString FilledText(FileViewer& dialog) {
    // The rest of the file is added from the event loop, so waiting without processing events
    // would never end.
    while (dialog.Loading())
        QCoreApplication::processEvents();
    return dialog.Memo->toPlainText();
}

TEST(FileViewer, StopsAtItsCeilingWithALineThatSaysTheFileGoesOn) {
    TempDir dir;
    std::string bytes;
    // The loop stops at the first whole line that reaches 900,000 bytes, which makes 900,002, so
    // the size in the expected note is taken from the text itself.
    for (int i = 0; bytes.size() < 900000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    testkit::WriteFile(dir / "big.msg", bytes);
    const std::string size = std::to_string(bytes.size());
    struct Case {
        std::uint64_t ceiling;
        std::size_t shown;
        QString last;
    };
    // The first ceiling lies below the file's size and must add the note. The second equals the
    // size, the edge at which nothing is left out; its last line is then the empty one after the
    // final break.
    const Case cases[] = {
        {600000, 600000,
         QString::fromUtf8("\u2026 The file goes on: its first 600000 bytes are shown, of " + size +
                           " in all.")},
        {bytes.size(), bytes.size(), ""},
    };
    for (const Case& c : cases) {
        FileViewer dialog(nullptr, c.ceiling);
        dialog.Prepare(dir / "big.msg");
        QStringList lines = FilledText(dialog).split('\n');
        // Takes off the note, or the empty line after the final break, so that only lines of the
        // file are left to compare.
        EXPECT_EQ(lines.takeLast(), c.last) << c.ceiling;
        QString shown = QString::fromStdString(bytes.substr(0, c.shown)).replace("\r\n", "\n");
        EXPECT_TRUE(lines.join('\n') + '\n' == shown || lines.join('\n') == shown) << c.ceiling;
    }
}

TEST(FileViewer, KeepsAHugeLineWholeInBlocksTheTextBoxCanLayOut) {
    TempDir dir;
    // The control characters are given with their length, 3, because the first is a NUL and would
    // otherwise end the string at once. The line has 70,003 characters in all, which takes at
    // least five blocks of 16,384.
    const std::string line = std::string(40000, 'w') + std::string("\0\x01\x1a", 3) + std::string(30000, 'v');
    testkit::WriteFile(dir / "q.msg", line + "\r\nnext\r\n");
    FileViewer dialog;
    dialog.Prepare(dir / "q.msg");
    QString text = FilledText(dialog);
    int longest = 0;
    // The length of a QTextBlock counts its separator, so one is taken off to get the characters
    // alone.
    for (QTextBlock block = dialog.Memo->document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length() - 1);
    EXPECT_EQ(longest, 16 * 1024);
    // Removing the breaks undoes the split into blocks and also joins "next" to the long line,
    // which is why the expected text ends in "next" with no break before it.
    EXPECT_EQ(text.remove('\n'), QString::fromStdString(std::string(40000, 'w')) +
                                     QString::fromUtf8("\u2400\u2401\u241a") +
                                     QString::fromStdString(std::string(30000, 'v') + "next"))
        << "control characters show by their pictures";
}

#ifndef _WIN32 // in the Western code page of Windows every byte is a whole character
TEST(FileViewer, ShowsACharacterTheFileEndsInTheMiddleOf) {
    TempDir dir;
    // The last two bytes are the first two of the three that make a euro sign. Together they must
    // show as one replacement character, and must not be dropped when the file ends.
    testkit::WriteFile(dir / "q.msg", "caf\xc3\xa9 and half a euro \xe2\x82");
    FileViewer dialog;
    dialog.Prepare(dir / "q.msg");
    EXPECT_EQ(FilledText(dialog), QString::fromUtf8("caf\u00e9 and half a euro \ufffd"));
}
#endif

TEST(FileViewer, TheTextTakesTheFocusByAClickNotByTab) {
    TempDir dir;
    std::string bytes;
    // 500 lines are more than the box can show at once, so Page Down has somewhere to scroll.
    for (int i = 0; i < 500; ++i)
        bytes += "Received: line " + std::to_string(i) + "\r\n";
    testkit::WriteFile(dir / "q.msg", bytes);
    FileViewer dialog;
    dialog.Prepare(dir / "q.msg");
    dialog.show();
    QCoreApplication::processEvents();
    dialog.OKButton->setFocus();
    // The key goes to whichever widget holds the focus, as a real one would. The focus was put on
    // OK first, so Tab has a known place to start from.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(dialog.Memo->hasFocus()) << "not in the tab order";

    // The viewport is the widget that receives the mouse in a scrolling text box, so the click is
    // sent there and not to the box itself.
    QTest::mouseClick(dialog.Memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(dialog.Memo->hasFocus());
    QScrollBar* bar = dialog.Memo->verticalScrollBar();
    QTest::keyClick(dialog.Memo, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0) << "the keyboard scrolls the text";

    QTextCursor selection(dialog.Memo->document());
    selection.setPosition(0);
    // Position 15 is just past "Received: line ", so the selection stops before the number of the
    // first line.
    selection.setPosition(15, QTextCursor::KeepAnchor);
    dialog.Memo->setTextCursor(selection);
    // Emptied first, so that text left from an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(dialog.Memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Received: line ");

    // Sent to the text box while it has the focus: the box must let Enter through to the dialog
    // and not keep it.
    QTest::keyClick(dialog.Memo, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter still closes the viewer";
}

TEST(FileViewer, ItsOuterSizeIsTheDesignedOneFrameIncluded) {
    FileViewer dialog;
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.frameGeometry().size(), QSize(600, 464));
    // The window handle exists only once the window has been shown. The frame's margins come from
    // the platform, so the inner size is worked out from them; with no frame both sizes are 600 x
    // 464.
    QMargins frame = dialog.windowHandle()->frameMargins();
    EXPECT_EQ(dialog.size(), QSize(600 - frame.left() - frame.right(), 464 - frame.top() - frame.bottom()));
}

TEST(FileViewer, DropsCharactersOutsideThePrintableRangeFromTheCaptionOnly) {
    FileViewer dialog;
    // The literal is broken after \x01 because the next letter, 'a', is a hex digit and would be
    // read as part of the escape. The path names no existing file, which here gives an empty box
    // and no exception.
    dialog.Prepare(std::string(1, PathDelim) +
                   "tr\x01"
                   "ash" +
                   PathDelim + "00012345.msg");
    EXPECT_EQ(dialog.windowTitle().toStdString(),
              std::string("<") + PathDelim + "TRASH" + PathDelim + "00012345.MSG>");
    EXPECT_TRUE(dialog.Memo->toPlainText().isEmpty()) << "a missing file gives an empty text";
}

TEST(FileViewer, KeepsOkCentredAndClosesOnEnter) {
    FileViewer dialog;
    dialog.show();
    // The dialog is made wider and then narrower than it began, with an odd width between, and
    // events are processed each time so that the layout has settled before OK is measured.
    for (int width : {600, 801, 420}) {
        dialog.resize(width, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.OKButton->x(), (dialog.ButtonPanel->width() - dialog.OKButton->width()) / 2);
    }
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

#ifndef _WIN32
TEST(FileViewer, AFileThatCannotBeOpenedIsNamedInTheError) {
    TempDir dir;
    testkit::WriteFile(dir / "q.msg", "x");
    FileViewer dialog;
    // No descriptor left to open it with: the open fails even for root.
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit tight = saved;
    // Only the soft limit drops to 0. Descriptors already open go on working, new ones are
    // refused, and the untouched hard limit lets the process raise the soft one again without
    // special rights.
    tight.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &tight);
    std::string error;
    try {
        dialog.Prepare(dir / "q.msg");
    } catch (const EFOpenError& e) {
        // The message is only kept here and is compared after the limit is back, so the check
        // itself runs with descriptors available.
        error = e.what();
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error, "Cannot open file " + dir / "q.msg");
}
#endif

#ifdef _WIN32
const QString AllFiles = QStringLiteral("All Files (*.*)");
#else
const QString AllFiles = QStringLiteral("All Files (*)");
#endif

TEST(DialogCaptions, GrowToTheirTextInThePlatformsFont) {
    PreferencesDialog preferences;
    FolderPicker picker;
    // The picker's caption is normally given by the caller, so the test sets one before it
    // measures.
    picker.ChooseLabel->setText(QStringLiteral("Find trash path"));
    // The list's type is spelled out because the two pointers differ in type and meet only in
    // QWidget.
    for (QWidget* window : std::initializer_list<QWidget*>{&preferences, &picker})
        EXPECT_EQ(testkit::CutCaptions(window), std::vector<std::string>{})
            << window->windowTitle().toStdString();
    EXPECT_GE(picker.DirectoryLabel->width(), 53) << "a caption never shrinks below its designed place";
    // The place and the dialog's size must stay as designed: a caption may grow in width, but must
    // not move its label or stretch the window.
    EXPECT_EQ(picker.DirectoryLabel->pos(), QPoint(16, 72));
    EXPECT_EQ(preferences.size(), QSize(563, 251));
}

// Keeps the working folder of the test program as it was; the pickers move it.
class PickerTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time dir_ goes.
    void TearDown() override { platform::SetCurrentFolder(saved_); }

    // One run of the folder picker: where it starts, what is opened on the way, and the exact
    // bytes that OK must return. With nothing opened, OK is pressed at once.
    struct FolderCase {
        std::string start;
        std::vector<std::string> opened; // entries double-clicked in turn
        std::string result;
    };

    // Runs the folder picker from the start, opens the entries and presses OK.
    void ExpectPicked(const FolderCase& c) {
        std::string folder = c.start;
        // The handler runs while BrowseForDirectory is waiting on its dialog. An ASSERT in it
        // leaves only the handler, not the test.
        WhenModal([&](QWidget* modal) {
            auto* form = qobject_cast<FolderPicker*>(modal);
            ASSERT_NE(form, nullptr);
            QListWidget* list = form->DirectoryList;
            for (const std::string& name : c.opened) {
                // Matched by the end of the entry's text, so whatever stands before the name does
                // not matter. With no match, value(0) gives a null pointer, which is caught below.
                QListWidgetItem* item = list->findItems(Local(name), Qt::MatchEndsWith).value(0);
                if (item == nullptr) {
                    // A failure that does not return: the loop stops, but OK is still clicked, so
                    // the picker closes and the call comes back.
                    ADD_FAILURE() << "no entry " << testing::PrintToString(name);
                    break;
                }
                // The place is looked up anew for each entry, because opening a folder changes
                // what the list holds.
                QRect place = list->visualItemRect(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
            }
            form->OKButton->click();
        });
        EXPECT_TRUE(BrowseForDirectory("Find trash path", folder));
        EXPECT_EQ(folder, c.result) << testing::PrintToString(c.start);
    }

    // GoogleTest builds a new fixture for each test, so this is read before the test body can move
    // the working folder.
    std::string saved_ = platform::CurrentFolder();
    TempDir dir_;
};

TEST_F(PickerTest, FolderPickerStartsOnAWritableFolderElseOnTheWorkingFolder) {
    testkit::MakeFolder(dir_ / "trash");
    platform::SetCurrentFolder(dir_.Path());
    struct Case {
        std::string start;
        std::string shown;
    };
    // The order matters, since each picker leaves the working folder where its list went. An empty
    // start shows the temporary folder, the next case loses its trailing delimiter and moves to
    // trash, and the missing folder then falls back to trash.
    const Case cases[] = {
        {"", dir_.Path()},
        {dir_ / "trash" + PathDelim, dir_ / "trash"},
        {dir_ / "missing", dir_ / "trash"}, // the list stays where the last picker left it
    };
    for (const Case& c : cases) {
        std::string folder = c.start;
        QString shown;
        WhenModal([&](QWidget* modal) {
            auto* form = qobject_cast<FolderPicker*>(modal);
            ASSERT_NE(form, nullptr);
            // Copied out while the form is open, because the picker's call gives back only the
            // folder.
            shown = form->PathEdit->text();
            EXPECT_EQ(form->ChooseLabel->text(), "Find trash path");
            form->CancelButton->click();
        });
        EXPECT_FALSE(BrowseForDirectory("Find trash path", folder));
        EXPECT_EQ(folder, c.start) << "a cancelled picker leaves the folder";
        EXPECT_EQ(shown.toStdString(), c.shown) << "start [" << c.start << "]";
    }
}

TEST_F(PickerTest, PathFollowsTheListOnlyAfterADoubleClick) {
    testkit::MakeFolder(dir_ / "trash" + PathDelim + "sub");
    std::string folder = dir_ / "trash";
    WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<FolderPicker*>(modal);
        ASSERT_NE(form, nullptr);
        // Goes up one level, so that trash becomes an entry that can be opened. The move comes
        // from code and not from a double click, so the path box must keep its text.
        form->DirectoryList->SetDirectory(dir_.Path());
        EXPECT_EQ(form->PathEdit->text().toStdString(), dir_ / "trash") << "a move by itself leaves the path";
        QListWidget* list = form->DirectoryList;
        QListWidgetItem* trash = list->findItems(QStringLiteral("trash"), Qt::MatchEndsWith).value(0);
        ASSERT_NE(trash, nullptr);
        QRect place = list->visualItemRect(trash);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        EXPECT_EQ(form->PathEdit->text().toStdString(), dir_ / "trash");
        EXPECT_EQ(form->DirectoryList->Directory(), dir_ / "trash");
        // "typed" differs from the list's folder, so the result tells whether OK reads the box or
        // the list.
        form->PathEdit->setText(QStringLiteral("typed"));
        form->OKButton->click();
    });
    EXPECT_TRUE(BrowseForDirectory("Find Relay path", folder));
    EXPECT_EQ(folder, "typed") << "OK returns the path box as typed";
    EXPECT_EQ(platform::CurrentFolder(), dir_ / "trash") << "the working folder stays where the list went";
}

TEST_F(PickerTest, FolderPickerEntersAndReturnsNamesThatAreNotUtf8) {
    // The byte E9 is é in Latin-1 but is not valid UTF-8 here, while C3 A9 is the same letter in
    // UTF-8. Both folders are made side by side, so a picker that mixed up the two spellings would
    // enter or return the wrong one.
    const std::string latin = "caf\xe9", odd = "sub\xff\xfe", utf8 = "caf\xc3\xa9";
    testkit::MakeFolder(dir_ / latin + PathDelim + odd);
    testkit::MakeFolder(dir_ / utf8);
    const FolderCase cases[] = {
        {dir_ / latin, {}, dir_ / latin},
        {dir_ / latin + PathDelim + odd, {}, dir_ / latin + PathDelim + odd},
        {dir_.Path(), {latin, odd}, dir_ / latin + PathDelim + odd},
        {dir_.Path(), {utf8}, dir_ / utf8},
    };
    for (const FolderCase& c : cases)
        ExpectPicked(c);
}

#ifndef _WIN32
TEST_F(PickerTest, FolderPickerKeepsThePathThroughALinkAsGiven) {
    const std::string real = dir_ / "disk" + PathDelim + "spool";
    testkit::MakeFolder(real + PathDelim + "sub");
    const std::string link = dir_ / "quarantine";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    const std::string sub = link + PathDelim + "sub";
    // From link/sub, opening "quarantine" must lead to the link again and not to disk/spool, the
    // folder it points to.
    const FolderCase cases[] = {
        {link, {}, link},     {link + PathDelim, {}, link}, {sub, {}, sub},
        {link, {"sub"}, sub}, {sub, {"quarantine"}, link}, // back up the way the path came
    };
    for (const FolderCase& c : cases) {
        ExpectPicked(c);
        // The system reports the working folder with links resolved, so the path returned and the
        // working folder differ: link/sub is returned while the process stands in disk/spool/sub.
        EXPECT_EQ(platform::CurrentFolder(), real + (c.result == sub ? PathDelim + std::string("sub") : ""));
    }
}
#endif

TEST_F(PickerTest, LogFilePickerOpensOnTheLogsFolderAndPutsTheWorkingFolderBack) {
    testkit::MakeFolder(dir_ / "logs");
    const std::string start = dir_ / "logs" + PathDelim + "mail.log";
    std::string fileName = start;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Log File");
        EXPECT_EQ(QDir::toNativeSeparators(QDir(dialog->directory()).absolutePath()).toStdString(),
                  dir_ / "logs");
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Log Files (*.LOG)", AllFiles}));
        EXPECT_EQ(dialog->selectedNameFilter(), "Log Files (*.LOG)");
        // AnyFile lets the user name a file that does not exist, which the second half of this
        // test relies on.
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        dialog->reject();
    });
    EXPECT_FALSE(PickLogFile("Select Log File", fileName));
    EXPECT_EQ(platform::CurrentFolder(), saved_);

    const std::string typed = dir_ / "logs" + PathDelim + "new.log";
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(typed));
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(PickLogFile("Select Log File", fileName));
    EXPECT_EQ(fileName, typed) << "a file that does not exist yet is accepted";
}

#ifndef _WIN32
TEST_F(PickerTest, LogFilePickerGivesBackTheBytesOfTheChosenFile) {
    testkit::MakeFolder(dir_ / "caf\xe9");
    testkit::WriteFile(dir_ / "caf\xe9/mail\xff", "");
    const QString folder = QString::fromStdString(dir_.Path());
    // Qt's dialog names each byte that is not UTF-8 with a replacement character.
    struct Case {
        // The path as Qt's dialog would give it, with U+FFFD where a byte could not be decoded;
        // result holds the bytes expected back.
        QString chosen;
        bool twin; // a second folder that Qt names the same
        std::string result;
    };
    const Case cases[] = {
        {folder + QStringLiteral("/mail.log"), false, dir_ / "mail.log"},
        {folder + QStringLiteral("/caf\uFFFD/mail\uFFFD"), false, dir_ / "caf\xe9/mail\xff"},
        {folder + QStringLiteral("/caf\uFFFD/new.log"), false, dir_ / "caf\xe9/new.log"},
        {folder + QStringLiteral("/caf\uFFFD/new.log"), true, dir_ / "caf\xef\xbf\xbd/new.log"}, // no guess
    };
    for (const Case& c : cases) {
        if (c.twin)
            testkit::MakeFolder(dir_ / "caf\xe8");
        std::string fileName;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(c.chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_TRUE(PickLogFile("Select Log File", fileName));
        EXPECT_EQ(fileName, c.result) << c.chosen.toStdString();
    }
}

TEST_F(PickerTest, LogFilePickerAcceptedUnchangedKeepsTheLogFile) {
    // Qt's dialog cannot enter a folder whose name is not UTF-8.
    for (const char* folder : {"logs", "caf\xe9/b\xe8s/logs"})
        testkit::MakeFolder(dir_ / folder);
    // The starts have the odd bytes nowhere, in the file name, in one folder and in nested
    // folders. Accepting without a change must give back the same bytes each time, whatever the
    // dialog was able to show.
    for (const std::string& start : {dir_ / "logs/mail.log", dir_ / "logs/r\xe9sum\xe9.log",
                                     dir_ / "caf\xe9/mail.log", dir_ / "caf\xe9/b\xe8s/logs/mail.log"}) {
        testkit::WriteFile(start, "");
        std::string fileName = start;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_TRUE(PickLogFile("Select Log File", fileName));
        EXPECT_EQ(fileName, start);
    }
}
#endif

// Windows's own file dialog, which the program opens there, offers every file
// for "*.*"; Qt's stand-in that the tests drive wants a dot.
#ifndef _WIN32
TEST_F(PickerTest, AllFilesOffersFilesWithoutAnExtension) {
    // Two names have no dot, and "mail.log" and "old.LOG" differ in case, so the log filter must
    // also match without regard to case.
    for (const char* name : {"maillog", "messages", "mail.log", "old.LOG"})
        testkit::WriteFile(dir_ / name, "");
    testkit::MakeFolder(dir_ / "sub");
    struct Case {
        QString filter;
        QStringList offered;
    };
    // The names stand in the order sort() gives them, by character code: "mail.log" comes before
    // "maillog" because '.' is lower than 'l'.
    const Case cases[] = {
        {QStringLiteral("Log Files (*.LOG)"), {"mail.log", "old.LOG"}},
        {AllFiles, {"mail.log", "maillog", "messages", "old.LOG"}},
    };
    for (const Case& c : cases) {
        std::string fileName = dir_ / "mail.log";
        QStringList offered;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The model belongs to Qt's own dialog and is found among its children; the test needs
            // it to see which files the filter lets through.
            auto* model = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            dialog->selectNameFilter(c.filter);
            ASSERT_EQ(dialog->selectedNameFilter(), c.filter);
            // The files the dialog lets the user pick, once it has read the folder.
            auto files = [&] {
                QStringList names;
                QModelIndex folder = model->index(QString::fromStdString(dir_.Path()));
                for (int row = 0; row < model->rowCount(folder); ++row) {
                    QModelIndex entry = model->index(row, 0, folder);
                    // A file the filter rejects can stay in the model without the enabled flag, so
                    // being listed is not enough. Folders are passed over, which keeps "sub" out
                    // of the result.
                    if (!model->isDir(entry) && (model->flags(entry) & Qt::ItemIsEnabled))
                        names.append(model->fileName(entry));
                }
                names.sort();
                return names;
            };
            // The model reads the folder in the background, so the list is polled for up to five
            // seconds. If it never matches, the names found at that point are kept, so that the
            // failure shows them.
            offered = QTest::qWaitFor([&] { return files() == c.offered; }, 5000) ? c.offered : files();
            dialog->reject();
        });
        EXPECT_FALSE(PickLogFile("Select Log File", fileName));
        EXPECT_EQ(offered.join(' ').toStdString(), c.offered.join(' ').toStdString())
            << c.filter.toStdString();
    }
}
#endif

} // namespace
} // namespace gryndle
