/*
 * Tests files and folders by asking the platform layer or by trying. PlainFileExists and
 * DirectoryPresent only look, while DirIsWritable makes a real probe file and erases it again. The
 * probe names come from NextTempName, whose counter is shared by the whole process and guarded by
 * counterLock.
 */
#include "core/support/fileutils.h"

#include "core/platform/files/files.h"
#include "core/support/pathutils.h"
#include "core/support/strutils.h"

#include <mutex>

namespace gryndle {

namespace {

std::mutex counterLock;
std::int32_t counter = 0;

// Enough tries to step over a run of leftover probe files without looping for long.
constexpr int ProbeAttempts = 64;

} // namespace

bool PlainFileExists(const std::string& name) {
    return name.find_first_of("*?") == std::string::npos && platform::FileExists(name);
}

void EraseIfPresent(const std::string& name) {
    if (PlainFileExists(name))
        platform::EraseFile(name);
}

bool DirectoryPresent(const std::string& folder) {
    if (folder.empty())
        return false;
    platform::TFileSearch search;
    platform::TSearchRec found;
    return search.FindFirst(WithTrailingBackslash(folder) + "*.*", platform::fa::AnyFile, found) &&
           !found.Name.empty();
}

bool DirIsWritable(const std::string& folder) {
    // An empty folder stays empty through WithTrailingBackslash, which would put the probe in the
    // current folder.
    if (folder.empty())
        return false;
    std::string prefix = WithTrailingBackslash(folder);
    for (int attempt = 0; attempt < ProbeAttempts; ++attempt) {
        std::string probe = prefix + NextTempName();
        switch (platform::CreateNewFile(probe)) {
        case platform::TCreateResult::Created:
            // A folder that takes the probe but does not let it be erased counts as not writable.
            return platform::EraseFile(probe);
        case platform::TCreateResult::CloseFailed:
            // Never leave a probe behind, even one that could not be closed.
            platform::EraseFile(probe);
            return false;
        case platform::TCreateResult::Failed:
            return false;
        case platform::TCreateResult::NameTaken:
            break;
        }
    }
    return false;
}

std::string NextTempName() {
    std::int32_t value;
    {
        std::lock_guard<std::mutex> guard(counterLock);
        std::uint32_t old = static_cast<std::uint32_t>(counter);
        // Only the low 24 bits count up: 16777215 is followed by 0, and the bits above them stay.
        // Clearing the sign bit keeps a minus out of the name.
        counter = static_cast<std::int32_t>(((old + 1) & 0xFFFFFFu) | (old & 0x7F000000u));
        value = counter;
    }
    // 42 becomes "0000000042", whose last eight characters are 00000042.
    return RightChars("00000000" + NumToStr(value), 8) + ".TMP";
}

void SetTempNameCounter(std::int32_t value) {
    std::lock_guard<std::mutex> guard(counterLock);
    counter = value;
}

} // namespace gryndle
