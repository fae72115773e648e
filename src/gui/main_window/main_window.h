#pragma once
// The main window: the list of quarantined messages, the display of the
// selected one, the command buttons, the status panel with the four paths and
// the blinking tray icon. Its widgets are its own; the review logic reaches
// them through the display calls and the commands it signals.

#include "core/settings/settings.h"
#include "core/settings/window_placement.h"
#include "gui/main_window/key_scanner.h"

#include <QMainWindow>
#include <QMargins>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace gryndle {

class Application;
class BlinkingTrayIcon;
class MessageListModel;
class MessageListView;
class PaneDivider;
class ShellNotifyIcon;

// The captions of the message on display that hold one line each.
enum class TMessageField { Subject, SmtpFrom, SmtpTo, From, To };

class MainWindow : public QMainWindow, public TPlacedWindow {
    Q_OBJECT

public:
    // shell is the notification area the icon uses; registry the store of the placement.
    MainWindow(Application& application, std::unique_ptr<ShellNotifyIcon> shell, TRegistryFactory registry);
    ~MainWindow() override;

    // Start-up, in the order the review runs it: the shortcuts, the settings
    // on the labels and panes, the stored placement, the window shown (or put
    // behind its icon), the panes sized.
    void EnableShortcuts();
    void ShowSettings();
    void RestorePlacement();
    void ShowAtStart();
    // A start that failed part way still leaves the window shown with its timer running.
    void FinishFailedStart();
    void LayOutPanes();
    bool Closed() const { return closed_; }

    // The refresh timer: the delay in minutes, started once the start-up is done.
    void SetRefreshDelay(std::int32_t minutes);
    void StartRefreshTimer();
    QTimer* RefreshTimer() const { return refreshTimer_; }
    BlinkingTrayIcon* TrayIcon() const { return trayIcon_; }

    // The display of a message.
    void ShowNoMessage();
    void ShowMessageCaption(const QString& caption);
    void SetMessageTip(const QString& tip);
    void ShowLogLine(const std::string& line);
    QLabel* FieldLabel(TMessageField field) const;
    QPlainTextEdit* HeaderPane() const { return headerMemo_; }
    QPlainTextEdit* BodyPane() const { return messageMemo_; }
    void SetMessageButtonsEnabled(bool enabled);
    void SetMoveButtonsEnabled(bool relay, bool archive);
    // The tooltips of Relay and Archive; empty takes them away.
    void SetMoveButtonTips(const QString& relay, const QString& archive);

    // The plain message list, and the panel where the View menu's list and Find bar go.
    MessageListView* MessageList() const { return messageListBox_; }
    MessageListModel* MessageListItems() const { return messageList_; }
    QVBoxLayout* ListPanelLayout() const;

    // With the details view on, the list and the display share the window
    // through a divider the user drags, and the captions stand beside the
    // buttons; off, the window is laid out as designed.
    void SetListRoom(bool on);
    bool ListRoom() const { return listRoom_; }
    // The list's height as the user dragged it; 0 for the default share.
    int ListHeight() const { return listHeight_; }
    void SetListHeight(int height);
    // The height the list panel needs for what it shows by default; asked at every layout.
    std::function<int()> ListRoomWanted;
    // Puts a menu in the menu bar before Help.
    void AddMenu(QMenu* menu);

    // The outer bounds (frame included) of the normal window and its state, for
    // the placement kept in the store.
    int Height() const override;
    int Width() const override;
    int Top() const override;
    int Left() const override;
    TWindowState WindowState() const override;
    void SetHeight(int value) override;
    void SetWidth(int value) override;
    void SetTop(int value) override;
    void SetLeft(int value) override;
    void SetWindowState(TWindowState state) override;

signals:
    // The timer, the Refresh button, F5, or a minimise behind the icon.
    void RefreshRequested();
    // A click or a keyboard move in the list; the focus moving there is none.
    void MessageChosen();
    void DeleteRequested();
    void RelayRequested();
    void ArchiveRequested();
    void ViewRequested();
    void PreferencesRequested();
    void DeleteLogFileRequested();
    void AboutRequested();
    // The user let go of the divider between the list and the display.
    void ListHeightDragged();
    // The window closes: nothing of the review is needed any more.
    void Closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void BuildLayout();
    void BuildMenus();
    void BuildTrayIcon(std::unique_ptr<ShellNotifyIcon> shell);
    void RestoreFromTray();
    void RefreshOnMinimize();
    void RootPanelResize();
    void BottomLeftPanelResize();
    void DragList(int dy);
    int ListHeightLimit() const;
    void FinishClose();
    QMargins FrameMargins() const;
    QRect WorkArea() const;
    QRect NormalBounds() const;
    void SetNormalBounds(const QRect& bounds);
    void ApplyNormalBounds();
    void NoteNormalBounds();
    bool IsNormalState() const;
    void PlaceAtCreation();
    void FollowFrame();
    void WatchFrame();
    void FrameWatchTick();

    Application& application_;
    TRegistryFactory registry_;
    MainKeyScanner mainKeys_;
    MessageListModel* messageList_ = nullptr;
    bool placementRestored_ = false;
    bool closed_ = false;
    bool listRoom_ = false;
    int listHeight_ = 0;
    // The outer bounds of the normal window, and the frame its inside was last set for.
    QRect normalBounds_;
    QMargins appliedMargins_;
    // For a while after the window is shown or un-maximised, its frame is followed.
    QTimer frameWatch_;
    int frameChecks_ = 0;
    bool frameSettled_ = false;
    // The frame and work area that the size limits were last computed for.
    QMargins limitsMargins_;
    QRect limitsArea_;

    // The widgets, by the names of the layout (their object names).
    QFrame* rootPanel_ = nullptr;
    QFrame* topPanel_ = nullptr;
    PaneDivider* listDivider_ = nullptr;
    QFrame* messageLabelsPanel_ = nullptr;
    QLabel* currentMessageLabel_ = nullptr;
    QLabel* logFileEntryLabel_ = nullptr;
    QLabel* logFileEntryLabel2_ = nullptr;
    QLabel* subjectLabel_ = nullptr;
    QLabel* smtpFromLabel_ = nullptr;
    QLabel* smtpToLabel_ = nullptr;
    QLabel* fromLabel_ = nullptr;
    QLabel* toLabel_ = nullptr;
    QFrame* messageListBoxPanel_ = nullptr;
    MessageListView* messageListBox_ = nullptr;
    QFrame* bottomPanel_ = nullptr;
    QFrame* buttonRootPanel_ = nullptr;
    QFrame* buttonPanel_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* transferButton_ = nullptr;
    QPushButton* archiveButton_ = nullptr;
    QPushButton* viewButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QFrame* bottomLeftPanel_ = nullptr;
    QFrame* headerRootPanel_ = nullptr;
    QFrame* headerLabelPanel_ = nullptr;
    QLabel* headerLabel_ = nullptr;
    QFrame* headerMemoPanel_ = nullptr;
    QPlainTextEdit* headerMemo_ = nullptr;
    QFrame* messageRootPanel_ = nullptr;
    QFrame* messageLabelPanel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QFrame* messageMemoPanel_ = nullptr;
    QPlainTextEdit* messageMemo_ = nullptr;
    QFrame* statusPanel_ = nullptr;
    QLabel* trashLabel_ = nullptr;
    QLabel* relayLabel_ = nullptr;
    QLabel* archiveLabel_ = nullptr;
    QLabel* logFileLabel_ = nullptr;
    QAction* refreshShortcut_ = nullptr;
    QAction* fileCloseAction_ = nullptr;
    QAction* preferencesAction_ = nullptr;
    QAction* deleteLogFileAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* trayCloseAction_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    BlinkingTrayIcon* trayIcon_ = nullptr;
};

// The caption of the main window.
inline const char* const MainCaption = "Gryndle v0.83";

} // namespace gryndle
