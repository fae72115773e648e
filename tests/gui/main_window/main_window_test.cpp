/*
 * Tests the main window from the outside: the settings and placement it reads and stores, the
 * sizes of its panes, its About box and its handling of errors thrown in handlers. Where a test
 * depends on stored values, it puts them in the fixture's registry before Create, because the
 * window reads them as it starts. Results are then read from the widgets, the global Settings, the
 * registry and the message boxes recorded in boxes_. Settings outlives a window, so the tests that
 * create several reset it before each one.
 */
#include "core/platform/errors.h"
#include "testkit/gui/main_window_fixture.h"

#include <QTimer>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::MainWindowTest;
using testkit::PlacementKeyPath;
using testkit::SettingsKeyPath;

TEST_F(MainWindowTest, FirstRunStoresTheInitialSettingsAndShowsTheNotice) {
    MainWindow& form = Create();
    EXPECT_EQ(form.windowTitle(), "Gryndle v0.83");
    // The stored keys are listed without the leading backslash of the path, so it is cut off for
    // the lookup.
    EXPECT_EQ(registry_.Keys.at(SettingsKeyPath.substr(1)).size(), 12u);
#ifdef _WIN32
    const std::string firstTrash = "c:\\trash_directory_not_set";
#else
    const std::string firstTrash = "/trash_directory_not_set";
#endif
    EXPECT_EQ(registry_.String(SettingsKeyPath, "TrashDirectory"), firstTrash);
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Width"), form.Width());
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Window State"), 0);
    // The closing delimiter is added only to the value in use: the label shows it, while the
    // stored text checked above has none.
    EXPECT_EQ(Child<QLabel>(form, "TrashLabel")->text().toStdString(),
              "Trash Directory: " + firstTrash + platform::PathDelim);
    EXPECT_EQ(Child<QLabel>(form, "LogFileLabel")->text(), "Log File: ");
    EXPECT_EQ(ListItems(), QStringList{"Trash directory not found"});
    EXPECT_FALSE(Child<QPushButton>(form, "DeleteButton")->isEnabled() ||
                 Child<QPushButton>(form, "TransferButton")->isEnabled() ||
                 Child<QPushButton>(form, "ArchiveButton")->isEnabled() ||
                 Child<QPushButton>(form, "ViewButton")->isEnabled());
    EXPECT_TRUE(form.RefreshTimer()->isActive());
    // Five minutes in milliseconds, the delay when none was stored.
    EXPECT_EQ(form.RefreshTimer()->interval(), 300000);
    EXPECT_EQ(Review().LastMessageCount, 0);
    EXPECT_TRUE(boxes_.Shown.empty());
}

TEST_F(MainWindowTest, ClampsTheRefreshDelayButKeepsTheStoredValue) {
    // Stored minutes against the timer's milliseconds. The delay is held between 1 and 60 minutes:
    // 0 and -3 give 60000, 7 gives 7 x 60000 = 420000, and 61 gives 3600000.
    const std::pair<std::int32_t, int> cases[] = {{0, 60000}, {-3, 60000}, {7, 420000}, {61, 3600000}};
    for (const auto& [stored, interval] : cases) {
        Settings = TSettings{};
        registry_.PutDWord(SettingsKeyPath, "DelayMinutes", stored);
        MainWindow& form = Create();
        EXPECT_EQ(form.RefreshTimer()->interval(), interval) << stored;
        EXPECT_EQ(registry_.DWord(SettingsKeyPath, "DelayMinutes"), stored);
        form.close();
    }
}

// A delimiter is added only where it is missing, so "r" with one does not get a second. An empty
// folder stays empty, since a lone delimiter would name the root. The log file is a file name and
// stays as stored, even with a delimiter at its end.
TEST_F(MainWindowTest, EndsTheFoldersWithADelimiterAndLeavesTheLogFile) {
    const std::string delimiter(1, platform::PathDelim);
    registry_.PutString(SettingsKeyPath, "TrashDirectory", "q");
    registry_.PutString(SettingsKeyPath, "RelayDirectory", "r" + delimiter);
    registry_.PutString(SettingsKeyPath, "ArchiveDirectory", "");
    registry_.PutString(SettingsKeyPath, "LogFile", "log" + delimiter);
    Create();
    EXPECT_EQ(Settings.TrashDirectory, "q" + delimiter);
    EXPECT_EQ(Settings.RelayDirectory, "r" + delimiter);
    EXPECT_EQ(Settings.ArchiveDirectory, "");
    EXPECT_EQ(Settings.LogFile, "log" + delimiter);
}

TEST_F(MainWindowTest, SharesTheLowerLeftAreaAsThePanesAreShown) {
    struct Case {
        bool header, message;
        bool whole;
    };
    // The header pane gets the whole area only when the message pane is hidden. In the last case
    // the header is hidden itself, yet its height is still half the area.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, true, false}}) {
        Settings = TSettings{};
        registry_.PutDWord(SettingsKeyPath, "ShowHeader", c.header);
        registry_.PutDWord(SettingsKeyPath, "ShowMessage", c.message);
        MainWindow& form = Create();
        form.resize(800, 700);
        // Lets the layout settle after the resize, before the heights are read.
        QCoreApplication::processEvents();
        int area = Child<QFrame>(form, "BottomLeftPanel")->height();
        EXPECT_EQ(Child<QFrame>(form, "HeaderRootPanel")->height(), c.whole ? area : area / 2)
            << c.header << c.message;
        // isVisibleTo asks whether the pane would show if the form did, so the answer does not
        // depend on the window's own state.
        EXPECT_EQ(Child<QFrame>(form, "HeaderRootPanel")->isVisibleTo(&form), c.header);
        EXPECT_EQ(Child<QFrame>(form, "MessageRootPanel")->isVisibleTo(&form), c.message);
        EXPECT_EQ(Child<QFrame>(form, "TopPanel")->height(), Child<QFrame>(form, "RootPanel")->height() / 2);
        form.close();
    }
}

TEST_F(MainWindowTest, RestoresAndSavesTheWindowPlacement) {
    registry_.PutDWord(PlacementKeyPath, "Width", 700);
    registry_.PutDWord(PlacementKeyPath, "Height", 520);
    registry_.PutDWord(PlacementKeyPath, "Window State", 2);
    MainWindow& form = Create();
    EXPECT_EQ(form.WindowState(), TWindowState::Maximized);
    form.close();
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Window State"), 2);
    // The window is closed while maximised, and the stored size has to remain the normal 700 x
    // 520. Saving the maximised size would lose what the window returns to when restored.
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Width"), 700);
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Height"), 520);
}

TEST_F(MainWindowTest, ShowsTheAboutBoxAsInformation) {
    Child<QAction>(Create(), "AboutAction")->trigger();
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Title, "Information");
    EXPECT_TRUE(boxes_.Shown[0].Text.startsWith("Gryndle v0.83"));
    EXPECT_EQ(boxes_.Shown[0].Text.count("\r\n"), 1);
    EXPECT_TRUE(boxes_.Shown[0].Text.contains("by the Gryndle developers"));
    EXPECT_TRUE(boxes_.Shown[0].Text.contains("under the MIT licence"));
}

TEST_F(MainWindowTest, AnErrorInAHandlerIsShownWithAFullStopAndTheProgramGoesOn) {
    Create();
    bool later = false;
    // The timers fire in order inside processEvents. Each exception has to be caught around its
    // own handler, or the timers after it would not run and later would stay false.
    QTimer::singleShot(0, [] { throw EInOutError(2); });
    QTimer::singleShot(0, [] { throw ERegistryException("Failed to set data for 'LogFile'"); });
    QTimer::singleShot(0, [&] { later = true; });
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes_.Shown.size(), 2u);
    EXPECT_EQ(boxes_.Shown[0].Title, "Gryndle");
    EXPECT_EQ(boxes_.Shown[0].Type, TMsgDlgType::Error);
    EXPECT_EQ(boxes_.Shown[0].Buttons, mbOK);
    EXPECT_EQ(boxes_.Shown[0].Text, "File not found.");
    // A quote sorts below the full stop: none is added.
    EXPECT_EQ(boxes_.Shown[1].Text, "Failed to set data for 'LogFile'");
    EXPECT_TRUE(later);
    // The last character decides. A full stop gets no second one, and a character that sorts above
    // it, such as the digit 3, gets one; the quote above sorts below it.
    EXPECT_EQ(ErrorBoxText("Ends with a dot."), "Ends with a dot.");
    EXPECT_EQ(ErrorBoxText("I/O error 183"), "I/O error 183.");
}

} // namespace
} // namespace gryndle
