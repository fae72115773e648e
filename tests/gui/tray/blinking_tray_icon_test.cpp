/*
 * Checks how the tray icon follows the main window by what it sends to the notification area. Each
 * test acts on the icon or on TheApplication, and a recording shell puts the resulting calls into
 * a log that the test compares. Timer ticks and mouse messages go straight into IconWndProc or
 * through the shell's Click, so no test waits for real time. TheApplication outlives each test, so
 * the window and the icon's hooks have to be taken off it again.
 */
#include "core/platform/errors.h"
#include "gui/platform/application.h"
#include "gui/tray/blinking_tray_icon.h"
#include "testkit/gui/message_boxes.h"
#include "testkit/gui/recording_shell.h"

#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace gryndle {
namespace {

using testkit::RecordingShell;

// A main window and an icon component on a recording notification area.
class AnimIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.show();
        TheApplication->SetMainWindowWidget(&window_);
        auto shell = std::make_unique<RecordingShell>(log_);
        // The pointer is taken before the move, which leaves the local unique_ptr empty. It is
        // good only as long as icon_ lives, since ownership passes to the icon.
        shell_ = shell.get();
        icon_ = std::make_unique<BlinkingTrayIcon>(nullptr, *TheApplication, std::move(shell));
        icon_->SetIcon(QIcon(QStringLiteral(":/tray/gryndle.xpm")));
        icon_->SetAlternateIcon(QIcon(QStringLiteral(":/tray/gryndle-alternate.xpm")));
    }
    void TearDown() override {
        // The icon goes first, while its window is still registered. If a test has already reset
        // it, this does nothing. Clearing the main window then keeps TheApplication from pointing
        // at the destroyed window_.
        icon_.reset();
        TheApplication->SetMainWindowWidget(nullptr);
    }

    std::vector<unsigned> Messages() const {
        std::vector<unsigned> messages;
        for (const auto& call : log_.Calls)
            messages.push_back(call.Message);
        return messages;
    }

    QWidget window_;
    // Declared before icon_ and so destroyed after it: the icon's shell records into this log.
    RecordingShell::Log log_;
    RecordingShell* shell_ = nullptr;
    std::unique_ptr<BlinkingTrayIcon> icon_;
};

TEST_F(AnimIconTest, CutsTheTipTo63CharactersAndSendsOnlyChanges) {
    icon_->SetActive(true);
    log_.Calls.clear();
    const std::string hint(70, 'h');
    icon_->SetHint(hint);
    EXPECT_EQ(icon_->Hint(), hint);
    ASSERT_EQ(log_.Calls.size(), 1u);
    EXPECT_EQ(log_.Calls[0].Message, NIM_MODIFY);
    EXPECT_EQ(log_.Calls[0].Tip, std::string(63, 'h'));
    EXPECT_TRUE(log_.Calls[0].Flags & NIF_TIP);

    // An equal hint makes no call, so the count stays at 1. An empty one does go out, but without
    // NIF_TIP.
    icon_->SetHint(hint);
    EXPECT_EQ(log_.Calls.size(), 1u);
    icon_->SetHint("");
    EXPECT_FALSE(log_.Calls.back().Flags & NIF_TIP);
}

TEST_F(AnimIconTest, BlinksOneFramePerTickAndStopsOnTheNormalPicture) {
    icon_->SetActive(true);
    // The log keeps pictures as pointers, so frames are told apart by the address of the icon's
    // own two pictures.
    const QIcon* normal = &icon_->Icon();
    const QIcon* alternate = &icon_->AlternateIcon();
    icon_->IconWndProc(WM_TIMER, BlinkingTrayIcon::TimerId, 0);
    EXPECT_FALSE(icon_->ShowingAlternate()) << "a tick while not animated changes nothing";

    icon_->SetAnimated(true);
    std::vector<const QIcon*> shown;
    for (int tick = 0; tick < 3; ++tick) {
        icon_->IconWndProc(WM_TIMER, BlinkingTrayIcon::TimerId, 0);
        shown.push_back(log_.Calls.back().Picture);
    }
    EXPECT_EQ(shown, (std::vector<const QIcon*>{alternate, normal, alternate}));

    // Three ticks end on the alternate picture, so stopping has to send the normal one. After an
    // even number the normal one would already be showing and this would prove less.
    icon_->SetAnimated(false);
    EXPECT_EQ(log_.Calls.back().Message, NIM_MODIFY);
    EXPECT_EQ(log_.Calls.back().Picture, normal);
    // Blinking starts over with the alternate picture on its first tick.
    icon_->SetAnimated(true);
    icon_->IconWndProc(WM_TIMER, BlinkingTrayIcon::TimerId, 0);
    EXPECT_EQ(log_.Calls.back().Picture, alternate);
}

TEST_F(AnimIconTest, IgnoresOtherTimersAndMouseMessages) {
    icon_->SetActive(true);
    icon_->SetAnimated(true);
    int events = 0;
    icon_->OnClick = [&](QObject*) { ++events; };
    icon_->OnDblClick = [&](QObject*) { ++events; };
    icon_->OnRightClick = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++events; };
    log_.Calls.clear();
    icon_->IconWndProc(WM_TIMER, 148, 0);
    for (unsigned mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN})
        icon_->IconWndProc(BlinkingTrayIcon::CallbackMessage, 0, mouse);
    EXPECT_TRUE(log_.Calls.empty());
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(icon_->ShowingAlternate());

    // One release and one double click make 2. This also shows that the handlers are connected, so
    // the zero above means the messages were ignored.
    shell_->Click(WM_LBUTTONUP);
    shell_->Click(WM_LBUTTONDBLCLK);
    EXPECT_EQ(events, 2);
}

TEST_F(AnimIconTest, RightClickOnAShownWindowFiresTheEventWithoutTheMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("&Restore"));
    icon_->SetPopupMenu(&menu);
    icon_->SetActive(true);
    bool fired = false;
    icon_->OnRightClick = [&](QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        fired = sender == icon_.get() && button == Qt::RightButton;
    };
    shell_->Click(WM_RBUTTONUP);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(AnimIconTest, MinimisingHidesTheWindowBehindTheIconAndRestoringBringsItBack) {
    icon_->SetActive(true);
    icon_->SetHint("Gryndle");
    int minimized = 0, restored = 0;
    // These events carry TheApplication as sender, unlike the clicks, which carry the icon. A
    // wrong sender adds 0 and fails the count.
    icon_->OnMinimize = [&](QObject* sender) { minimized += sender == TheApplication ? 1 : 0; };
    icon_->OnRestore = [&](QObject* sender) { restored += sender == TheApplication ? 1 : 0; };
    log_.Calls.clear();

    TheApplication->Minimize();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_FALSE(icon_->AddPending());
    ASSERT_EQ(Messages(), (std::vector<unsigned>{NIM_ADD}));
    EXPECT_EQ(log_.Calls[0].Tip, "Gryndle");
    EXPECT_EQ(minimized, 1);

    TheApplication->Restore();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(Messages(), (std::vector<unsigned>{NIM_ADD, NIM_DELETE}));
    EXPECT_TRUE(icon_->AddPending());
    EXPECT_EQ(restored, 1);
}

TEST_F(AnimIconTest, WithoutANotificationAreaTheWindowOnlyMinimises) {
    // Reset before the new icon is built. With a plain assignment the old icon would be destroyed
    // last, after the new one had hooked into TheApplication, and its destructor empties those
    // hooks.
    icon_.reset();
    log_.Supported = false;
    icon_ =
        std::make_unique<BlinkingTrayIcon>(nullptr, *TheApplication, std::make_unique<RecordingShell>(log_));
    icon_->SetActive(true);
    TheApplication->Minimize();
    // Qt still counts a minimised window as visible, so both checks hold at once: minimised, but
    // not hidden.
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(window_.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(log_.Calls.empty());
    TheApplication->Restore();
}

TEST_F(AnimIconTest, ARefusedAddIsReportedAndLeavesTheWindowReachable) {
    testkit::MessageBoxes boxes;
    icon_->SetActive(true);
    // Set only now, so that the refusal meets the add that Minimize asks for. The window stays
    // visible because there is no icon to bring it back, and the add stays pending.
    log_.RefuseAdd = true;
    TheApplication->Minimize();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, "Cannot create shell notification icon.");
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(icon_->AddPending());
    TheApplication->Restore();
}

TEST_F(AnimIconTest, ASeparateIconStaysWhileTheWindowIsShown) {
    icon_->SetActive(true);
    // A separate icon is added at once, with the window shown, and survives Restore. Turning the
    // setting off while the window is shown deletes it.
    icon_->SetSeparateIcon(true);
    EXPECT_FALSE(icon_->AddPending());
    TheApplication->Minimize();
    TheApplication->Restore();
    EXPECT_FALSE(icon_->AddPending());
    icon_->SetSeparateIcon(false);
    EXPECT_TRUE(icon_->AddPending());
    EXPECT_EQ(Messages().back(), NIM_DELETE);
}

TEST_F(AnimIconTest, LeavesTheApplicationsHooksWhenDestroyed) {
    // The hooks are there from construction, before SetActive. Left behind, they would call into a
    // destroyed icon.
    EXPECT_TRUE(static_cast<bool>(TheApplication->OnMinimize));
    icon_.reset();
    EXPECT_FALSE(static_cast<bool>(TheApplication->OnMinimize));
    EXPECT_FALSE(static_cast<bool>(TheApplication->OnRestore));
}

} // namespace
} // namespace gryndle
