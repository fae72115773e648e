/*
 * Carries one disposition through a list of messages and reports how far it got. DisposeOfMessages
 * owns an activity log that starts unopened; DisposeOf opens it at the first message that has a
 * line to record, and later messages reuse it until the run returns. Exceptions from a message end
 * up in the outcome instead of reaching the caller. The text functions below word the question
 * before a run and the result after it.
 */
#include "core/review/dispositions/bulk_dispositions.h"

#include "core/platform/errors.h"
#include "core/review/message/message_pair.h"

#include <optional>

namespace gryndle {

namespace {

// The log is opened, and then held for the rest of the run, before the first
// message with a line to write is touched.
void DisposeOf(const std::string& name, TDisposition disposition, const TBulkPlaces& places,
               std::optional<TActivityLog>& log) {
    // Read before the pair is erased or moved, since the file is no longer in this folder
    // afterwards. An empty line leaves the record empty, and the log is not opened for that
    // message.
    const std::string antiRelay = ReadMessageFile(places.TrashDirectory + name).AntiRelay;
    platform::TActivityRecord record;
    if (!antiRelay.empty()) {
        if (!log)
            log.emplace(places.ActivityLog);
        record = log->Record(ActivityLine(places.Stamp(), disposition, antiRelay));
    }
    DisposeOfPair(disposition, places.TrashDirectory, places.TargetDirectory, name, record);
}

} // namespace

TBulkOutcome DisposeOfMessages(const std::vector<std::string>& names, TDisposition disposition,
                               const TBulkPlaces& places, const std::function<bool(std::size_t)>& goOn) {
    TBulkOutcome outcome;
    std::optional<TActivityLog> log;
    for (const std::string& name : names) {
        // Asked with 0 before the first message too, so a refusal there leaves everything
        // untouched.
        if (!goOn(outcome.Done)) {
            outcome.Cancelled = true;
            break;
        }
        try {
            DisposeOf(name, disposition, places, log);
        } catch (const ELineNotWritten& error) {
            // This message was disposed of and only its line failed, so it counts: a failure at
            // the third message gives Done 3 here, but Done 2 in the handler below.
            ++outcome.Done;
            outcome.LineLate = true;
            outcome.FailedName = name;
            outcome.Error = error.what();
            break;
        } catch (const Exception& error) {
            outcome.FailedName = name;
            outcome.Error = error.what();
            break;
        }
        ++outcome.Done;
    }
    return outcome;
}

const char* DispositionPastTense(TDisposition disposition) {
    switch (disposition) {
    case TDisposition::Delete:
        return "deleted";
    case TDisposition::Relay:
        return "relayed";
    case TDisposition::Archive:
        return "archived";
    }
    return "";
}

std::string BulkOutcomeText(TDisposition disposition, std::size_t done, std::size_t total) {
    // The sizes are unsigned, so a done above total must give 0 and not wrap to a huge number; 141
    // of 300 leaves 159.
    const std::size_t left = total > done ? total - done : 0;
    return std::to_string(done) + (done == 1 ? " message " : " messages ") +
           DispositionPastTense(disposition) + "; " + std::to_string(left) + " left as they were.";
}

std::string BulkConfirmationQuestion(TDisposition disposition, std::size_t count) {
    return std::string("You are about to ") + DispositionVerb(disposition) + " " + std::to_string(count) +
           " messages\r\nAre you sure?";
}

} // namespace gryndle
