// The folder picker's drive box names the drive of the folder its list shows.
// Windows only: elsewhere there are no drive letters and the picker has no box.

#include "core/platform/files/files.h"
#include "gui/dialogs/directory_list_box.h"
#include "gui/dialogs/folder_picker.h"
#include "testkit/gui/modal.h"
#include "testkit/tempdir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WhenModal;

// The drive of a path as the drive box writes it: "c:".
std::string DriveOf(const std::string& path) {
    return path.size() < 2
               ? path
               : std::string{static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))), ':'};
}

// A folder on drive C: (the temporary one) and one on drive Z: (the machine's
// root under wine); the working folder is put back afterwards.
class DriveBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        zFolder_ = testkit::OtherFileSystemFolder();
        if (zFolder_.empty() || (zFolder_[0] != 'Z' && zFolder_[0] != 'z'))
            GTEST_SKIP()
                << "needs drive C: for the temporary folder and Z: for the machine's root, as wine maps them";
        testkit::MakeFolder(zFolder_);
    }
    void TearDown() override {
        platform::SetCurrentFolder(saved_);
        std::error_code ignored;
        if (!zFolder_.empty())
            std::filesystem::remove_all(zFolder_, ignored);
    }

    std::string saved_ = platform::CurrentFolder();
    TempDir cFolder_;
    std::string zFolder_;
};

TEST_F(DriveBoxTest, NamesTheDriveOfTheFolderTheListShows) {
    struct Case {
        std::string working, start, shown, drive; // the picker's start, and what it shows
        std::string moved, movedDrive;            // the list moved to a folder on the other drive
    };
    const Case cases[] = {
        {cFolder_.Path(), zFolder_, zFolder_, "z:", cFolder_.Path(), "c:"},
        {zFolder_, cFolder_.Path(), cFolder_.Path(), "c:", zFolder_, "z:"},
        {zFolder_, "", zFolder_, "z:", cFolder_.Path(), "c:"}, // the list stays on the working folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("working folder " + c.working + ", start [" + c.start + "]");
        platform::SetCurrentFolder(c.working);
        std::string folder = c.start;
        WhenModal([&](QWidget* modal) {
            auto* form = qobject_cast<FolderPicker*>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->DirectoryList->Directory(), c.shown);
            EXPECT_EQ(form->PathEdit->text().toStdString(), c.shown);
            EXPECT_EQ(form->DriveBox->currentText().toStdString(), c.drive);
            form->DirectoryList->SetDirectory(c.moved);
            EXPECT_EQ(form->DriveBox->currentText().toStdString(), c.movedDrive) << "after the list's move";
            // Choosing the first drive again takes the list back to that drive.
            form->DriveBox->setCurrentIndex(form->DriveBox->findText(QString::fromStdString(c.drive)));
            EXPECT_EQ(DriveOf(form->DirectoryList->Directory()), c.drive) << "after the drive box's choice";
            EXPECT_EQ(form->DriveBox->currentText().toStdString(), c.drive);
            form->CancelButton->click();
        });
        EXPECT_FALSE(BrowseForDirectory("Find trash path", folder));
    }
}

} // namespace
} // namespace gryndle
