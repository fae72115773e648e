/*
 * Opens the Preferences dialog through the main window's own action and checks what reaches
 * Settings, the registry, the status labels and the message list. The fixture prepares the
 * folders, the test creates the window, and RunPreferences hands the open dialog to a callback
 * before pressing OK or Cancel. What exists only in the dialog's boxes is checked or copied out
 * inside the callback; what the dialog leaves behind is checked after it has closed. Settings and
 * the two picker answerers are shared beyond a single test.
 */
#include "gui/dialogs/folder_picker.h"
#include "gui/dialogs/log_file_picker.h"
#include "gui/dialogs/preferences_dialog.h"
#include "gui/platform/local_text.h"
#include "testkit/gui/captions.h"
#include "testkit/gui/main_window_fixture.h"
#include "testkit/gui/modal.h"

#include <QCheckBox>
#include <QLineEdit>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::MainWindowTest;
using testkit::SettingsKeyPath;
using testkit::WhenModal;

// SetUp leaves creating the window to the test, which can therefore still put values in the
// registry first. RunPreferences dereferences form_, so Create() has to come before it.
class PreferencesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        UseFolders();
    }
    void TearDown() override {
        // The answerers are cleared because one installed by a test captures that test's local
        // variables by reference and would outlive them.
        SetFolderPickerAnswerer(nullptr);
        SetLogFilePickerAnswerer(nullptr);
        MainWindowTest::TearDown();
    }

    // Runs Edit > Preferences with the dialog driven by fill, then OK or Cancel.
    void RunPreferences(const std::function<void(PreferencesDialog&)>& fill, bool ok) {
        // The handler is registered before the action is triggered, because the modal dialog holds
        // up the code that opened it. The references it captures stay valid while trigger() is
        // running.
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<PreferencesDialog*>(modal);
            // A failure here leaves only the lambda, not the test, and neither button is pressed.
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            (ok ? dialog->OKButton : dialog->CancelButton)->click();
        });
        Child<QAction>(*form_, "PreferencesAction")->trigger();
    }
};

TEST_F(PreferencesTest, ShowsTheSettingsInTheirControls) {
    Create();
    RunPreferences(
        [&](PreferencesDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Preferences");
            // The box shows the folder with a closing delimiter, which Quarantine() does not
            // carry.
            EXPECT_EQ(dialog.TrashDirectoryEdit->text().toStdString(), Quarantine() + platform::PathDelim);
            EXPECT_EQ(dialog.MinuteEdit->text(), "5");
            EXPECT_TRUE(dialog.HeaderCheckBox->isChecked());
            EXPECT_FALSE(dialog.MessageCheckBox->isChecked());
            EXPECT_TRUE(dialog.RelayCheckBox->isChecked());
            EXPECT_FALSE(dialog.DeleteCheckBox->isChecked());
            EXPECT_TRUE(dialog.ForeGroundCheckBox->isChecked());
            EXPECT_EQ(dialog.TrashLabel->buddy(), dialog.TrashDirectoryEdit);
            EXPECT_EQ(dialog.ArchiveBrowse->text(), "Browse");
        },
        false);
}

TEST_F(PreferencesTest, CancelChangesNothingButStillRefreshes) {
    Create();
    const TSettings before = Settings;
    // Counted after Create(), so that writes made while the window starts do not enter the
    // comparison.
    const std::size_t writes = registry_.Writes.size();
    // Added after the window has filled its list, so the name can appear there only through
    // another scan.
    AddMessage("NEW.MSG", "Subject: x\r\n\r\n");
    RunPreferences(
        [](PreferencesDialog& dialog) {
            dialog.TrashDirectoryEdit->setText(QStringLiteral("elsewhere"));
            dialog.MinuteEdit->setText(QStringLiteral("30"));
            dialog.HeaderCheckBox->setChecked(false);
            dialog.DeleteCheckBox->setChecked(true);
        },
        false);
    EXPECT_EQ(Settings.TrashDirectory, before.TrashDirectory);
    EXPECT_EQ(Settings.DelayMinutes, before.DelayMinutes);
    EXPECT_EQ(Settings.ShowHeader, before.ShowHeader);
    EXPECT_EQ(Settings.ConfirmDelete, before.ConfirmDelete);
    EXPECT_EQ(registry_.Writes.size(), writes);
    EXPECT_EQ(ListItems(), QStringList{"NEW.MSG"}) << "the list is refreshed after Cancel too";
}

TEST_F(PreferencesTest, OkStoresEveryValueAndTheWindowFollows) {
    MainWindow& form = Create();
    const std::size_t writes = registry_.Writes.size();
    const std::string relay = dir_ / "relay";
    RunPreferences(
        [&](PreferencesDialog& dialog) {
            dialog.TrashDirectoryEdit->clear();
            dialog.RelayDirectoryEdit->setText(QString::fromStdString(relay));
            // This is no number. The delay still ends as 5 minutes, which the timer holds as 5 *
            // 60 * 1000 = 300000 milliseconds.
            dialog.MinuteEdit->setText(QStringLiteral("abc"));
            dialog.MessageCheckBox->setChecked(true);
            dialog.ShowPathCheckBox->setChecked(false);
            dialog.ArchiveCheckBox->setChecked(true);
        },
        true);
    // The callback touches six controls but twelve values are written: OK stores the untouched
    // ones as well.
    EXPECT_EQ(registry_.Writes.size(), writes + 12);
    // The relay folder gains a delimiter when stored, the empty one must not: on a POSIX system a
    // lone delimiter would name the root folder.
    EXPECT_EQ(Settings.TrashDirectory, "") << "an emptied folder stays empty";
    EXPECT_EQ(registry_.String(SettingsKeyPath, "RelayDirectory"), relay + platform::PathDelim);
    EXPECT_EQ(Child<QLabel>(form, "TrashLabel")->text(), "Trash Directory: ");
    EXPECT_EQ(Child<QLabel>(form, "RelayLabel")->text().toStdString(),
              "Relay Directory: " + relay + platform::PathDelim);
    EXPECT_EQ(Settings.DelayMinutes, 5);
    EXPECT_EQ(form.RefreshTimer()->interval(), 300000);
    EXPECT_TRUE(Settings.ShowMessage && Settings.ConfirmArchive);
    // isVisibleTo() asks whether the panel would show along with the form, so the answer does not
    // depend on the form itself being on screen.
    EXPECT_TRUE(Child<QFrame>(form, "MessageRootPanel")->isVisibleTo(&form));
    EXPECT_FALSE(Child<QFrame>(form, "StatusPanel")->isVisibleTo(&form));
    EXPECT_EQ(ListItems(), QStringList{"Trash directory not found"});
}

TEST_F(PreferencesTest, OkWritesPathsThatAreNotUtf8BackByteForByte) {
    const std::string d(1, platform::PathDelim);
    struct Case {
        const char* value; // the registry value and its field
        std::string stored;
        std::string typed; // appended in the box
        std::string* field;
        QLineEdit* PreferencesDialog::*edit;
        const char* label;
        const char* caption;
    };
    // The stored names are a lone byte E9, which is not valid UTF-8, a proper UTF-8 pair, bytes
    // that UTF-8 does not use, and a log file whose name also gets a typed character. The slash
    // binds before the plus, so the delimiter follows the joined path.
    Case cases[] = {
        {"TrashDirectory", dir_ / "caf\xe9" + d, "", &Settings.TrashDirectory,
         &PreferencesDialog::TrashDirectoryEdit, "TrashLabel", "Trash Directory: "},
        {"RelayDirectory", dir_ / "caf\xc3\xa9" + d, "", &Settings.RelayDirectory,
         &PreferencesDialog::RelayDirectoryEdit, "RelayLabel", "Relay Directory: "},
        {"ArchiveDirectory", dir_ / "\xff\xfe\xc0\xaf" + d, "", &Settings.ArchiveDirectory,
         &PreferencesDialog::ArchiveDirectoryEdit, "ArchiveLabel", "Archive Directory: "},
        {"LogFile", dir_ / "mail\xe9.log", "\u00e9", &Settings.LogFile, &PreferencesDialog::LogFileEdit,
         "LogFileLabel", "Log File: "},
    };
    for (const Case& c : cases) {
        if (c.field != &Settings.LogFile)
            testkit::MakeFolder(c.stored);
        // The registry is filled before Create(), so the window and the dialog start from these
        // bytes.
        registry_.PutString(SettingsKeyPath, c.value, c.stored);
    }
    testkit::WriteFile(dir_ / "caf\xe9" + d + "A.MSG", "Subject: a\r\n\r\n");
    testkit::WriteFile(dir_ / "caf\xe9" + d + "A.RCP", "");
    MainWindow& form = Create();
    RunPreferences(
        [&](PreferencesDialog& dialog) {
            for (const Case& c : cases) {
                QLineEdit* edit = dialog.*c.edit;
                // end(false) moves the cursor without selecting, so the insertion appends and
                // leaves the loaded text alone. For the three folders nothing is typed, and OK has
                // to return exactly what was loaded.
                edit->end(false);
                edit->insert(QString::fromUtf8(c.typed));
            }
        },
        true);
    for (const Case& c : cases) {
        // Only the typed part is converted here. Where the local encoding is UTF-8, the log file
        // ends in the old bytes followed by C3 A9.
        const std::string expected = c.stored + LocalBytes(QString::fromUtf8(c.typed));
        EXPECT_EQ(*c.field, expected) << c.value;
        EXPECT_EQ(registry_.String(SettingsKeyPath, c.value), expected) << c.value;
        EXPECT_EQ(LocalBytes(Child<QLabel>(form, c.label)->text()), c.caption + expected) << c.value;
    }
    EXPECT_EQ(ListItems(), QStringList{"A.MSG"}) << "the quarantine is still found";
    EXPECT_EQ(testkit::CutCaptions(&form), std::vector<std::string>{})
        << "the status labels grow with the paths";
}

TEST_F(PreferencesTest, APickerChangesOnlyItsBoxAndOnlyWhenAccepted) {
    Create();
    std::string asked;
    SetFolderPickerAnswerer([&](const std::string& prompt, std::string& folder) {
        asked = prompt;
        folder = "picked";
        return true;
    });
    // This picker fills in a name and still reports a refusal, so the return value alone must
    // decide whether the box changes.
    SetLogFilePickerAnswerer([](const std::string&, std::string& file) {
        file = "ignored";
        return false;
    });
    QString archive, log;
    RunPreferences(
        [&](PreferencesDialog& dialog) {
            dialog.ArchiveBrowse->click();
            dialog.FindButton->click();
            archive = dialog.ArchiveDirectoryEdit->text();
            log = dialog.LogFileEdit->text();
        },
        false);
    // The accepted folder shows in its box, while Settings stays as it was because the dialog was
    // cancelled.
    EXPECT_EQ(asked, "Find Archive path");
    EXPECT_EQ(archive, "picked");
    EXPECT_EQ(log.toStdString(), dir_ / "mail.log");
    EXPECT_NE(Settings.ArchiveDirectory, "picked");
}

} // namespace
} // namespace gryndle
