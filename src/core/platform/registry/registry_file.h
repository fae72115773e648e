#pragma once
// The settings store where there is no registry: one REGEDIT4 file per user.
// Every access takes a lock on the file (waiting a bounded time for another
// holder, then EFileLocked); every change re-reads the file, changes its values
// and writes the whole file back atomically, so two processes writing at once
// lose neither's values. A settings file that is a symbolic link is written
// through it: the link stays. A damaged file raises a registry error and is
// never written over.

#include "core/platform/registry/regedit_file.h"
#include "core/platform/registry/registry_store.h"

namespace gryndle::platform {

class TFileRegistryStore : public TRegistryStore {
public:
    explicit TFileRegistryStore(std::string fileName);

    bool OpenKey(const std::string& path, bool canCreate) override;
    void CreateKey(const std::string& path) override;
    bool ValueExists(const std::string& name) override;
    void CloseKey() override;

    // $XDG_CONFIG_HOME/Corvath/Gryndle.reg, by default under ~/.config.
    static std::string DefaultFileName();

protected:
    std::optional<ValueInfo> QueryValueInfo(const std::string& name) override;
    std::optional<Data> QueryValue(const std::string& name, std::size_t maxSize) override;
    bool SetValue(const std::string& name, const Data& data) override;
    std::size_t SetValues(const std::vector<std::pair<std::string, Data>>& values) override;

private:
    const TRegFileValue* Find(const std::string& name);
    // Adds the key to the file if it is missing; false when the file cannot be written.
    bool Provide(const std::string& fullPath);

    std::string fileName_;
    std::string currentKey_; // full path; empty while no key is open
    TRegFile snapshot_;      // the file as read when the key was opened or last written
};

} // namespace gryndle::platform
