/*
 * Carries out the store's operations through the ANSI registry functions of Win32. OpenKey puts a
 * handle in key_, which the queries and SetValue use until CloseKey, another OpenKey or the
 * destructor closes it; without it they report nothing found or refused. The root handle is
 * borrowed and never closed here. SetValues is inherited, so a commit stores its values one after
 * the other, not as a unit.
 */
#include "core/platform/registry/registry_win32.h"

#include "core/platform/errors.h"

#include <windows.h>

namespace gryndle::platform {

namespace {

// Win32 wants subkey names without a leading backslash: "\Software\X" becomes "Software\X".
// Backslashes alone give an empty name, which stands for the root key itself.
std::string Relative(const std::string& path) {
    std::size_t start = path.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : path.substr(start);
}

} // namespace

TWin32RegistryStore::TWin32RegistryStore(void* root) : root_(root != nullptr ? root : HKEY_CURRENT_USER) {}

TWin32RegistryStore::~TWin32RegistryStore() {
    CloseKey();
}

bool TWin32RegistryStore::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    // The handle goes to a local first, so key_ stays null when the call fails.
    HKEY key = nullptr;
    LONG result;
    // RegCreateKeyExA opens the key if it exists already. Both calls ask for full access, so a key
    // that the user may only read does not open, even for reading.
    if (canCreate)
        result = RegCreateKeyExA(static_cast<HKEY>(root_), Relative(path).c_str(), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
    else
        result = RegOpenKeyExA(static_cast<HKEY>(root_), Relative(path).c_str(), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return false;
    key_ = key;
    return true;
}

void TWin32RegistryStore::CreateKey(const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(static_cast<HKEY>(root_), Relative(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw ERegistryException("Failed to create key " + path);
    // Creating a key does not make it current, so its handle is closed at once.
    RegCloseKey(key);
}

bool TWin32RegistryStore::ValueExists(const std::string& name) {
    return QueryValueInfo(name).has_value();
}

void TWin32RegistryStore::CloseKey() {
    if (key_ != nullptr)
        RegCloseKey(static_cast<HKEY>(key_));
    // Clearing the handle makes a repeated CloseKey, such as the destructor's, harmless.
    key_ = nullptr;
}

std::optional<TRegistryStore::ValueInfo> TWin32RegistryStore::QueryValueInfo(const std::string& name) {
    DWORD type = 0, size = 0;
    // With no data buffer the function reports only the type and the size in bytes.
    if (key_ == nullptr || RegQueryValueExA(static_cast<HKEY>(key_), name.c_str(), nullptr, &type, nullptr,
                                            &size) != ERROR_SUCCESS)
        return std::nullopt;
    return ValueInfo{type, size};
}

std::optional<TRegistryStore::Data> TWin32RegistryStore::QueryValue(const std::string& name,
                                                                    std::size_t maxSize) {
    if (key_ == nullptr)
        return std::nullopt;
    std::string bytes(maxSize, '\0');
    // size goes in as the room in the buffer and comes back as the bytes fetched. A value larger
    // than maxSize makes the call fail, so it gives none instead of a cut value.
    DWORD type = 0, size = static_cast<DWORD>(maxSize);
    if (RegQueryValueExA(static_cast<HKEY>(key_), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The buffer was made maxSize long; this drops the unused rest.
    bytes.resize(size);
    return Data{type, bytes};
}

bool TWin32RegistryStore::SetValue(const std::string& name, const Data& data) {
    // The size passed includes the terminating zero that WriteString appended, as the registry
    // expects for texts.
    return key_ != nullptr && RegSetValueExA(static_cast<HKEY>(key_), name.c_str(), 0, data.Type,
                                             reinterpret_cast<const BYTE*>(data.Bytes.data()),
                                             static_cast<DWORD>(data.Bytes.size())) == ERROR_SUCCESS;
}

std::unique_ptr<TRegistryStore> OpenCurrentUserRegistry() {
    return std::make_unique<TWin32RegistryStore>();
}

} // namespace gryndle::platform
