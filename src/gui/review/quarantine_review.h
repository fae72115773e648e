#pragma once
// The review of the quarantine in the main window: the start-up, the refresh
// cycle, the display of the selected message and the commands on it (Delete,
// Relay, Archive, View, the preferences, Delete Log File, About).

#include "core/review/dispositions/dispositions.h"
#include "core/review/log/log_index.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/settings/settings.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace gryndle {

class Application;
class MainWindow;
class ReviewAdditions;

class QuarantineReview : public QObject {
    Q_OBJECT

public:
    // registry is the settings store.
    QuarantineReview(MainWindow& window, Application& application, TRegistryFactory registry);
    ~QuarantineReview() override;

    // Runs once after construction: settings, placement, the first refresh. A
    // failure is shown and leaves the window shown with its timer running.
    void Start();

    void RefreshQuarantine();
    void FillMessageList();
    void ShowSelectedMessage();
    void DeleteMessage();
    void RelayMessage();
    void ArchiveMessage();
    void ViewMessage();

    // Where logged dispositions are written: beside the program.
    std::string ActivityLogFile = ActivityLogPath();

    // The review's state, read by the dispositions and the viewer.
    std::string CurrentMessage;
    std::string AntiRelayLine;
    std::int32_t LastMessageCount = 0;
    TMessageNames MessageNames;
    TLogIndex LogIndex;
    TQuarantineListing QuarantineListing;

private:
    void StartUp();
    void ApplyLoadedSettings();
    void ShowNoSelection();
    void EditPreferences();
    void DeleteLogFile();
    void ShowAbout();
    void Forget();
    bool Confirm(TDisposition disposition, const std::string& subject);
    platform::TActivityRecord OpenActivityLog(std::optional<TActivityLog>& log, TDisposition disposition,
                                              const std::string& antiRelayLine);
    void MoveCurrentMessage(TDisposition disposition, bool ask, const std::string& targetDirectory);
    void RecoverInterruptedMoves();

    MainWindow& window_;
    Application& application_;
    TRegistryFactory registry_;
    // The View menu's additions; all off, they change nothing.
    ReviewAdditions* additions_ = nullptr;
};

// The one item of the message list while the quarantine folder cannot be used.
extern const char* const TrashNotFoundNotice;

// Where a start's shortcut (the log index, the quarantine listing) is kept
// between runs: the file of that name in the user's state folder; empty when
// there is none.
std::string KeptFile(const char* name);

} // namespace gryndle
