/*
 * Builds test folders and file helpers on std::filesystem and file streams. A folder is made on
 * construction under a name built from a clock reading and a process-wide counter, and its
 * destruction restores rights before deleting the tree. The state-folder override holds one such
 * folder and swaps an environment variable for its lifetime, so it changes the whole process and
 * nested overrides must end in reverse order. Reading and writing helpers throw on failure, while
 * existence checks and clean-up swallow errors.
 */
#include "testkit/tempdir.h"

#include "core/platform/files/files.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace gryndle::testkit {

TempDir::TempDir() {
    static std::atomic<int> serial{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // create_directory gives false when the name is already taken, and the next turn tries again
    // with the same stamp but a higher serial: after a taken "-0" comes "-1". Other failures throw
    // at once.
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = fs::temp_directory_path() /
                             ("gryndle-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
        if (attempt > 100)
            throw std::runtime_error("cannot make a temporary folder");
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The root gets its rights back first, since a folder that cannot be read cannot be listed.
    // Each entry below is then opened up before the iterator steps into it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempDir::Folder() const {
    return path_ + platform::PathDelim;
}

std::string TempDir::operator/(const std::string& name) const {
    return Folder() + name;
}

namespace {

#ifdef _WIN32
constexpr const char* StateVariable = "LOCALAPPDATA";
void SetVariable(const char* name, const std::string& value) {
    _putenv_s(name, value.c_str());
}
#else
constexpr const char* StateVariable = "XDG_STATE_HOME";
void SetVariable(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}
#endif

} // namespace

StateHome::StateHome() {
    const char* old = std::getenv(StateVariable);
    // Remembers unset apart from set but empty, so that the destructor can bring back either
    // state.
    hadOld_ = old != nullptr;
    // Copied before the variable changes, because setting it may invalidate the pointer getenv
    // gave.
    old_ = hadOld_ ? old : "";
    SetVariable(StateVariable, dir_.Path());
}

// The variable is restored in this body, before the member folder is deleted.
StateHome::~StateHome() {
    if (hadOld_)
        SetVariable(StateVariable, old_);
    else
#ifdef _WIN32
        _putenv_s(StateVariable, "");
#else
        unsetenv(StateVariable);
#endif
}

std::string StateHome::JournalFolder() const {
    return dir_ / "Corvath";
}

std::vector<std::string> StateHome::Journals() const {
    std::vector<std::string> names;
    std::error_code ignored;
    // A folder not yet created yields an empty list, not an error. The order of names is
    // unspecified.
    for (const auto& entry : fs::directory_iterator(JournalFolder(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("log-index", 0) != 0 && name.rfind("quarantine-listing", 0) != 0)
            names.push_back(name);
    }
    return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // An empty file sets only this stream's fail bit, which goes unchecked, so the result is an
    // empty string.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    // Looks at the link itself, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

void MakeFolder(const std::string& path) {
    fs::create_directories(path);
}

std::string OtherFileSystemFolder() {
#ifdef _WIN32
    // Under wine the machine's own root is drive Z:, and /dev/shm there a file
    // system of its own: another volume than the temporary folder on C:.
    const char* const shm = "Z:\\dev\\shm";
    const DWORD attributes = GetFileAttributesA(shm);
    const std::string temp = fs::temp_directory_path().string();
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) || temp.empty() ||
        (temp[0] != 'C' && temp[0] != 'c'))
        return std::string();
    // Wine numbers processes per prefix, so another run on this machine may
    // have the same process number: the clock tells the two apart.
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::string(shm) + "\\gryndle-test-" + std::to_string(_getpid()) + "-" + std::to_string(stamp) +
           "-" + std::to_string(serial++);
#else
    struct stat tmp, shm;
    // Differing device numbers prove two file systems; they are compared only once both stat calls
    // have filled them.
    if (stat(fs::temp_directory_path().c_str(), &tmp) != 0 || stat("/dev/shm", &shm) != 0 ||
        tmp.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0)
        return std::string();
    static std::atomic<int> serial{0};
    // Only a name is given, such as "/dev/shm/gryndle-test-4711-0" for process 4711's first call;
    // creating and removing it is left to the caller.
    return "/dev/shm/gryndle-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
#endif
}

} // namespace gryndle::testkit
