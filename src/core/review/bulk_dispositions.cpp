/*
 * Applies one disposition to a list of messages in order, stopping at the first failure or when
 * the caller declines to go on. Each message is read, then erased or moved, and then logged if it
 * has an anti-relay line.
 */
#include "core/review/bulk_dispositions.h"

#include "core/platform/errors.h"
#include "core/review/message_pair.h"

namespace gryndle {

namespace {

void DisposeOf(const std::string& name, TDisposition disposition, const TBulkPlaces& places) {
    // Read first, because the file is gone from this folder once the pair is erased or moved.
    const std::string antiRelay = ReadMessageFile(places.TrashDirectory + name).AntiRelay;
    if (disposition == TDisposition::Delete)
        EraseMessagePair(places.TrashDirectory, name);
    else
        MoveMessagePair(places.TrashDirectory, places.TargetDirectory, name, LoneMessageRule(disposition));
    if (!antiRelay.empty())
        WriteActivityLine(places.ActivityLog, places.Stamp() + DispositionTag(disposition) + antiRelay);
}

} // namespace

TBulkOutcome DisposeOfMessages(const std::vector<std::string>& names, TDisposition disposition,
                               const TBulkPlaces& places, const std::function<bool(std::size_t)>& goOn) {
    TBulkOutcome outcome;
    for (const std::string& name : names) {
        if (!goOn(outcome.Done)) {
            outcome.Cancelled = true;
            break;
        }
        try {
            DisposeOf(name, disposition, places);
        } catch (const Exception& error) {
            outcome.FailedName = name;
            outcome.Error = error.what();
            break;
        }
        // Reached only when nothing was raised: if the third of five names fails, Done is 2 and
        // FailedName is the third.
        ++outcome.Done;
    }
    return outcome;
}

std::string BulkConfirmationQuestion(TDisposition disposition, std::size_t count) {
    // The leading std::string makes each + join text; two plain character pointers could not be
    // added.
    return std::string("You are about to ") + DispositionVerb(disposition) + " " + std::to_string(count) +
           " messages\r\nAre you sure?";
}

} // namespace gryndle
