#pragma once
// The settings store on Windows: the registry, through its Win32 functions.

#include "core/platform/registry/registry_store.h"

namespace gryndle::platform {

class TWin32RegistryStore : public TRegistryStore {
public:
    // root is an open registry key (HKEY) under which paths are taken; the
    // current user's root by default. Tests pass a scratch key of their own.
    explicit TWin32RegistryStore(void* root = nullptr);
    ~TWin32RegistryStore() override;

    bool OpenKey(const std::string& path, bool canCreate) override;
    void CreateKey(const std::string& path) override;
    bool ValueExists(const std::string& name) override;
    void CloseKey() override;

protected:
    std::optional<ValueInfo> QueryValueInfo(const std::string& name) override;
    std::optional<Data> QueryValue(const std::string& name, std::size_t maxSize) override;
    bool SetValue(const std::string& name, const Data& data) override;

private:
    void* root_;
    void* key_ = nullptr;
};

} // namespace gryndle::platform
