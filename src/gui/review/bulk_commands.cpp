// Delete, Relay and Archive of several messages selected in the details view:
// one question that names their count, then each message in turn as the
// single command disposes of it, with a progress bar and Cancel for many.

#include "core/platform/errors.h"
#include "core/review/dispositions/bulk_dispositions.h"
#include "gui/main_window/main_window.h"
#include "gui/message_lists/message_details_model.h"
#include "gui/message_lists/message_details_view.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/review/quarantine_review.h"
#include "gui/review/review_additions.h"

#include <QProgressDialog>

#include <memory>

namespace gryndle {

namespace {

// More messages than this are disposed of behind a progress bar with Cancel.
constexpr std::size_t ProgressShownAbove = 36;

const char* Progressive(TDisposition disposition) {
    switch (disposition) {
    case TDisposition::Delete:
        return "Deleting";
    case TDisposition::Relay:
        return "Relaying";
    case TDisposition::Archive:
        return "Archiving";
    }
    return "";
}

// Marks a run as going on for as long as it lasts, however it ends.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

bool ReviewAdditions::DisposeOfSelected(TDisposition disposition, const std::string& targetDirectory) {
    // A command that arrives while a run goes on (behind its progress bar) is dropped.
    if (disposing_)
        return true;
    if (!options_.DetailsView)
        return false;
    const std::vector<int> rows = view_->SelectedRows();
    if (rows.size() < 2)
        return false;
    // The command acts on the messages its question counted, whatever a refresh behind it shows.
    std::vector<std::string> names;
    for (int row : rows) {
        std::optional<std::size_t> position = model_->PositionAt(row);
        if (position && *position < model_->NameCount())
            names.push_back(model_->NameAt(*position));
    }
    if (application_.MessageDlg(Local(BulkConfirmationQuestion(disposition, names.size())),
                                TMsgDlgType::Warning, mbYes | mbNo) != mrYes)
        return true;

    const RunningFlag running(disposing_);
    std::unique_ptr<QProgressDialog> progress;
    if (names.size() > ProgressShownAbove) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("%1 %2 messages...")
                                                         .arg(QLatin1String(Progressive(disposition)))
                                                         .arg(names.size()),
                                                     QStringLiteral("Cancel"), 0,
                                                     static_cast<int>(names.size()), &window_);
        progress->setObjectName("DispositionProgress");
        // Its own title: left to the platform, a window manager would show the program's file name.
        progress->setWindowTitle(application_.Title());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    const std::string activityLog = review_.ActivityLogFile;
    const TBulkPlaces places{Settings.TrashDirectory, targetDirectory, activityLog,
                             [] { return LogStamp(platform::Now(), platform::UserRegionalFormat()); }};
    TBulkOutcome outcome = DisposeOfMessages(names, disposition, places, [&](std::size_t done) {
        if (!progress)
            return true;
        progress->setValue(static_cast<int>(done));
        return !progress->wasCanceled();
    });
    progress.reset();

    const std::string counts = BulkOutcomeText(disposition, outcome.Done, names.size());
    if (!outcome.FailedName.empty()) {
        std::string text =
            ErrorBoxText(outcome.Error) + "\r\nStopped at " + outcome.FailedName + ": " + counts;
        if (outcome.LineLate)
            text += "\r\n" + outcome.FailedName + " was " + DispositionPastTense(disposition) +
                    ", but its activity line could not be written to " + activityLog +
                    "; it is kept and written at the next start.";
        application_.MessageDlg(Local(text), TMsgDlgType::Error, mbOK);
    } else if (outcome.Cancelled) {
        application_.MessageDlg(Local(counts), TMsgDlgType::Information, mbOK);
    }
    review_.RefreshQuarantine();
    return true;
}

} // namespace gryndle
