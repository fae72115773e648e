// The review's start-up and the window's commands that are not dispositions:
// View, the preferences and About.

#include "gui/review/quarantine_review.h"

#include "core/platform/places.h"
#include "core/support/pathutils.h"
#include "gui/dialogs/file_viewer.h"
#include "gui/dialogs/preferences_dialog.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/review/review_additions.h"

namespace gryndle {

QuarantineReview::QuarantineReview(MainWindow& window, Application& application, TRegistryFactory registry)
    : QObject(&window), window_(window), application_(application), registry_(std::move(registry)) {
    additions_ = new ReviewAdditions(window_, *this, application_, registry_);
    connect(&window_, &MainWindow::RefreshRequested, this, &QuarantineReview::RefreshQuarantine);
    connect(&window_, &MainWindow::MessageChosen, this, &QuarantineReview::ShowSelectedMessage);
    connect(&window_, &MainWindow::DeleteRequested, this, &QuarantineReview::DeleteMessage);
    connect(&window_, &MainWindow::RelayRequested, this, &QuarantineReview::RelayMessage);
    connect(&window_, &MainWindow::ArchiveRequested, this, &QuarantineReview::ArchiveMessage);
    connect(&window_, &MainWindow::ViewRequested, this, &QuarantineReview::ViewMessage);
    connect(&window_, &MainWindow::PreferencesRequested, this, &QuarantineReview::EditPreferences);
    connect(&window_, &MainWindow::DeleteLogFileRequested, this, &QuarantineReview::DeleteLogFile);
    connect(&window_, &MainWindow::AboutRequested, this, &QuarantineReview::ShowAbout);
    connect(&window_, &MainWindow::Closing, this, &QuarantineReview::Forget);
    LogIndex.KeepIn(KeptFile("log-index"));
    QuarantineListing.KeepIn(KeptFile("quarantine-listing"));
}

std::string KeptFile(const char* name) {
    // Beside the move journals: the next start reads only what changed since.
    const std::string state = platform::StateFolder(true);
    return state.empty() ? std::string() : state + platform::PathDelim + name;
}

QuarantineReview::~QuarantineReview() = default;

void QuarantineReview::Start() {
    try {
        StartUp();
    } catch (const std::exception& error) {
        // As a failed creation of a window does: the window stays, shown, with the
        // settings read so far; its timer runs, so later cycles still come.
        if (!window_.RefreshTimer()->isActive() && !window_.Closed()) {
            ApplyLoadedSettings();
            window_.FinishFailedStart();
        }
        application_.ShowException(error);
    }
}

void QuarantineReview::StartUp() {
    window_.EnableShortcuts();
    Forget();
    AssignInitialSettings(Settings);
    CurrentMessage.clear();
    LoadSettings(Settings, registry_);
    additions_->LoadOptions();
    ApplyLoadedSettings();
    // Moves that an earlier run was cut off in are finished or undone before anything is listed.
    RecoverInterruptedMoves();
    window_.RestorePlacement();
    window_.ShowAtStart();
    LastMessageCount = 0;
    window_.LayOutPanes();
    application_.ProcessMessages();
    // Closed while it was drawn: no refresh runs after the close.
    if (window_.Closed())
        return;
    window_.StartRefreshTimer();
    RefreshQuarantine();
}

// The loaded settings put to work: the delay clamped, the folders ending with a
// delimiter, the status labels, the panes. Running it twice changes nothing.
void QuarantineReview::ApplyLoadedSettings() {
    Settings.DelayMinutes = ClampDelayMinutes(Settings.DelayMinutes);
    window_.SetRefreshDelay(Settings.DelayMinutes);
    Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
    Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
    Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
    window_.ShowSettings();
    window_.SetMessageButtonsEnabled(false);
}

// The index and the names are the largest things the review holds: a closed window keeps neither.
void QuarantineReview::Forget() {
    ClearLogIndex(LogIndex);
    ClearMessageNames(MessageNames);
}

void QuarantineReview::ViewMessage() {
    ViewFile(Settings.TrashDirectory + CurrentMessage);
}

void QuarantineReview::EditPreferences() {
    if (gryndle::EditPreferences(Settings)) {
        Settings.TrashDirectory = WithTrailingBackslash(Settings.TrashDirectory);
        Settings.RelayDirectory = WithTrailingBackslash(Settings.RelayDirectory);
        Settings.ArchiveDirectory = WithTrailingBackslash(Settings.ArchiveDirectory);
        SaveSettings(Settings, registry_);
        window_.SetRefreshDelay(Settings.DelayMinutes);
        window_.ShowSettings();
    }
    RefreshQuarantine();
    window_.LayOutPanes();
}

void QuarantineReview::ShowAbout() {
    application_.MessageDlg(
        QString::fromLatin1(MainCaption) +
            QStringLiteral(" \u2014 quarantine review for mail servers, by the Gryndle developers. "
                           "Activity log: ") +
            Local(ActivityLogFile) +
            QStringLiteral(
                "\r\nFree software under the MIT licence, provided as is, without warranty of any kind."),
        TMsgDlgType::Information, mbOK);
}

} // namespace gryndle
