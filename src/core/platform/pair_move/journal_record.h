#pragma once
// The activity line bound to the journal of the disposition it records: written
// under the log's lock once the disposition is done and before its journal is
// dropped, with the log's size journalled first, so that a recovery after a
// kill tells a line already written from one never written.

#include "core/platform/pair_move/move_journal.h"
#include "core/platform/pair_move/move_steps.h"
#include "core/platform/text/text_writer.h"

#include <string>

namespace gryndle::platform {

// Journals where the log ends, then writes the line there and puts it on the
// disk. Raises ELineNotWritten when the journal or the log fails.
void WriteRecord(movesteps::TLockedFile& journal, TTextFileWriter& log, const std::string& line);

// For a recovery of a done disposition: writes its line to the activity log,
// unless the line stands where the journal says it was written. Empty, or why
// it could not be written.
std::string FinishRecord(movesteps::TLockedFile& journal, const TMoveJournal& record,
                         const std::string& activityLog);

} // namespace gryndle::platform
