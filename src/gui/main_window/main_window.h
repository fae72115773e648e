#pragma once
// The main window: the list of quarantined messages, the display of the
// selected one, the command buttons and the status panel with the four paths.

#include "core/review/dispositions.h"
#include "core/review/log_index.h"
#include "core/review/quarantine_scan.h"
#include "core/settings/settings.h"
#include "core/settings/window_placement.h"
#include "gui/main_window/message_list_view.h"
#include "gui/review/key_scanner.h"

#include <QMainWindow>
#include <QMargins>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QAction;

namespace gryndle {

class MessageListModel;
class ReviewAdditions;
class ShellNotifyIcon;
class BlinkingTrayIcon;
class Application;

class MainWindow : public QMainWindow, public PlacedWindow {
    Q_OBJECT

public:
    // shell is the notification area the icon uses; registry the settings store.
    MainWindow(Application& application, std::unique_ptr<ShellNotifyIcon> shell, RegistryFactory registry);
    ~MainWindow() override;

    // Runs once after construction: settings, placement, the first refresh. A
    // failure is shown and leaves the window shown with its timer running.
    void Start();

    void RefreshQuarantine();
    void FillMessageList();
    void ShowSelectedMessage();
    void CloseButtonClick();
    void ShowAbout();
    void RootPanelResize();
    void BottomLeftPanelResize();
    void RestoreFromTray();
    void RefreshOnMinimize();
    void DeleteButtonClick();
    void TransferButtonClick();
    void ArchiveButtonClick();
    void DeleteLogFile();
    void ViewButtonClick();
    void OpenPreferences();

    // Where logged dispositions are written: beside the program.
    std::string ActivityLogFile = ActivityLogPath();

    // The window's state, read by the dispositions and the viewer.
    std::string CurrentMessage;
    std::string AntiRelayLine;
    std::int32_t LastMessageCount = 0;
    MainKeyScanner MainKeys;

    TMessageNames MessageNames;
    TLogIndex LogIndex;
    TQuarantineListing QuarantineListing;

    // Controls, by the names of the layout.
    QFrame* RootPanel = nullptr;
    QFrame* TopPanel = nullptr;
    QFrame* MessageLabelsPanel = nullptr;
    QLabel* CurrentMessageLabel = nullptr;
    QLabel* LogFileEntryLabel = nullptr;
    QLabel* LogFileEntryLabel2 = nullptr;
    QLabel* SubjectLabel = nullptr;
    QLabel* SMTPFromLabel = nullptr;
    QLabel* SMTPToLabel = nullptr;
    QLabel* FromLabel = nullptr;
    QLabel* ToLabel = nullptr;
    QFrame* MessageListBoxPanel = nullptr;
    MessageListView* MessageListBox = nullptr;
    QFrame* BottomPanel = nullptr;
    QFrame* ButtonRootPanel = nullptr;
    QFrame* ButtonPanel = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* TransferButton = nullptr;
    QPushButton* ArchiveButton = nullptr;
    QPushButton* ViewButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QFrame* BottomLeftPanel = nullptr;
    QFrame* HeaderRootPanel = nullptr;
    QFrame* HeaderLabelPanel = nullptr;
    QLabel* HeaderLabel = nullptr;
    QFrame* HeaderMemoPanel = nullptr;
    QPlainTextEdit* HeaderMemo = nullptr;
    QFrame* MessageRootPanel = nullptr;
    QFrame* MessageLabelPanel = nullptr;
    QLabel* MessageLabel = nullptr;
    QFrame* MessageMemoPanel = nullptr;
    QPlainTextEdit* MessageMemo = nullptr;
    QFrame* StatusPanel = nullptr;
    QLabel* TrashLabel = nullptr;
    QLabel* RelayLabel = nullptr;
    QLabel* ArchiveLabel = nullptr;
    QLabel* LogFileLabel = nullptr;
    QAction* RefreshShortcut = nullptr;
    QAction* FileCloseAction = nullptr;
    QAction* PreferencesAction = nullptr;
    QAction* DeleteLogFileAction = nullptr;
    QAction* AboutAction = nullptr;
    QMenu* TrayMenu = nullptr;
    QAction* RestoreAction = nullptr;
    QAction* TrayCloseAction = nullptr;
    QTimer* RefreshTimer = nullptr;
    BlinkingTrayIcon* TrayIcon = nullptr;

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
    void StartUp();
    void ApplyLoadedSettings();
    void FinishFailedStart();
    void ShowAtStart();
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
    void SetMessageButtonsEnabled(bool enabled);
    void ShowStatusLabels();
    void ShowPanes();
    void ShowNoSelection();
    void LayOutLogLine(const std::string& line);
    bool Confirm(TDisposition disposition, const std::string& subject);
    platform::TActivityRecord OpenActivityLog(std::optional<TActivityLog>& log, TDisposition disposition,
                                              const std::string& antiRelayLine);
    void MoveCurrentMessage(TDisposition disposition, bool ask, const std::string& targetDirectory);
    void RecoverInterruptedMoves();

    Application& application_;
    RegistryFactory registry_;
    MessageListModel* messageList_ = nullptr;
    // The View menu's additions; all off, they change nothing.
    ReviewAdditions* additions_ = nullptr;
    bool placementRestored_ = false;
    bool closed_ = false;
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
};

// The one item of the message list while the quarantine folder cannot be used.
extern const char* const TrashNotFoundNotice;

// The caption of the main window.
inline const char* const MainCaption = "Gryndle v0.83";

} // namespace gryndle
