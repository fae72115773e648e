/*
 * Keeps a tree of keys and typed values in one text file, with POSIX calls for locking and
 * reading. OpenKey reads the file into a snapshot and remembers the key's full path; lookups are
 * answered from that snapshot, without touching the file. A change takes the lock, reads the file
 * afresh, alters that copy, writes it out and only then makes it the new snapshot. A key must be
 * open before values are read or written.
 */
#include "core/platform/registry/registry_file.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryndle::platform {

namespace {

const std::string RootName = "HKEY_CURRENT_USER";

// "Software\X" and "\Software\X" give the same path; an empty path or bare backslashes give the
// root itself.
std::string FullKeyPath(const std::string& path) {
    std::string relative = path;
    while (!relative.empty() && relative.front() == '\\')
        relative.erase(0, 1);
    return relative.empty() ? RootName : RootName + "\\" + relative;
}

// An exclusive lock on a file beside the settings file, held while it lives.
// Not held when the lock file cannot be made (no folder yet); EFileLocked when
// another process keeps it past the bounded wait.
class FileLock {
public:
    explicit FileLock(const std::string& settingsFile) {
        // The lock has a file of its own because each write renames a new file over the settings:
        // a lock on the replaced file would not stop a process that opens the new one.
        const std::string name = settingsFile + ".lock";
        fd_ = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 && !FlockWithin(fd_, true)) {
            // The destructor does not run when the constructor throws, so the descriptor is closed
            // here.
            close(fd_);
            throw EFileLocked(name);
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor twice and end the lock early.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The file's contents; a missing file is an empty store.
TRegFile ReadRegFile(const std::string& fileName) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, which the
    // regular-file check then refuses.
    int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Any other failure must raise: taken as an empty store, an unreadable file would lose its
        // contents at the next write.
        if (errno == ENOENT)
            return TRegFile{};
        throw ERegistryException("Cannot read settings file " + fileName);
    }
    std::string text;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    if (!ok)
        throw ERegistryException("Cannot read settings file " + fileName);
    return ParseRegFile(text, fileName);
}

// The file that the settings file's name leads to: a link (a dotfile kept
// elsewhere) is followed to the file it names, so that it stays a link.
std::string LinkedFile(std::string path) {
    // The bound ends a circle of links. readlink fails on a name that is no link or does not exist
    // yet, and that name is the answer.
    for (int hops = 0; hops < 40; ++hops) {
        std::string target(4096, '\0');
        ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// Writes the whole file to a temporary name beside the file that the name
// leads to, flushes it and renames it over that file. A settings file made
// read-only is respected, by root as well.
bool WriteRegFile(const std::string& settingsFile, const TRegFile& file) {
    const std::string fileName = LinkedFile(settingsFile);
    struct stat st;
    // A rename needs rights on the folder only, so the file's own mode is tested: 0444 & 0222 is 0
    // and refuses, 0644 leaves 0200 and goes on. A missing file fails stat and is created.
    if (stat(fileName.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
        return false;
    return ReplaceFileWith(fileName, fileName + ".tmp", {FormatRegFile(file)});
}

} // namespace

TFileRegistryStore::TFileRegistryStore(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TFileRegistryStore::DefaultFileName() {
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/Corvath/Gryndle.reg";
}

bool TFileRegistryStore::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    std::string fullPath = FullKeyPath(path);
    bool found;
    {
        // The block ends the lock before Provide takes it through a descriptor of its own, which
        // would otherwise wait for this one.
        FileLock lock(fileName_);
        // An existing file is read even without the lock, as in a folder that cannot be written.
        if (!lock.Held() && access(fileName_.c_str(), F_OK) != 0)
            snapshot_ = TRegFile{}; // no folder yet: nothing stored
        else
            snapshot_ = ReadRegFile(fileName_);
        found = snapshot_.HasKey(fullPath);
    }
    if (!found && !(canCreate && Provide(fullPath)))
        return false;
    currentKey_ = fullPath;
    return true;
}

void TFileRegistryStore::CreateKey(const std::string& path) {
    if (!Provide(FullKeyPath(path)))
        throw ERegistryException("Failed to create key " + path);
}

bool TFileRegistryStore::Provide(const std::string& fullPath) {
    if (!MakeFolders(FolderOf(fileName_)))
        return false;
    FileLock lock(fileName_);
    if (!lock.Held())
        return false;
    // Read again under the lock, since another process may have added the key after OpenKey
    // looked.
    TRegFile file = ReadRegFile(fileName_);
    if (!file.HasKey(fullPath)) {
        file.ProvideKey(fullPath);
        if (!WriteRegFile(fileName_, file))
            return false;
    }
    snapshot_ = std::move(file);
    return true;
}

bool TFileRegistryStore::ValueExists(const std::string& name) {
    return Find(name) != nullptr;
}

void TFileRegistryStore::CloseKey() {
    currentKey_.clear();
}

// The result points into the snapshot, so the next OpenKey or successful write ends its use. A key
// that is merely the parent of stored keys can be open and yet hold no values.
const TRegFileValue* TFileRegistryStore::Find(const std::string& name) {
    if (currentKey_.empty())
        return nullptr;
    TRegFileKey* key = snapshot_.FindKey(currentKey_);
    return key == nullptr ? nullptr : key->FindValue(name);
}

std::optional<TRegistryStore::ValueInfo> TFileRegistryStore::QueryValueInfo(const std::string& name) {
    const TRegFileValue* value = Find(name);
    if (value == nullptr)
        return std::nullopt;
    return ValueInfo{value->Type, value->Data.size()};
}

std::optional<TRegistryStore::Data> TFileRegistryStore::QueryValue(const std::string& name,
                                                                   std::size_t maxSize) {
    const TRegFileValue* value = Find(name);
    // A value over the limit is not cut: 5 bytes with maxSize 4 give none, just like a missing
    // value.
    if (value == nullptr || value->Data.size() > maxSize)
        return std::nullopt;
    return Data{value->Type, value->Data};
}

bool TFileRegistryStore::SetValue(const std::string& name, const Data& data) {
    return SetValues({{name, data}}) == 1;
}

std::size_t TFileRegistryStore::SetValues(const std::vector<std::pair<std::string, Data>>& values) {
    if (currentKey_.empty() || !MakeFolders(FolderOf(fileName_)))
        return 0;
    FileLock lock(fileName_);
    if (!lock.Held())
        return 0;
    TRegFile file = ReadRegFile(fileName_);
    // Puts the key back if it has left the file since it was opened.
    TRegFileKey& key = file.ProvideKey(currentKey_);
    for (const auto& [name, data] : values)
        key.SetValue(TRegFileValue{name, data.Type, data.Bytes});
    // One write carries all the values, so the count is 0 or the full number, and a failed write
    // leaves the snapshot as it was.
    if (!WriteRegFile(fileName_, file))
        return 0;
    snapshot_ = std::move(file);
    return values.size();
}

#ifndef _WIN32
std::unique_ptr<TRegistryStore> OpenCurrentUserRegistry() {
    return std::make_unique<TFileRegistryStore>(TFileRegistryStore::DefaultFileName());
}
#endif

} // namespace gryndle::platform
