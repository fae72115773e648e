#pragma once
// One disposition applied to several messages in turn, each as the single
// command does it: the pair erased or moved as one unit, its activity line
// bound to it.

#include "core/review/dispositions/dispositions.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace gryndle {

struct TBulkPlaces {
    std::string TrashDirectory;
    // The relay or archive folder; unused for Delete.
    std::string TargetDirectory;
    std::string ActivityLog;
    // The stamp of an activity line written now.
    std::function<std::string()> Stamp;
};

struct TBulkOutcome {
    // How many messages were disposed of, from the first on.
    std::size_t Done = 0;
    bool Cancelled = false;
    // The message the run stopped at and why; empty when none failed.
    std::string FailedName;
    std::string Error;
    // The message it stopped at was disposed of (and is counted in Done), but
    // its activity line could not be written: the next start writes it.
    bool LineLate = false;
};

// Disposes of the named messages in their order. Each message's "X-ANTIRELAY:"
// line is read from it just before; when it has one, the activity log is locked
// before the message is touched (and held to the end of the run), and the line
// written once it was disposed of. The first failure stops the run at that
// message: what it did before stays done, the messages after it are left as
// they were, and Done counts exactly the messages disposed of. goOn is asked
// before each message with the number done so far; false cancels the rest.
TBulkOutcome DisposeOfMessages(const std::vector<std::string>& names, TDisposition disposition,
                               const TBulkPlaces& places, const std::function<bool(std::size_t)>& goOn);

// "deleted", "relayed" or "archived".
const char* DispositionPastTense(TDisposition disposition);

// What a run that stopped did and left: "141 messages archived; 159 left as they were."
std::string BulkOutcomeText(TDisposition disposition, std::size_t done, std::size_t total);

// "You are about to <verb> <count> messages" CR LF "Are you sure?".
std::string BulkConfirmationQuestion(TDisposition disposition, std::size_t count);

} // namespace gryndle
