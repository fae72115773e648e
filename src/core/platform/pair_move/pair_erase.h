#pragma once
// The recovery's side of a journalled erase: an erase cut short is finished
// once its claim stood, and put back before that.

#include "core/platform/pair_move/move_journal.h"

#include <string>
#include <vector>

namespace gryndle::platform {

// Erased: the erase went through (its line is due). Back: nothing of it
// happened, or it was turned back. Lost: its message is under none of its
// names and was never claimed: another process took it first. Stuck: the
// message could not go back or be erased; the journal must stay.
enum class TEraseSettled { Erased, Back, Lost, Stuck };

// Settles an erase cut short, and marks the journal aborted unless its
// message was erased, so that Done() tells whether its line is due. Only names
// that hold the identities the journal recorded are renamed or erased; a
// stranger's file found under the erase's hidden name is named in leftAlone.
TEraseSettled SettleErase(TMoveJournal& journal, std::vector<std::string>& leftAlone);

} // namespace gryndle::platform
