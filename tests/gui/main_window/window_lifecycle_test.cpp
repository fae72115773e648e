// The main window's life as the program lives it: errors while it waits behind
// its icon, a start that fails, a start behind the icon, a close from the icon's
// menu; and the texts it shows as they are, never as markup.

#include "core/platform/errors.h"
#include "core/platform/registry/registry_file.h"
#include "testkit/gui/main_window_fixture.h"
#include "testkit/gui/modal.h"

#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::MainWindowTest;
using testkit::PlacementKeyPath;
using testkit::SettingsKeyPath;

const std::string Spam = "Subject: offer\r\nX-ANTIRELAY: refused\r\n\r\nbody\r\n";

// Clicks the default button of the message box that is open, once it is.
void AnswerTheBoxWhenOpen(QString& text, std::function<void()> afterwards) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &text, afterwards = std::move(afterwards)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        text = box->text();
        box->defaultButton()->click();
        afterwards();
    });
    poll->start(10);
}

// The program's message loop, as the entry runs it; 1 if it is still running after ten seconds.
int RunTheProgram() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    return TheApplication->Run();
}

TEST_F(MainWindowTest, AnErrorBoxWhileTheWindowWaitsBehindItsIconLeavesTheProgramRunning) {
    MainWindow& form = Create();
    TheApplication->Minimize();
    ASSERT_FALSE(form.isVisible());
    ASSERT_TRUE(shellLog_.Present);
    Application::SetMessageBoxAnswerer(nullptr); // a real box
    QString shown;
    bool ranAfterTheBox = false;
    QTimer::singleShot(0, [] { throw EInOutError(2); });
    AnswerTheBoxWhenOpen(shown, [&] {
        QTimer::singleShot(50, [&] {
            ranAfterTheBox = true;
            form.close();
        });
    });
    EXPECT_EQ(RunTheProgram(), 0);
    EXPECT_EQ(shown, "File not found.");
    EXPECT_TRUE(ranAfterTheBox) << "the box closing ended the program";
}

TEST_F(MainWindowTest, TheProgramEndsWhenItsWindowClosesEvenIfSavingThePlacementFails) {
    MainWindow& form = Create();
    registry_.RefusedWrites.insert("Window State");
    QTimer::singleShot(0, &form, &QWidget::close);
    EXPECT_EQ(RunTheProgram(), 0);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "Failed to set data for 'Window State'");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, AWindowClosedBeforeTheMessageLoopRunsEndsTheProgram) {
    // Closed while the start-up draws it (the close box clicked at once), or
    // while the first refresh's error box is open (the icon menu's Close).
    const std::function<void(MainWindow&)> closings[] = {
        [](MainWindow& form) { QTimer::singleShot(0, &form, &QWidget::close); },
        [this](MainWindow& form) {
            Application::SetMessageBoxAnswerer([&form](const TMessageBoxRequest&) {
                Child<QAction>(form, "TrayCloseAction")->trigger();
                return mrOk;
            });
            testkit::WriteFile(InQuarantine("A.MSG"), Spam);
            testkit::MakeFolder(InQuarantine("A.RCP")); // an envelope that cannot be read
        },
    };
    for (const auto& closing : closings) {
        Settings = TSettings{};
        UseFolders();
        MainWindow& form = Construct();
        closing(form);
        Review().Start();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(RunTheProgram(), 0) << "the program went on without its window";
        EXPECT_FALSE(form.RefreshTimer()->isActive());
    }
}

#ifndef _WIN32 // Windows keeps the settings in its registry, not in a file
TEST_F(MainWindowTest, ADamagedSettingsFileLeavesTheWindowShownWithItsTimerAndTheFileUntouched) {
    const std::string fileName = dir_ / "Gryndle.reg";
    const std::string damaged = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvath\\Gryndle\\0.1\r\n";
    testkit::WriteFile(fileName, damaged);
    MainWindow& form =
        Create([fileName] { return std::make_unique<platform::TFileRegistryStore>(fileName); });
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Title, "Gryndle");
    EXPECT_EQ(boxes_.Shown[0].Text.toStdString(), "Settings file " + fileName + " is damaged at line 3.");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.RefreshTimer()->isActive());
    EXPECT_EQ(form.RefreshTimer()->interval(), 300000);
    EXPECT_EQ(form.windowTitle(), "Gryndle v0.83");
    form.close();
    EXPECT_EQ(boxes_.Shown.size(), 1u) << "nothing more to report at close";
    EXPECT_EQ(testkit::ReadFile(fileName), damaged);
}
#endif

TEST_F(MainWindowTest, AFailedStartShowsTheValuesReadSoFarAndWritesNoPlacement) {
    struct Case {
        const char* what;
        std::function<void(testkit::MemoryRegistry&)> arrange;
        const char* error;
    };
    const Case cases[] = {
        {"a text where the delay belongs",
         [](testkit::MemoryRegistry& registry) { registry.PutString(SettingsKeyPath, "DelayMinutes", "1"); },
         "Invalid data type for 'DelayMinutes'"},
        {"a store that cannot be created",
         [](testkit::MemoryRegistry& registry) {
             registry.RefuseOpen = true;
             registry.RefuseCreate = true;
         },
         "Failed to create key \\Software\\Corvath\\Gryndle\\0.1."},
        {"a stored width of the wrong type",
         [](testkit::MemoryRegistry& registry) { registry.PutString(PlacementKeyPath, "Width", "1"); },
         "Invalid data type for 'Width'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings = TSettings{};
        registry_ = testkit::MemoryRegistry{};
        UseFolders();
        registry_.PutDWord(SettingsKeyPath, "ConfirmRelay", 0);
        registry_.PutDWord(PlacementKeyPath, "Left", 7);
        c.arrange(registry_);
        boxes_.Shown.clear();
        MainWindow& form = Create();
        ASSERT_EQ(boxes_.Shown.size(), 1u);
        EXPECT_EQ(boxes_.Shown[0].Text.toStdString(), c.error);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.RefreshTimer()->isActive());
        EXPECT_GE(form.RefreshTimer()->interval(), 60000);
        if (!registry_.RefuseOpen) {
            EXPECT_EQ(Settings.TrashDirectory, Quarantine() + platform::PathDelim)
                << "read before the failure";
            EXPECT_EQ(Child<QLabel>(form, "TrashLabel")->text().toStdString(),
                      "Trash Directory: " + Settings.TrashDirectory);
        }
        registry_.Writes.clear();
        form.close();
        EXPECT_TRUE(registry_.Writes.empty()) << "a placement never read is not written";
        EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Left"), 7);
    }
}

TEST_F(MainWindowTest, StartsBehindItsIconWhenStoredMinimisedWithOneRefresh) {
    UseFolders();
    AddMessage("A.MSG", Spam);
    registry_.PutDWord(SettingsKeyPath, "PopOnSpam", 0);
    registry_.PutDWord(PlacementKeyPath, "Window State", 1);
    MainWindow& form = Construct();
    QSignalSpy listings(Child<QListView>(form, "MessageListBox")->model(), &QAbstractItemModel::modelReset);
    Review().Start();
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(shellLog_.Present) << "the icon stands for the window";
    EXPECT_TRUE(TheApplication->IsMinimized());
    EXPECT_EQ(listings.count(), 2) << "one refresh: the list emptied and filled once";
    EXPECT_TRUE(form.TrayIcon()->Animated()) << "the first cycle's signal stands";
    EXPECT_EQ(Review().CurrentMessage, "A.MSG");

    // Closed from the icon's menu, it never shows and stays stored minimised.
    QSignalSpy visibility(form.windowHandle(), &QWindow::visibleChanged);
    Child<QAction>(form, "TrayCloseAction")->trigger();
    EXPECT_EQ(visibility.count(), 0) << "shown for a moment";
    EXPECT_EQ(registry_.DWord(PlacementKeyPath, "Window State"), 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, WithoutANotificationAreaAStoredMinimisedWindowStartsMinimisedAndShown) {
    shellLog_.Supported = false;
    registry_.PutDWord(PlacementKeyPath, "Window State", 1);
    MainWindow& form = Create();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
}

// A name that reads as markup. Windows allows no < or > in a name; an entity
// shows as its character in rich text.
#ifdef _WIN32
const std::string MarkupName = "&lt;b&gt;PAYROLL x.MSG";
#else
const std::string MarkupName = "b>PAYROLL<b x.MSG";
#endif

TEST_F(MainWindowTest, CaptionsAreThePlainTexts) {
    MainWindow& form = Create();
    EXPECT_EQ(form.windowTitle(), "Gryndle v0.83");
    // Qt appends a set display name to every caption ("Warning — Gryndle").
    EXPECT_NE(QGuiApplication::applicationDisplayName(), TheApplication->Title());

    // A name read as markup would show bold; the real box shows it as it is.
    UseFolders();
    form.close();
    Settings = TSettings{};
    registry_.PutDWord(SettingsKeyPath, "ConfirmDelete", 1);
    AddMessage(MarkupName, Spam);
    Create();
    ASSERT_EQ(Review().CurrentMessage, MarkupName);
    Application::SetMessageBoxAnswerer(nullptr);
    Qt::TextFormat format = Qt::RichText;
    QString title;
    QString text;
    testkit::WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        format = box->findChild<QLabel*>("qt_msgbox_label")->textFormat();
        text = box->text();
        box->escapeButton()->click(); // No
    });
    Review().DeleteMessage();
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(text, QString::fromStdString("You are about to delete <" + MarkupName + ">\r\nAre you sure?"));
    EXPECT_TRUE(testkit::Exists(InQuarantine(MarkupName)));
}

} // namespace
} // namespace gryndle
