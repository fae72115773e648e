#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "gui/dialogs/browsdir.h"
#include "gui/dialogs/viewfile.h"
#include "testkit/gui/modal.h"
#include "testkit/tempdir.h"

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace gryndle {
namespace {

using platform::PathDelim;
using testkit::TempDir;
using testkit::WhenModal;

TEST(TViewFileDialog, ShowsTheWholeFileUnderItsShortenedCaption) {
    TempDir dir;
    testkit::WriteFile(dir / "q.msg", "Subject: a\r\n\r\nline 1\rline 2\nline 3\r\n");
    TViewFileDialog dialog;
    dialog.Prepare(dir / "q.msg");
    EXPECT_EQ(dialog.Memo->toPlainText(), "Subject: a\n\nline 1\nline 2\nline 3\n");
    EXPECT_TRUE(dialog.Memo->isReadOnly());
    std::string caption = dialog.windowTitle().toStdString();
    EXPECT_EQ(caption.front(), '<');
    EXPECT_EQ(caption.back(), '>');
    EXPECT_EQ(caption.find(' '), std::string::npos) << "the fill blanks are stripped again";
    EXPECT_NE(caption.find("Q.MSG"), std::string::npos);
    EXPECT_LE(caption.size(), 42u);
}

TEST(TViewFileDialog, FillsInALargeFileBehindTheFirstPartWithTheSameText) {
    TempDir dir;
    std::string bytes;
    QString expected;
    for (int i = 0; i < 40000; ++i) {
        std::string line = "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        bytes += line;
        expected += QString::fromStdString("line " + std::to_string(i) + "\n");
    }
    testkit::WriteFile(dir / "big.msg", bytes);
    TViewFileDialog dialog;
    dialog.Prepare(dir / "big.msg");
    EXPECT_TRUE(dialog.Loading());
    EXPECT_LT(dialog.Memo->toPlainText().size(), expected.size());
    while (dialog.Loading())
        QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.Memo->toPlainText() == expected);
}

TEST(TViewFileDialog, DropsCharactersOutsideThePrintableRangeFromTheCaptionOnly) {
    TViewFileDialog dialog;
    dialog.Prepare(std::string(1, PathDelim) +
                   "tr\x01"
                   "ash" +
                   PathDelim + "00012345.msg");
    EXPECT_EQ(dialog.windowTitle().toStdString(),
              std::string("<") + PathDelim + "TRASH" + PathDelim + "00012345.MSG>");
    EXPECT_TRUE(dialog.Memo->toPlainText().isEmpty()) << "a missing file gives an empty text";
}

TEST(TViewFileDialog, KeepsOkCentredAndClosesOnEnter) {
    TViewFileDialog dialog;
    dialog.show();
    for (int width : {600, 801, 420}) {
        dialog.resize(width, 400);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.OKButton->x(), (dialog.ButtonPanel->width() - dialog.OKButton->width()) / 2);
    }
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

#ifndef _WIN32
TEST(TViewFileDialog, AFileThatCannotBeOpenedIsNamedInTheError) {
    TempDir dir;
    testkit::WriteFile(dir / "q.msg", "x");
    TViewFileDialog dialog;
    // No descriptor left to open it with: the open fails even for root.
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit tight = saved;
    tight.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &tight);
    std::string error;
    try {
        dialog.Prepare(dir / "q.msg");
    } catch (const EFOpenError& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error, "Cannot open file " + dir / "q.msg");
}
#endif

// Keeps the working folder of the test program as it was; the pickers move it.
class PickerTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetCurrentFolder(saved_); }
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
    const Case cases[] = {
        {"", dir_.Path()},
        {dir_ / "trash" + PathDelim, dir_ / "trash"},
        {dir_ / "missing", dir_ / "trash"}, // the list stays where the last picker left it
    };
    for (const Case& c : cases) {
        std::string folder = c.start;
        QString shown;
        WhenModal([&](QWidget* modal) {
            auto* form = qobject_cast<TBrowseDirectoryForm*>(modal);
            ASSERT_NE(form, nullptr);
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
        auto* form = qobject_cast<TBrowseDirectoryForm*>(modal);
        ASSERT_NE(form, nullptr);
        form->DirectoryListBox1->SetDirectory(dir_.Path());
        EXPECT_EQ(form->PathEdit->text().toStdString(), dir_ / "trash") << "a move by itself leaves the path";
        QListWidget* list = form->DirectoryListBox1;
        QListWidgetItem* trash = list->findItems(QStringLiteral("trash"), Qt::MatchEndsWith).value(0);
        ASSERT_NE(trash, nullptr);
        QRect place = list->visualItemRect(trash);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        EXPECT_EQ(form->PathEdit->text().toStdString(), dir_ / "trash");
        EXPECT_EQ(form->DirectoryListBox1->Directory(), dir_ / "trash");
        form->PathEdit->setText(QStringLiteral("typed"));
        form->OKButton->click();
    });
    EXPECT_TRUE(BrowseForDirectory("Find Relay path", folder));
    EXPECT_EQ(folder, "typed") << "OK returns the path box as typed";
    EXPECT_EQ(platform::CurrentFolder(), dir_ / "trash") << "the working folder stays where the list went";
}

TEST_F(PickerTest, LogFilePickerOpensOnTheLogsFolderAndPutsTheWorkingFolderBack) {
    testkit::MakeFolder(dir_ / "logs");
    const std::string start = dir_ / "logs" + PathDelim + "mail.log";
    std::string fileName = start;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Log File");
        EXPECT_EQ(QDir(dialog->directory()).absolutePath().toStdString(), dir_ / "logs");
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Log Files (*.LOG)", "All Files (*.*)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "Log Files (*.LOG)");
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
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(PickLogFile("Select Log File", fileName));
    EXPECT_EQ(fileName, typed) << "a file that does not exist yet is accepted";
}

} // namespace
} // namespace gryndle
