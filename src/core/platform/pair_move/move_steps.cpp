/*
 * Answers the questions about a name that need no system-specific code, building on Inspect and
 * FolderExists, and keeps the one process-wide hook that AfterStep runs when a test has set it.
 */
#include "core/platform/pair_move/move_steps.h"

#include "core/platform/pair_move/pair_move.h"

namespace gryndle::platform {

namespace {

void (*stepHook)() = nullptr;

} // namespace

void SetMoveStepHook(void (*hook)()) {
    stepHook = hook;
}

namespace movesteps {

bool Holds(const std::string& path, const TFileIdentity& identity) {
    TEntry entry = Inspect(path);
    return entry.Type == TEntryKind::Regular && entry.Identity == identity && entry.Links == 1;
}

bool IsFolder(const std::string& path) {
    return FolderExists(path);
}

void AfterStep() {
    if (stepHook != nullptr)
        stepHook();
}

} // namespace movesteps

} // namespace gryndle::platform
